#include "icon.h"

#include <algorithm>
#include <cmath>

#include "path.h"

namespace gz {

namespace {

// Where the logo is drawn on the scratch page, and the square around its
// first letter (41x51 pixels from 20 left and 30 above the anchor), with a
// pixel of room on the long side.
constexpr int kAnchorX = 100;
constexpr int kAnchorY = 100;
constexpr int kSourceSide = 53;
constexpr int kSourceLeft = kAnchorX - 26;
constexpr int kSourceTop = kAnchorY - 5 - 26;

// Colour 0 is never part of a letter, so it marks the see-through pixels.
constexpr int kSeeThrough = 0;

// Length of the overlap of [a0, a1) and [b0, b1).
double overlap(double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

}  // namespace

std::vector<std::uint8_t> drawIcon(int size) {
    Screen screen;
    drawPath(screen, "BM" + std::to_string(kAnchorX) + "," + std::to_string(kAnchorY));
    drawTitleLogo(screen);
    const Page& page = screen.page(0);

    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
    const double step = static_cast<double>(kSourceSide) / size;
    for (int ty = 0; ty < size; ++ty) {
        const double y0 = ty * step;
        const double y1 = y0 + step;
        for (int tx = 0; tx < size; ++tx) {
            const double x0 = tx * step;
            const double x1 = x0 + step;
            // Premultiplied sums, so see-through pixels add no colour.
            double red = 0;
            double green = 0;
            double blue = 0;
            double alpha = 0;
            for (int sy = static_cast<int>(y0); sy < std::min<double>(kSourceSide, std::ceil(y1)); ++sy) {
                const double wy = overlap(y0, y1, sy, sy + 1);
                for (int sx = static_cast<int>(x0); sx < std::min<double>(kSourceSide, std::ceil(x1)); ++sx) {
                    const int colour = page[(kSourceTop + sy) * kScreenWidth + kSourceLeft + sx];
                    if (colour == kSeeThrough) {
                        continue;
                    }
                    const double w = wy * overlap(x0, x1, sx, sx + 1);
                    const std::uint32_t rgb = kPalette[colour];
                    red += w * ((rgb >> 16) & 0xFF);
                    green += w * ((rgb >> 8) & 0xFF);
                    blue += w * (rgb & 0xFF);
                    alpha += w;
                }
            }
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(ty) * size + tx) * 4];
            if (alpha > 0) {
                out[0] = static_cast<std::uint8_t>(std::lround(red / alpha));
                out[1] = static_cast<std::uint8_t>(std::lround(green / alpha));
                out[2] = static_cast<std::uint8_t>(std::lround(blue / alpha));
                out[3] = static_cast<std::uint8_t>(std::lround(255 * alpha / (step * step)));
            }
        }
    }
    return rgba;
}

std::vector<std::uint8_t> drawMaskableIcon(int size) {
    // The letter's square fits the circle with its corners inside.
    const int most = static_cast<int>(size * 0.8 / std::sqrt(2.0));
    const int side = most >= kSourceSide ? most / kSourceSide * kSourceSide : std::max(1, most);
    const std::vector<std::uint8_t> letter = drawIcon(side);
    const int at = (size - side) / 2;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = 255;
    }
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const std::uint8_t* from = &letter[(static_cast<std::size_t>(y) * side + x) * 4];
            std::uint8_t* to = &rgba[(static_cast<std::size_t>(y + at) * size + x + at) * 4];
            // Over black, straight alpha is a plain scaling.
            for (int c = 0; c < 3; ++c) {
                to[c] = static_cast<std::uint8_t>((from[c] * from[3] + 127) / 255);
            }
        }
    }
    return rgba;
}

}  // namespace gz

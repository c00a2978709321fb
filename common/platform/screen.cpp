#include "platform/screen.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/font.h"

namespace gz {

const std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

bool onPage(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

std::size_t at(int x, int y) { return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x); }

// The rectangle with corners (x1, y1) and (x2, y2), in either order, clipped
// to the page: left > right or top > bottom when it lies off the page.
struct ClippedRect {
    int left;
    int right;
    int top;
    int bottom;
};

ClippedRect clipToPage(int x1, int y1, int x2, int y2) {
    return {std::max(std::min(x1, x2), 0), std::min(std::max(x1, x2), kScreenWidth - 1), std::max(std::min(y1, y2), 0),
            std::min(std::max(y1, y2), kScreenHeight - 1)};
}

}  // namespace

Screen::Screen() { setMode(VideoMode::Graphics); }

void Screen::setMode(VideoMode mode) {
    mode_ = mode;
    for (int p = 0; p < kPageCount; ++p) {
        pages_[p].fill(0);
        touch(p);
    }
    active_ = 0;
    visible_ = 0;
    ++visibleSwitches_;
    textColour_ = 7;
    row_ = 1;
    column_ = 1;
    pen_ = Pen{};
}

void Screen::setActivePage(int page) {
    if (page == 0 || (page == 1 && mode_ == VideoMode::Graphics)) {
        active_ = page;
    }
}

void Screen::setVisiblePage(int page) {
    if ((page == 0 || (page == 1 && mode_ == VideoMode::Graphics)) && page != visible_) {
        visible_ = page;
        ++visibleSwitches_;
    }
}

std::uint64_t Screen::visibleVersion() const { return versions_[visible_] + visibleSwitches_ * 0x100000000ULL; }

void Screen::clear() {
    activeRef().fill(0);
    touch(active_);
    row_ = 1;
    column_ = 1;
}

void Screen::copyPage(int from, int to) {
    if ((from & 1) != (to & 1)) {
        pages_[to & 1] = pages_[from & 1];
        touch(to & 1);
    }
}

void Screen::putPage(const Page& picture) {
    activeRef() = picture;
    touch(active_);
}

void Screen::setPixel(int x, int y, int colour) {
    if (onPage(x, y)) {
        std::uint8_t& dst = activeRef()[at(x, y)];
        const auto value = static_cast<std::uint8_t>(colour & 15);
        touchIf(dst != value);
        dst = value;
    }
}

int Screen::pixel(int x, int y) const { return onPage(x, y) ? pages_[active_][at(x, y)] : 0; }

namespace {

// Steps along the minor axis after k steps along the major one, for a line
// of majorLength steps that rises minorLength: floor(k * minor / major + 1/2),
// the rounding the stepping rule gives (checked against it by the tests).
// Exact for any int end points: k * minorLength stays below 2^64.
std::uint64_t minorSteps(std::uint64_t k, std::uint64_t majorLength, std::uint64_t minorLength) {
    const std::uint64_t product = k * minorLength;
    return product / majorLength + (2 * (product % majorLength) + majorLength) / (2 * majorLength);
}

}  // namespace

void Screen::line(int x1, int y1, int x2, int y2, int colour) {
    // The pixels are those of stepping from (x1, y1) one unit at a time along
    // the longer axis (Bresenham), but only the steps that can land on the
    // page are visited, so a line from far off the page costs no more than
    // one across it. Step k lies at major1 + majorSign * k and
    // minor1 + minorSign * minorSteps(k); both are monotonic in k, so the
    // steps on the page form one run, found by bisection.
    const bool xMajor = std::llabs(static_cast<long long>(x2) - x1) >= std::llabs(static_cast<long long>(y2) - y1);
    const long long major1 = xMajor ? x1 : y1;
    const long long major2 = xMajor ? x2 : y2;
    const long long minor1 = xMajor ? y1 : x1;
    const long long minor2 = xMajor ? y2 : x2;
    const long long majorLimit = (xMajor ? kScreenWidth : kScreenHeight) - 1;
    const long long minorLimit = (xMajor ? kScreenHeight : kScreenWidth) - 1;
    const long long majorSign = major1 < major2 ? 1 : -1;
    const long long minorSign = minor1 < minor2 ? 1 : -1;
    const auto majorLength = static_cast<std::uint64_t>(std::llabs(major2 - major1));
    const auto minorLength = static_cast<std::uint64_t>(std::llabs(minor2 - minor1));
    if (majorLength == 0) {
        setPixel(x1, y1, colour);
        return;
    }
    // Steps whose major coordinate lies on the page.
    long long first = majorSign > 0 ? -major1 : major1 - majorLimit;
    long long last = majorSign > 0 ? majorLimit - major1 : major1;
    first = std::max(first, 0LL);
    last = std::min(last, static_cast<long long>(majorLength));
    if (first > last) {
        return;
    }
    // ... and whose minor coordinate does: minorSteps(k) within [lo, hi].
    const long long lo = minorSign > 0 ? -minor1 : minor1 - minorLimit;
    const long long hi = minorSign > 0 ? minorLimit - minor1 : minor1;
    auto minorAt = [&](long long k) {
        return static_cast<long long>(minorSteps(static_cast<std::uint64_t>(k), majorLength, minorLength));
    };
    // The first step in [first, last + 1) with minorAt >= bound.
    auto firstReaching = [&](long long bound) {
        long long a = first;
        long long b = last + 1;
        while (a < b) {
            const long long mid = a + (b - a) / 2;
            if (minorAt(mid) >= bound) {
                b = mid;
            } else {
                a = mid + 1;
            }
        }
        return a;
    };
    const long long from = firstReaching(lo);
    const long long to = firstReaching(hi + 1) - 1;
    for (long long k = from; k <= to; ++k) {
        const long long major = major1 + majorSign * k;
        const long long minor = minor1 + minorSign * minorAt(k);
        setPixel(static_cast<int>(xMajor ? major : minor), static_cast<int>(xMajor ? minor : major), colour);
    }
}

void Screen::box(int x1, int y1, int x2, int y2, int colour) {
    line(x1, y1, x2, y1, colour);
    line(x1, y2, x2, y2, colour);
    line(x1, y1, x1, y2, colour);
    line(x2, y1, x2, y2, colour);
}

void Screen::fillBox(int x1, int y1, int x2, int y2, int colour) {
    const auto [left, right, top, bottom] = clipToPage(x1, y1, x2, y2);
    if (left > right || top > bottom) {
        return;
    }
    Page& page = activeRef();
    const auto value = static_cast<std::uint8_t>(colour & 15);
    bool changed = false;
    for (int y = top; y <= bottom; ++y) {
        const auto first = page.begin() + static_cast<std::ptrdiff_t>(at(left, y));
        const auto end = page.begin() + static_cast<std::ptrdiff_t>(at(right, y)) + 1;
        changed = changed || std::any_of(first, end, [value](std::uint8_t p) { return p != value; });
        std::fill(first, end, value);
    }
    touchIf(changed);
}

void Screen::floodFill(int x, int y, int fillColour, int borderColour) {
    if (!onPage(x, y)) {
        return;
    }
    Page& page = activeRef();
    const auto border = static_cast<std::uint8_t>(borderColour & 15);
    const auto fill = static_cast<std::uint8_t>(fillColour & 15);
    if (page[at(x, y)] == border) {
        return;
    }
    // Scanline fill over a separate visited map, so a fill colour equal to
    // the colour already there still terminates and reaches every pixel.
    std::vector<std::uint8_t> seen(page.size(), 0);
    std::vector<std::pair<int, int>> stack{{x, y}};
    bool changed = false;
    auto open = [&](int px, int py) { return page[at(px, py)] != border && !seen[at(px, py)]; };
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        if (!open(sx, sy)) {
            continue;
        }
        int left = sx;
        while (left > 0 && open(left - 1, sy)) {
            --left;
        }
        int right = sx;
        while (right < kScreenWidth - 1 && open(right + 1, sy)) {
            ++right;
        }
        for (int px = left; px <= right; ++px) {
            seen[at(px, sy)] = 1;
            changed = changed || page[at(px, sy)] != fill;
            page[at(px, sy)] = fill;
        }
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= kScreenHeight) {
                continue;
            }
            bool inRun = false;
            for (int px = left; px <= right; ++px) {
                if (open(px, ny)) {
                    if (!inRun) {
                        stack.emplace_back(px, ny);
                        inRun = true;
                    }
                } else {
                    inRun = false;
                }
            }
        }
    }
    touchIf(changed);
}

Image Screen::capture(int x1, int y1, int x2, int y2) const {
    const auto [left, right, top, bottom] = clipToPage(x1, y1, x2, y2);
    Image image;
    if (left > right || top > bottom) {
        return image;
    }
    image.width = right - left + 1;
    image.height = bottom - top + 1;
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    const Page& page = pages_[active_];
    for (int y = 0; y < image.height; ++y) {
        std::copy_n(page.begin() + static_cast<std::ptrdiff_t>(at(left, top + y)), image.width,
                    image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width);
    }
    return image;
}

void Screen::put(const Image& image, int x, int y, PutMode mode) {
    Page& page = activeRef();
    // The part of the image on the page, as whole runs of each row: a
    // window moved a row at a time copies most of itself on every step.
    bool changed = false;
    const int left = std::max(0, -x);
    const int right = std::min(image.width, kScreenWidth - x);
    for (int iy = std::max(0, -y); iy < std::min(image.height, kScreenHeight - y) && left < right; ++iy) {
        const std::uint8_t* from = image.pixels.data() + static_cast<std::size_t>(iy) * image.width + left;
        std::uint8_t* to = &page[at(x + left, y + iy)];
        const auto count = static_cast<std::size_t>(right - left);
        if (mode == PutMode::Xor) {
            for (std::size_t ix = 0; ix < count; ++ix) {
                const auto value = static_cast<std::uint8_t>((to[ix] ^ from[ix]) & 15);
                changed = changed || value != to[ix];
                to[ix] = value;
            }
        } else if (changed || std::memcmp(to, from, count) != 0) {
            changed = true;
            std::memcpy(to, from, count);
        }
    }
    touchIf(changed);
}

void Screen::locate(int row, int column) {
    row_ = std::clamp(row, 1, kTextRows);
    column_ = std::clamp(column, 1, kTextColumns);
}

namespace {

// A glyph row's eight bits as eight bytes of 0 or 1, in pixel order in
// memory, so a row of a cell is worked out, compared and written at once.
constexpr std::array<std::uint64_t, 256> kRowMasks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (int bits = 0; bits < 256; ++bits) {
        std::uint64_t mask = 0;
        for (int gx = 0; gx < 8; ++gx) {
            if (bits & (0x80 >> gx)) {
                mask |= std::uint64_t{1} << (8 * gx);
            }
        }
        masks[static_cast<std::size_t>(bits)] = mask;
    }
    return masks;
}();

}  // namespace

bool Screen::paintCell(int row, int column, std::uint8_t code) {
    static_assert(kCellWidth == 8, "a cell row is one 64-bit word");
    static_assert(std::endian::native == std::endian::little, "pixel order in memory");
    const Glyph& glyph = kFont[code];
    Page& page = activeRef();
    const int x0 = (column - 1) * kCellWidth;
    const int y0 = (row - 1) * kCellHeight;
    const auto ink = static_cast<std::uint64_t>(textColour_);
    bool changed = false;
    for (int gy = 0; gy < kCellHeight; ++gy) {
        // Each byte is 0 or 1 times the ink, which is below 16: no carries.
        const std::uint64_t pixels = kRowMasks[glyph[gy]] * ink;
        std::uint8_t* dst = &page[at(x0, y0 + gy)];
        std::uint64_t old;
        std::memcpy(&old, dst, sizeof old);
        if (old != pixels) {
            changed = true;
            std::memcpy(dst, &pixels, sizeof pixels);
        }
    }
    return changed;
}

void Screen::scrollUp() {
    Page& page = activeRef();
    const std::size_t rowBytes = static_cast<std::size_t>(kScreenWidth) * kCellHeight;
    std::copy(page.begin() + static_cast<std::ptrdiff_t>(rowBytes), page.end(), page.begin());
    std::fill(page.end() - static_cast<std::ptrdiff_t>(rowBytes), page.end(), 0);
}

void Screen::newLine() {
    column_ = 1;
    if (row_ == kTextRows) {
        scrollUp();
        touch(active_);
    } else {
        ++row_;
    }
}

void Screen::print(std::string_view text, bool endLine) {
    bool changed = false;
    for (char c : text) {
        if (column_ > kTextColumns) {
            newLine();
        }
        changed = paintCell(row_, column_, static_cast<std::uint8_t>(c)) || changed;
        ++column_;
    }
    if (endLine) {
        newLine();
    }
    touchIf(changed);
}

void Screen::printAt(int row, int column, std::string_view text) {
    locate(row, column);
    print(text);
}

}  // namespace gz

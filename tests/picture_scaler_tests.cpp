#include "platform/picture_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

namespace gz {
namespace {

struct Size {
    int width;
    int height;
};

std::vector<std::uint32_t> freshPicture(const Page& page, Size size, ScaleFilter filter) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width) * size.height, 0);
    PictureScaler(size.width, size.height, filter).draw(page, pixels.data(), size.width * 4);
    return pixels;
}

// Each picture pixel worked out on its own from the taps, one channel at a
// time: the page row's two pixels across, then the two rows down.
std::vector<std::uint32_t> pictureFromTaps(const Page& page, Size size, ScaleFilter filter) {
    const std::vector<ScaleTap> across = scaleTaps(size.width, kScreenWidth, filter);
    const std::vector<ScaleTap> down = scaleTaps(size.height, kScreenHeight, filter);
    const std::array<std::uint32_t, 16> colours = argbPalette();
    const auto mix = [](std::uint32_t a, std::uint32_t b, int weight) {
        std::uint32_t mixed = 0xFF000000u;
        for (const int shift : {0, 8, 16}) {
            const std::uint32_t ca = (a >> shift) & 255;
            const std::uint32_t cb = (b >> shift) & 255;
            mixed |= ((ca * (256 - weight) + cb * weight) >> 8) << shift;
        }
        return mixed;
    };
    const auto rowPixel = [&](int row, const ScaleTap& tap) {
        const std::uint8_t* line = page.data() + row * kScreenWidth;
        return mix(colours[line[tap.first]], colours[line[tap.second]], tap.weight);
    };
    std::vector<std::uint32_t> pixels;
    for (const ScaleTap& d : down) {
        for (const ScaleTap& a : across) {
            pixels.push_back(mix(rowPixel(d.first, a), rowPixel(d.second, a), d.weight));
        }
    }
    return pixels;
}

TEST(PictureScaler, SharpTapsKeepWholePixelsAndBlendOnlyWhereAPixelEdgeFalls) {
    // Twice as wide: every picture pixel shows one page pixel.
    for (const ScaleTap& tap : scaleTaps(1280, 640, ScaleFilter::Sharp)) {
        EXPECT_EQ(tap.weight, 0);
    }
    const std::vector<ScaleTap> taps = scaleTaps(960, 350, ScaleFilter::Sharp);
    int blended = 0;
    for (std::size_t o = 0; o < taps.size(); ++o) {
        const ScaleTap& tap = taps[o];
        // A page pixel edge at i * 960 / 350 falls inside picture pixel o
        // exactly when o blends pixel i - 1 into pixel i.
        if (tap.weight != 0) {
            ++blended;
            EXPECT_EQ(tap.second, tap.first + 1);
            const double edge = tap.second * 960.0 / 350;
            EXPECT_NEAR(256 * (o + 1 - edge), tap.weight, 0.5) << o;
        }
        EXPECT_EQ(tap.first, static_cast<int>(o * 350 / 960)) << o;
    }
    // 349 edges, of which those at a whole picture pixel need no blend.
    EXPECT_GT(blended, 300);
    EXPECT_LE(blended, 349);
}

TEST(PictureScaler, DrawingOnlyWhatChangedGivesTheSamePictureAsDrawingAfresh) {
    const std::vector<Size> sizes = {{1280, 960}, {1920, 1080}, {1500, 900}, {320, 240}, {640, 350}};
    std::mt19937 random(7);
    for (const ScaleFilter filter : {ScaleFilter::Sharp, ScaleFilter::Nearest, ScaleFilter::Linear}) {
        for (const Size size : sizes) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " filter " +
                         std::to_string(static_cast<int>(filter)));
            Page page{};
            for (auto& pixel : page) {
                pixel = static_cast<std::uint8_t>(random() % 16);
            }
            PictureScaler scaler(size.width, size.height, filter);
            std::vector<std::uint32_t> shown(static_cast<std::size_t>(size.width) * size.height, 0);
            const std::vector<RowRun> first = scaler.draw(page, shown.data(), size.width * 4);
            ASSERT_EQ(first.size(), 1u);
            EXPECT_EQ(first[0].first, 0);
            EXPECT_EQ(first[0].end, size.height);

            // Change a few rows, among them the first and the last.
            for (const int row : {0, 1, 100, 101, 102, 200, 349}) {
                page[row * kScreenWidth + static_cast<int>(random() % kScreenWidth)] ^= 9;
            }
            const std::vector<std::uint32_t> before = shown;
            const std::vector<RowRun> runs = scaler.draw(page, shown.data(), size.width * 4);
            EXPECT_EQ(shown, freshPicture(page, size, filter));

            // Every row that differs was reported, and the reports are only
            // a little wider than the rows that show the changes.
            int reported = 0;
            std::size_t run = 0;
            for (int y = 0; y < size.height; ++y) {
                while (run < runs.size() && runs[run].end <= y) {
                    ++run;
                }
                const bool inRun = run < runs.size() && runs[run].first <= y;
                reported += inRun ? 1 : 0;
                const auto row = static_cast<std::ptrdiff_t>(y) * size.width;
                if (!std::equal(shown.begin() + row, shown.begin() + row + size.width, before.begin() + row)) {
                    EXPECT_TRUE(inRun) << "row " << y;
                }
            }
            EXPECT_LE(reported, 7 * (size.height / kScreenHeight + 2));

            // The same page again writes nothing.
            EXPECT_TRUE(scaler.draw(page, shown.data(), size.width * 4).empty());
            scaler.forget();
            EXPECT_EQ(scaler.draw(page, shown.data(), size.width * 4).size(), 1u);
        }
    }
}

TEST(PictureScaler, AMovedPageShowsWhatItsTapsGive) {
    // Runs of one colour, as pictures have, next to single pixels.
    std::mt19937 random(11);
    Page page{};
    for (std::size_t at = 0; at < page.size();) {
        const std::size_t run = random() % 3 == 0 ? 1 : random() % 40;
        std::fill_n(page.begin() + at, std::min(run, page.size() - at), static_cast<std::uint8_t>(random() % 16));
        at += run;
    }
    const auto scroll = [&page](int rows) {
        Page moved = page;
        for (int y = 0; y < kScreenHeight; ++y) {
            const int from = std::clamp(y + rows, 0, kScreenHeight - 1);
            std::copy_n(page.begin() + from * kScreenWidth, kScreenWidth, moved.begin() + y * kScreenWidth);
        }
        page = moved;
    };
    for (const ScaleFilter filter : {ScaleFilter::Sharp, ScaleFilter::Nearest, ScaleFilter::Linear}) {
        for (const Size size : {Size{1280, 960}, Size{1500, 900}, Size{320, 240}}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " filter " +
                         std::to_string(static_cast<int>(filter)));
            PictureScaler scaler(size.width, size.height, filter);
            std::vector<std::uint32_t> shown(static_cast<std::size_t>(size.width) * size.height, 0);
            scaler.draw(page, shown.data(), size.width * 4);
            EXPECT_EQ(shown, pictureFromTaps(page, size, filter));
            // Up and down by a pixel row and by a text line, the rows that
            // enter copies of the edge row; a window moving up a row beside
            // pictures that stay, twice; then a new picture over part of
            // the page after a forgotten one.
            constexpr int kWindow = 1000;
            for (const int rows : {1, 1, -1, kCellHeight, -kCellHeight, kWindow, kWindow, 0}) {
                if (rows == 0) {
                    std::fill_n(page.begin() + 100 * kScreenWidth, 50 * kScreenWidth, 9);
                    scaler.forget();
                } else if (rows == kWindow) {
                    for (int y = 84; y < 300; ++y) {
                        std::copy_n(page.begin() + (y + 1) * kScreenWidth + 150, 300,
                                    page.begin() + y * kScreenWidth + 150);
                    }
                } else {
                    scroll(rows);
                }
                scaler.draw(page, shown.data(), size.width * 4);
                ASSERT_EQ(shown, pictureFromTaps(page, size, filter)) << "after moving " << rows;
            }
        }
    }
}

// A canvas wants red in the first byte: given the palette in that order the
// scaler gives the same picture in that order, blends included.
TEST(PictureScaler, APaletteInAnotherByteOrderGivesThePictureInThatOrder) {
    std::mt19937 random(5);
    Page page{};
    std::generate(page.begin(), page.end(), [&random] { return static_cast<std::uint8_t>(random() % 16); });
    const auto swapRedBlue = [](std::uint32_t argb) {
        return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
    };
    std::array<std::uint32_t, 16> swapped = argbPalette();
    std::transform(swapped.begin(), swapped.end(), swapped.begin(), swapRedBlue);
    for (const ScaleFilter filter : {ScaleFilter::Sharp, ScaleFilter::Linear}) {
        const Size size{1500, 900};
        std::vector<std::uint32_t> picture = pictureFromTaps(page, size, filter);
        std::transform(picture.begin(), picture.end(), picture.begin(), swapRedBlue);
        std::vector<std::uint32_t> shown(picture.size(), 0);
        PictureScaler(size.width, size.height, filter, swapped).draw(page, shown.data(), size.width * 4);
        EXPECT_EQ(shown, picture) << static_cast<int>(filter);
    }
}

}  // namespace
}  // namespace gz

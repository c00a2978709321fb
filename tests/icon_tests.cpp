#include <gtest/gtest.h>

#include <cmath>

#include "icon.h"
#include "platform/screen.h"

namespace gz {
namespace {

std::uint32_t rgbAt(const std::vector<std::uint8_t>& icon, int size, int x, int y) {
    // Pixels are four bytes each, row after row, with red first and alpha last; the colour is
    // packed as 0xRRGGBB to compare with kPalette.
    const std::uint8_t* p = &icon[(static_cast<std::size_t>(y) * size + x) * 4];
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}
int alphaAt(const std::vector<std::uint8_t>& icon, int size, int x, int y) {
    return icon[(static_cast<std::size_t>(y) * size + x) * 4 + 3];
}

TEST(Icon, TheLogosRedLetterOnNothingAtEverySize) {
    for (int size : kIconSizes) {
        const std::vector<std::uint8_t> icon = drawIcon(size);
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(size) * size * 4);
        int opaque = 0;
        for (int i = 0; i < size * size; ++i) {
            opaque += icon[i * 4 + 3] == 255;
        }
        // The letter fills much of the square, never all of it.
        EXPECT_GT(opaque, size * size / 4) << size;
        EXPECT_LT(opaque, size * size * 3 / 4) << size;
        for (auto [x, y] : {std::pair{0, 0}, std::pair{size - 1, 0}, std::pair{0, size - 1}}) {
            EXPECT_EQ(alphaAt(icon, size, x, y), 0) << size << " corner " << x << "," << y;
        }
        // The middle of the letter's left stroke is its fill, red.
        EXPECT_EQ(alphaAt(icon, size, size * 11 / 53, size / 2), 255) << size;
        // The sample point scales with the icon by whole-number division; at 32 pixels, 32 * 11 /
        // 53 gives x = 6.
        EXPECT_EQ(rgbAt(icon, size, size * 11 / 53, size / 2), kPalette[4]) << size;
    }
}

// A launcher may cut anything outside the middle circle away: there is
// nothing but the ground, and inside it the letter, whole and red.
TEST(Icon, MaskableIconIsOpaqueWithTheWholeLetterInsideTheSafeCircle) {
    for (int size : {48, 512}) {
        const std::vector<std::uint8_t> icon = drawMaskableIcon(size);
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(size) * size * 4);
        int lit = 0;
        int red = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                ASSERT_EQ(alphaAt(icon, size, x, y), 255) << size << " at " << x << "," << y;
                const double dx = x + 0.5 - size / 2.0;
                const double dy = y + 0.5 - size / 2.0;
                if (rgbAt(icon, size, x, y) != 0) {
                    ++lit;
                    red += rgbAt(icon, size, x, y) == kPalette[4];
                    EXPECT_LE(std::hypot(dx, dy), size * 0.4) << size << " at " << x << "," << y;
                }
            }
        }
        // The letter is no speck in the middle either, and mostly its fill.
        EXPECT_GT(lit, size * size / 10) << size;
        EXPECT_GT(red, lit / 2) << size;
    }
}

}  // namespace
}  // namespace gz

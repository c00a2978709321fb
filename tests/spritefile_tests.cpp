/*
 * Checks the sprite file format in memory: the five byte signature, ten sprites of 340 pixels each
 * and one trailing byte. A SpriteSheet numbers its sprites from 1 and uses -1 for transparent,
 * which the file stores as 16. Sheets are turned into bytes and read back, including from short
 * files and from bytes outside the colour range.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spritefile.h"

namespace gz {
namespace {

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(SpriteFile, FreshSetIsSignatureZerosSixteensAndTrailingZero) {
    const Bytes file = spriteFileBytes(freshSpriteSheet());
    // 5 for the signature, 10 * 340 for the pixels and 1 trailing byte.
    ASSERT_EQ(file.size(), 3406u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 5), "Gzorb");
    for (std::size_t i = 5; i < 345; ++i) {
        ASSERT_EQ(file[i], 0) << i;
    }
    for (std::size_t i = 345; i < 3405; ++i) {
        ASSERT_EQ(file[i], 16) << i;
    }
    EXPECT_EQ(file[3405], 0);
}

TEST(SpriteFile, FreshSetFillsTheUnusedIndex340) {
    const SpriteSheet sheet = freshSpriteSheet();
    EXPECT_EQ(sheet.at(1, 340), 0);
    for (int sprite = 2; sprite <= 10; ++sprite) {
        EXPECT_EQ(sheet.at(sprite, 340), -1) << sprite;
        EXPECT_EQ(sheet.at(sprite, 0), -1) << sprite;
    }
}

TEST(SpriteFile, PixelOffsetsFollowTheLayout) {
    // The offset is 5 + (sprite - 1) * 340 + index, so the last pixel is 5 + 3060 + 339 = 3404,
    // right before the trailing byte.
    EXPECT_EQ(spritePixelOffset(1, 0), 5u);
    EXPECT_EQ(spritePixelOffset(1, 339), 344u);
    EXPECT_EQ(spritePixelOffset(10, 0), 3065u);
    EXPECT_EQ(spritePixelOffset(10, 339), 3404u);
    // Pixel (x 3, y 2) of sprite 4.
    SpriteSheet sheet = freshSpriteSheet();
    sheet.at(4, 2 * 20 + 3) = 12;
    EXPECT_EQ(spriteFileBytes(sheet)[5 + 3 * 340 + 2 * 20 + 3], 12);
}

TEST(SpriteFile, SignatureIsExactAndNeedsFiveBytes) {
    struct Case {
        std::string bytes;
        bool signature;
    };
    for (const Case& c : std::vector<Case>{{"Gzorb", true},
                                           {std::string("Gzorb\x10\x00", 7), true},
                                           {"GZORB", false},
                                           {"gzorb", false},
                                           {"Gzor", false},
                                           {"", false},
                                           {"Hzorb", false}}) {
        EXPECT_EQ(hasSignature(bytesOf(c.bytes)), c.signature) << c.bytes;
    }
}

TEST(SpriteFile, ValuesRoundHalfEvenAndTransparentWritesSixteen) {
    struct Case {
        double value;
        int byte;
    };
    // Rounding comes before the range check: -0.4 rounds to 0 and is a colour, -0.6 rounds to -1
    // and is transparent. 15.5 goes to the even 16, past the last colour.
    for (const Case& c : std::vector<Case>{
             {0, 0}, {15, 15}, {-1, 16}, {2.5, 2}, {3.5, 4}, {14.6, 15}, {-0.4, 0}, {-0.6, 16}, {15.5, 16}, {40, 16}}) {
        EXPECT_EQ(byteFromSheetValue(c.value), c.byte) << c.value;
    }
}

TEST(SpriteFile, BytesAboveFifteenReadTransparentAndWriteBackAsSixteen) {
    Bytes file = spriteFileBytes(freshSpriteSheet());
    file[spritePixelOffset(2, 0)] = 16;
    file[spritePixelOffset(2, 1)] = 200;
    file[spritePixelOffset(2, 2)] = 7;
    SpriteSheet sheet = freshSpriteSheet();
    // The count covers pixels alone, not the signature or the trailing byte.
    EXPECT_EQ(readSpriteSheet(file, sheet), 3400u);
    EXPECT_EQ(sheet.at(2, 0), -1);
    EXPECT_EQ(sheet.at(2, 1), -1);
    EXPECT_EQ(sheet.at(2, 2), 7);
    const Bytes again = spriteFileBytes(sheet);
    EXPECT_EQ(again[spritePixelOffset(2, 0)], 16);
    EXPECT_EQ(again[spritePixelOffset(2, 1)], 16);
}

TEST(SpriteFile, ReadingAndWritingBackReproducesTheFile) {
    Bytes file = bytesOf("Gzorb");
    for (std::size_t i = 0; i < 3400; ++i) {
        // The values run from 0 to 16. Anything higher would come back as 16 and the files would
        // differ.
        file.push_back(static_cast<std::uint8_t>((i * 7) % 17));
    }
    file.push_back(0);
    SpriteSheet sheet = freshSpriteSheet();
    readSpriteSheet(file, sheet);
    EXPECT_EQ(spriteFileBytes(sheet), file);
}

TEST(SpriteFile, AShortFileFillsOnlyThePixelsItHolds) {
    Bytes file = bytesOf("Gzorb");
    file.insert(file.end(), 345, 3);  // sprite 1 and five pixels of sprite 2
    SpriteSheet sheet = freshSpriteSheet();
    EXPECT_EQ(readSpriteSheet(file, sheet), 345u);
    EXPECT_EQ(sheet.at(1, 339), 3);
    EXPECT_EQ(sheet.at(2, 4), 3);
    EXPECT_EQ(sheet.at(2, 5), -1);
    // The byte after sprite 1's last pixel belongs to sprite 2, so index 340 keeps its 0.
    EXPECT_EQ(sheet.at(1, 340), 0);
}

}  // namespace
}  // namespace gz

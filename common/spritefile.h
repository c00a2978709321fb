// The sprite file (*.GZB), the one thing gzorbd writes and gzorb reads.
//
// Layout, byte offsets from 0:
//   0..4     the signature "Gzorb" (exact case)
//   5..3404  3400 pixel bytes: sprite 1 (the background tile), then sprites
//            2..10; each sprite 17 rows of 20, top row first, left to right.
//            0..15 are palette colours, 16 is written for transparent.
//   3405     a trailing 0: files were first written one 16-bit value per
//            byte position, each high byte overwritten by the next value
//            except the last one's. Ignored when reading.
// A file written here is exactly 3406 bytes long, except that bytes past
// 3405 of the file it replaces are carried over unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/files.h"

namespace gz {

constexpr int kSheetSprites = 10;
constexpr int kSheetSpriteWidth = 20;
constexpr int kSheetSpriteHeight = 17;
constexpr int kSheetSpritePixels = kSheetSpriteWidth * kSheetSpriteHeight;  // 340
constexpr std::string_view kSpriteSignature = "Gzorb";
constexpr std::size_t kSpritePixelStart = 5;
constexpr std::size_t kSpritePixelBytes = kSheetSprites * kSheetSpritePixels;       // 3400
constexpr std::size_t kSpriteTrailingByte = kSpritePixelStart + kSpritePixelBytes;  // 3405
constexpr std::size_t kSpriteFileSize = kSpriteTrailingByte + 1;                    // 3406
constexpr std::uint8_t kTransparentByte = 16;
constexpr double kTransparent = -1;

// File offset of pixel `index` (y * 20 + x, 0..339) of sprite 1..10.
constexpr std::size_t spritePixelOffset(int sprite, int index) {
    return kSpritePixelStart + static_cast<std::size_t>(sprite - 1) * kSheetSpritePixels +
           static_cast<std::size_t>(index);
}

// The designer's sprite set: ten sprites of 341 values each. Values are
// whole numbers held as doubles: 0..15 a colour, -1 transparent. Index 340
// exists only because the table's index runs to 340: it is filled by a
// fresh set and never shown, read or written.
struct SpriteSheet {
    std::array<std::array<double, kSheetSpritePixels + 1>, kSheetSprites> values{};

    // sprite 1..10, index 0..340; no range check beyond the array's own.
    double& at(int sprite, int index) { return values[sprite - 1][index]; }
    double at(int sprite, int index) const { return values[sprite - 1][index]; }
};

// Sprite 1 all colour 0, sprites 2..10 all transparent, index 340 included.
SpriteSheet freshSpriteSheet();

// True when the first five bytes spell "Gzorb" exactly; a file shorter than
// five bytes has no signature.
bool hasSignature(const Bytes& fileBytes);

// How the designer reads one pixel byte: 0..15 as it is, anything greater
// is transparent (-1).
double sheetValueFromByte(std::uint8_t byte);

// How a value is written: rounded half to even; -1 (and anything else
// outside 0..15, which the designer never holds) becomes 16.
std::uint8_t byteFromSheetValue(double value);

// Fills `sheet` from the pixel bytes of `fileBytes` in file order, as the
// designer reads them, stopping where the file ends: pixels with no byte
// keep what `sheet` held. The signature is not checked here. Returns the
// number of pixels read, 3400 for a complete file.
std::size_t readSpriteSheet(const Bytes& fileBytes, SpriteSheet& sheet);

// The 3406 bytes written for `sheet`: the signature, the 3400 pixel bytes
// and the trailing 0. (Whatever an old file held past them is the file
// layer's to keep.)
Bytes spriteFileBytes(const SpriteSheet& sheet);

}  // namespace gz

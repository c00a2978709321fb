/*
 * Turns sprite file bytes into a sheet of doubles and back. Reading and writing both place pixels
 * through spritePixelOffset, so the two directions agree on the layout.
 */
#include "spritefile.h"

#include <algorithm>

#include "text.h"

namespace gz {

SpriteSheet freshSpriteSheet() {
    SpriteSheet sheet;
    sheet.values[0].fill(0);
    // Value-initialised entries are 0, an opaque colour, so these sprites need an explicit fill.
    for (int sprite = 2; sprite <= kSheetSprites; ++sprite) {
        sheet.values[sprite - 1].fill(kTransparent);
    }
    return sheet;
}

bool hasSignature(const Bytes& fileBytes) {
    if (fileBytes.size() < kSpriteSignature.size()) {
        return false;
    }
    return std::equal(kSpriteSignature.begin(), kSpriteSignature.end(), fileBytes.begin(),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

double sheetValueFromByte(std::uint8_t byte) { return byte > 15 ? kTransparent : static_cast<double>(byte); }

std::uint8_t byteFromSheetValue(double value) {
    const long long rounded = roundHalfEven(value);
    // Tested before narrowing, as 256 would wrap to colour 0. 15.5 rounds to 16 and turns
    // transparent, while -0.5 rounds to 0 and stays a colour.
    if (rounded < 0 || rounded > 15) {
        return kTransparentByte;
    }
    return static_cast<std::uint8_t>(rounded);
}

std::size_t readSpriteSheet(const Bytes& fileBytes, SpriteSheet& sheet) {
    std::size_t read = 0;
    for (int sprite = 1; sprite <= kSheetSprites; ++sprite) {
        for (int index = 0; index < kSheetSpritePixels; ++index) {
            const std::size_t offset = spritePixelOffset(sprite, index);
            // Offsets rise by one per pixel, so the first miss ends the data: 350 bytes give 345
            // pixels, sprite 1 and five of sprite 2.
            if (offset >= fileBytes.size()) {
                return read;
            }
            sheet.at(sprite, index) = sheetValueFromByte(fileBytes[offset]);
            ++read;
        }
    }
    return read;
}

Bytes spriteFileBytes(const SpriteSheet& sheet) {
    Bytes out(kSpriteFileSize, 0);
    std::copy(kSpriteSignature.begin(), kSpriteSignature.end(), out.begin());
    for (int sprite = 1; sprite <= kSheetSprites; ++sprite) {
        for (int index = 0; index < kSheetSpritePixels; ++index) {
            // A byte read as 200 is written back as 16.
            out[spritePixelOffset(sprite, index)] = byteFromSheetValue(sheet.at(sprite, index));
        }
    }
    out[kSpriteTrailingByte] = 0;
    return out;
}

}  // namespace gz

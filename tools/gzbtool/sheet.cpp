/*
 * Turns a sprite set's bytes into one indexed sheet, turns an edited sheet back into a sprite
 * file, and describes a file as text. Going out, spriteFileProblem has to accept the file before
 * sheetIndices, which reads pixel bytes with no length check. Coming back, spriteFileFromPicture
 * settles the scale first, then passes each picture pixel through valueOfPixel and writes one byte
 * per block. Nothing is kept between calls: results are new buffers, and refusals are text for the
 * user.
 */
#include "sheet.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

namespace gz {

namespace {

// What each sprite is for, as the designer's icons show it.
constexpr std::array<const char*, kSheetSprites> kSpriteRoles = {"background",    "piece 1", "piece 2", "piece 3",
                                                                 "piece 4",       "piece 5", "piece 6", "piece 7",
                                                                 "question mark", "sparkle"};

std::string hexColour(const std::uint8_t* rgba) {
    char text[32];
    // The longest text, such as "#FFFFFF alpha 255", is 17 characters, so the buffer always holds
    // it.
    std::snprintf(text, sizeof text, "#%02X%02X%02X alpha %d", rgba[0], rgba[1], rgba[2], rgba[3]);
    return text;
}

// What a pixel editor's own transparent pixel becomes: see valueOfPixel.
constexpr int kPlainTransparent = -1;

// The sprite byte of one picture pixel: a palette colour's index, the byte
// an exported transparent pixel carries, or kPlainTransparent; nothing for
// a colour outside the palette.
std::optional<int> valueOfPixel(const std::uint8_t* rgba) {
    if (rgba[3] == 0) {
        // Red carries the byte only when green and blue are 0: (200, 0, 0, 0) gives 200. Red below
        // 16 would be a palette index, so (0, 0, 0, 0) counts as plain transparent instead of
        // colour 0.
        const bool carriesByte = rgba[0] >= kTransparentByte && rgba[1] == 0 && rgba[2] == 0;
        return carriesByte ? rgba[0] : kPlainTransparent;
    }
    // Half-transparent pixels, such as the soft edges a brush leaves, are refused and not rounded
    // either way.
    if (rgba[3] != 255) {
        return std::nullopt;
    }
    const std::uint32_t rgb = (std::uint32_t{rgba[0]} << 16) | (std::uint32_t{rgba[1]} << 8) | rgba[2];
    for (int c = 0; c < 16; ++c) {
        if (kPalette[c] == rgb) {
            return c;
        }
    }
    return std::nullopt;
}

// Sprites count from 1, x and y from 0 within the sprite. At scale 2, picture pixel (45, 20) is
// sheet pixel (22, 10), told as sprite 2, x 2, y 10. The scale must be at least 1.
std::string where(int x, int y, int scale) {
    const int sx = x / scale;
    const int sy = y / scale;
    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") (sprite " +
           std::to_string(sx / kSheetSpriteWidth + 1) + ", x " + std::to_string(sx % kSheetSpriteWidth) + ", y " +
           std::to_string(sy) + ")";
}

}  // namespace

std::string spriteFileProblem(const Bytes& file) {
    if (!hasSignature(file)) {
        return file.size() < kSpriteSignature.size() ? "too short to be a sprite file"
                                                     : "not a sprite file (no \"Gzorb\" signature)";
    }
    // Compares with the trailing byte's offset, not the full size, so a file that lacks only that
    // last byte still passes.
    if (file.size() < kSpriteTrailingByte) {
        return "too short: " + std::to_string(file.size()) + " bytes, a sprite file has " +
               std::to_string(kSpriteFileSize);
    }
    return "";
}

std::vector<std::uint8_t> sheetIndices(const Bytes& file, int scale) {
    const int width = kSpriteSheetWidth * scale;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * kSpriteSheetHeight * scale);
    for (int sprite = 1; sprite <= kSheetSprites; ++sprite) {
        for (int j = 0; j < kSheetSpritePixels; ++j) {
            const std::uint8_t index = file[spritePixelOffset(sprite, j)];
            // At scale 2, pixel 45 of sprite 3 is column 5 of row 2, so its block starts at left
            // (40 + 5) * 2 = 90 and top 2 * 2 = 4.
            const int left = ((sprite - 1) * kSheetSpriteWidth + j % kSheetSpriteWidth) * scale;
            const int top = j / kSheetSpriteWidth * scale;
            for (int y = top; y < top + scale; ++y) {
                for (int x = left; x < left + scale; ++x) {
                    indices[static_cast<std::size_t>(y) * width + x] = index;
                }
            }
        }
    }
    return indices;
}

std::optional<Bytes> spriteFileFromPicture(const RgbaPicture& picture, const Bytes& baseFile, std::string& error) {
    // The division rounds down, so the products are compared with the real size: a width of 500
    // gives scale 2, but 400 is not 500. A width under 200 gives 0 and is refused here, before
    // anything divides by the scale.
    const int scale = picture.width / kSpriteSheetWidth;
    if (scale < 1 || picture.width != kSpriteSheetWidth * scale || picture.height != kSpriteSheetHeight * scale) {
        error = "wrong size " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                ": a sheet is 200x17 pixels, or a whole multiple of that";
        return std::nullopt;
    }
    if (const auto& past = picture.indexPastPalette) {
        error = where(past->x, past->y, scale) + " has palette index " + std::to_string(past->index) +
                ", past the end of the picture's palette of " + std::to_string(past->paletteSize) + " colours";
        return std::nullopt;
    }
    // Signature and trailing byte come from a fresh set; only pixel bytes are taken from the base.
    // Both ends of the copy are capped at the base's size, so a short base leaves fresh pixels
    // after its end, and an empty one copies nothing.
    Bytes file = spriteFileBytes(freshSpriteSheet());
    std::copy(baseFile.begin() + static_cast<std::ptrdiff_t>(std::min(kSpritePixelStart, baseFile.size())),
              baseFile.begin() + static_cast<std::ptrdiff_t>(std::min(kSpriteTrailingByte, baseFile.size())),
              file.begin() + static_cast<std::ptrdiff_t>(kSpritePixelStart));
    // A copy, because the loop overwrites the file while later pixels of a block still need the
    // old byte. Say the background held 7 and a block starts with colour 4: a plain transparent
    // pixel after it must yield 7 and be reported as different, not read back the 4 just written.
    const Bytes base = file;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* rgba = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
            const std::optional<int> value = valueOfPixel(rgba);
            if (!value) {
                error = where(x, y, scale) + " has colour " + hexColour(rgba) +
                        ", which is neither a palette colour nor transparent";
                return std::nullopt;
            }
            const int sprite = x / scale / kSheetSpriteWidth + 1;
            // Dividing by the scale comes first, so all pixels of a block share one index: at
            // scale 2, (45, 20) and (44, 21) both give 10 * 20 + 2 = 202 in sprite 2.
            const int index = y / scale * kSheetSpriteWidth + x / scale % kSheetSpriteWidth;
            // Rows run downwards and pixels left to right, so a block's top left pixel is met
            // before the others and sets the byte they are checked against. Bytes are compared,
            // not colours: two plain transparent pixels with different hidden colours still agree.
            const bool blockStart = x % scale == 0 && y % scale == 0;
            std::uint8_t& byte = file[spritePixelOffset(sprite, index)];
            std::uint8_t kept = kTransparentByte;
            if (*value != kPlainTransparent) {
                kept = static_cast<std::uint8_t>(*value);
            } else if (sprite == 1) {
                kept = base[spritePixelOffset(sprite, index)];
            }
            if (blockStart) {
                byte = kept;
            } else if (byte != kept) {
                error = where(x, y, scale) + " differs from the rest of its " + std::to_string(scale) + "x" +
                        std::to_string(scale) + " block";
                return std::nullopt;
            }
        }
    }
    return file;
}

std::string describeSpriteFile(const Bytes& file, std::uintmax_t size) {
    std::string text = "size: " + std::to_string(size) + " bytes";
    if (size > kSpriteFileSize) {
        text += " (" + std::to_string(size - kSpriteFileSize) + " past the sprite set, kept when it is rewritten)";
    }
    text += "\nsignature: ";
    text += hasSignature(file) ? "\"Gzorb\"" : "missing";
    text += "\n";
    const std::string problem = spriteFileProblem(file);
    // Without the signature no sprite is listed, as the bytes can't be taken for pixels.
    for (int sprite = 1; hasSignature(file) && sprite <= kSheetSprites; ++sprite) {
        // Listing ends at the first sprite whose last pixel is past the end, so a cut file still
        // shows the sprites before it.
        if (spritePixelOffset(sprite, kSheetSpritePixels - 1) >= file.size()) {
            break;
        }
        std::map<int, int> counts;
        int unusual = 0;
        for (int j = 0; j < kSheetSpritePixels; ++j) {
            const std::uint8_t byte = file[spritePixelOffset(sprite, j)];
            // Transparent bytes of every value share the key -1, which the map sorts ahead of the
            // colours.
            ++counts[sheetValueFromByte(byte) < 0 ? -1 : byte];
            // Adds 1 per odd pixel: byte 200 counts in any sprite, byte 16 only in the background,
            // since elsewhere it is the usual transparent byte.
            unusual += byte > kTransparentByte || (sprite == 1 && byte == kTransparentByte);
        }
        char head[64];
        // The count includes transparent as one entry. The role is padded to 13, the length of
        // "question mark", to keep the columns aligned.
        std::snprintf(head, sizeof head, "sprite %2d %-13s %2zu colour%s:", sprite, kSpriteRoles[sprite - 1],
                      counts.size(), counts.size() == 1 ? "" : "s");
        text += head;
        for (const auto& [value, count] : counts) {
            text +=
                " " + (value < 0 ? std::string("transparent") : std::to_string(value)) + ":" + std::to_string(count);
        }
        if (unusual > 0) {
            text += sprite == 1 ? " (" + std::to_string(unusual) + " transparent in the background, shown black)"
                                : " (" + std::to_string(unusual) + " bytes above 16, read as transparent)";
        }
        text += "\n";
    }
    text += problem.empty() ? "valid sprite file\n" : "not valid: " + problem + "\n";
    return text;
}

}  // namespace gz

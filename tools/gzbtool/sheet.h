// A sprite set as one picture for pixel editors, and back: the ten 20x17
// sprites side by side, sprite 1 at the left, in the 16 palette colours,
// transparent pixels as alpha 0. A sheet may be drawn larger, every sprite
// pixel a square block of `scale` x `scale` picture pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/png.h"
#include "spritefile.h"

namespace gz {

constexpr int kSpriteSheetWidth = 200;  // ten sprites of 20
constexpr int kSpriteSheetHeight = 17;
constexpr int kMaxSheetScale = 32;

// Why a sprite file cannot be converted, or "" when it can: it must start
// with the signature and hold all 3400 pixel bytes.
std::string spriteFileProblem(const Bytes& file);

// The sheet of a sprite file that spriteFileProblem accepts, as palette
// indices of a (200 * scale) x (17 * scale) picture, 1 <= scale <=
// kMaxSheetScale: each pixel byte is its index, so bytes 0..15 are their
// colours and 16..255 are transparent pixels that still tell their byte
// (see encodePalettePng).
std::vector<std::uint8_t> sheetIndices(const Bytes& file, int scale);

// The sprite file (3406 bytes) a sheet picture holds, drawn over
// `baseFile` (the head of the file it replaces, or a fresh set's file), or
// a reason in `error`. The picture is 200x17 or a whole multiple of it
// whose blocks are each one colour. Every pixel must be alpha 0
// (transparent) or opaque in one of the 16 palette colours; anything else
// is refused with its position, never matched to a near colour, and so is
// a palette index past the picture's palette (indexPastPalette). A
// transparent pixel that export wrote (no green or blue, its byte 16..255
// as red) comes back as that byte, in every sprite, so a sheet goes back
// exactly as it came. Any other transparent pixel (a pixel editor's own)
// is 16, except in the background sprite, which is opaque: there, as when
// a sprite is copied onto it, it leaves `baseFile`'s byte as it was.
std::optional<Bytes> spriteFileFromPicture(const RgbaPicture& picture, const Bytes& baseFile, std::string& error);

// The report of `gzbtool info`: size, signature, validity and, for each
// sprite present, its colours and how many pixels have each. `size` is the
// file's full length; `file` may hold only its first bytes.
std::string describeSpriteFile(const Bytes& file, std::uintmax_t size);

}  // namespace gz

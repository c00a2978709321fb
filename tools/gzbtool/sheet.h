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
// indices (16 transparent) of a (200 * scale) x (17 * scale) picture,
// 1 <= scale <= kMaxSheetScale. Pixels are read as the designer reads
// them: bytes above 15 are transparent.
std::vector<std::uint8_t> sheetIndices(const Bytes& file, int scale);

// The sprite set a sheet picture holds, drawn over `base` (the set of the
// file it replaces, or a fresh set), or a reason in `error`. The picture is
// 200x17 or a whole multiple of it whose blocks are each one colour. Every
// pixel must be alpha 0 (transparent, whatever its colour) or opaque in one
// of the 16 palette colours; anything else is refused with its position,
// never matched to a near colour. The background sprite is opaque: as when
// a sprite is copied onto it, its transparent pixels leave `base`'s as they
// were (colour 0 in a fresh set).
std::optional<SpriteSheet> sheetFromPicture(const RgbaPicture& picture, const SpriteSheet& base, std::string& error);

// The report of `gzbtool info`: size, signature, validity and, for each
// sprite present, its colours and how many pixels have each. `size` is the
// file's full length; `file` may hold only its first bytes.
std::string describeSpriteFile(const Bytes& file, std::uintmax_t size);

}  // namespace gz

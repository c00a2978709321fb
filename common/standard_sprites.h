// The standard sprite set built into the game, used when no sprite file is
// loaded and whenever one fails to load; gzbtool writes it out for artists
// to start from.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "spritefile.h"

namespace gz {

// Length of a sprite set's value stream: the background tile, then slots
// 0..8, each 17 rows of 20 values, top row first, left to right.
constexpr std::size_t kSpriteStreamLength = kSpritePixelBytes;                   // 3400
constexpr std::size_t kStandardSpriteRows = kSheetSprites * kSheetSpriteHeight;  // 170

// The set as 170 rows of 20 characters in stream order: "." transparent,
// hexadecimal digits the colours 0 to 15.
const std::array<std::string_view, kStandardSpriteRows>& standardSpriteRows();

// Value `streamIndex` (0..3399) of the standard set: 0..15 a colour, -1
// transparent.
int standardSpriteValue(std::size_t streamIndex);

// The standard set as the designer would write it to a sprite file (the
// stream is the file's order): 3406 bytes, transparent as 16.
Bytes standardSpriteFile();

}  // namespace gz

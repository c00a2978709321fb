// The ten 20x17 images every block, menu character and well background is
// drawn from, and the result of loading a set.
#pragma once

#include <array>

#include "platform/screen.h"
#include "spritefile.h"

namespace gz {

// The images are the sprites of a sprite file, and a well cell is one image.
constexpr int kSpriteWidth = kSheetSpriteWidth;
constexpr int kSpriteHeight = kSheetSpriteHeight;

// Slots 0..6 the piece kinds' characters, 7 the hidden-next cover, 8 the row
// flash sparkle, 9 the background tile.
struct SpriteImageTable {
    std::array<Image, 10> slots;
};

enum class SpriteLoadStatus { NotASpriteFile = 0, UserFileLoaded = 1, StandardSetLoaded = 2 };

}  // namespace gz

// The programs' icon: the first letter of the title logo, as the window's
// icon at run time and as the installed hicolor icons drawn at build time,
// so both always show the same picture.
#pragma once

#include <cstdint>
#include <vector>

namespace gz {

// Sizes of the installed icons, in pixels.
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// A square picture of `size` x `size` pixels (size >= 1), row by row, four
// bytes a pixel: red, green, blue and straight (not premultiplied) alpha.
// Outside the letter is fully transparent. Each icon pixel averages the
// logo pixels it covers, so small sizes stay legible and large ones stay
// crisp pixel art.
std::vector<std::uint8_t> drawIcon(int size);

// The same letter for launchers that cut their own shape (a circle, a
// rounded square) out of the icon: opaque all over, the letter on black and
// wholly inside the middle circle, 80% of the side across, that every such
// shape keeps; drawn at a whole number of icon pixels a logo pixel where the
// size allows, so it stays crisp.
std::vector<std::uint8_t> drawMaskableIcon(int size);

}  // namespace gz

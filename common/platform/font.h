// The 8x14 glyphs of code page 437 from Debian's VGA console font: drawn
// from the font at build time where it is installed, else from the table
// made from it in font_data.cpp. Row 0 is the top; bit 7 of a row byte is
// the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace gz {

using Glyph = std::array<std::uint8_t, 14>;
extern const std::array<Glyph, 256> kFont;
// False where the font shows a code with a glyph made for another
// character (its double box lines, for one, are drawn single).
extern const std::array<bool, 256> kFontGlyphIsOwn;

}  // namespace gz

// Reading text back from the pixels, as a player reads the screen.
#pragma once

#include <string>

#include "platform/screen.h"

namespace gz::test {

// The characters of `length` cells from (row, column) of a page, matched
// against the font: a cell matches a glyph when its lit pixels are all one
// colour and form the glyph exactly, every other pixel colour 0. A blank
// cell reads as ' '; a cell that matches nothing reads as '\0'.
std::string textAt(const Page& page, int row, int column, int length);
// The colour of the lit pixels of a cell (0 for a blank cell, -1 when the
// cell holds more than one colour).
int textColourAt(const Page& page, int row, int column);

}  // namespace gz::test

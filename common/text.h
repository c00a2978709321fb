// Text helpers both programs share: centring a line on a text row and the
// two number forms the screens print.
#pragma once

#include <string>
#include <string_view>

#include "platform/screen.h"

namespace gz {

// Rounds to the nearest whole number, halves to the even neighbour: the one
// rule for every number that becomes a column, a pixel or a file integer.
long long roundHalfEven(double value);

// The column at which a text of `length` characters is centred:
// 41 - length / 2, rounded half to even.
int centreColumn(std::size_t length);

// Prints `text` (at most 80 characters) centred on `row` (rounded, 1..23)
// in the current text colour on the active page and ends the line.
void centreText(Screen& screen, double row, std::string_view text);

// The text with the letters a..z turned to upper case; every other byte,
// code page 437 letters included, stays.
std::string upperCase(std::string text);

// The "#####" form: the rounded value right-aligned in as many columns as
// the pattern has; a value wider than the field prints in full.
std::string hashField(double value, std::size_t width);

// The standard numeric form: a sign position (blank for zero and positive,
// "-" for negative), the digits of the rounded value, one trailing space.
std::string standardNumber(double value);

}  // namespace gz

// The path-command notation: turtle-style strings that move the one pen of
// the Screen, draw lines and flood-fill areas; and the two pictures drawn
// with it that both programs share, the title logo and the title screen.
#pragma once

#include <string_view>

#include "platform/screen.h"

namespace gz {

// Executes a path-command string on the active page with screen.pen().
// Commands, each a letter and its whole decimal number(s), no separators:
//   U n, D n, L n, R n      line n pixels up, down, left, right
//   E n, F n, G n, H n      45-degree line n pixels up-right, down-right,
//                           down-left, up-left
//   M x,y                   line to the absolute point (x, y)
//   B                       the next of the commands above only moves
//   C n                     the pen colour becomes n (not the text colour)
//   P a,b                   four-way fill from the pen's pixel with colour a,
//                           bounded by colour b; the pen stays
// Lines include both end points and are clipped to the page; the pen ends at
// the destination even off the page, up to 100 million pixels away. Letters
// may be lower case; a missing number reads as 0 and any other character is
// skipped, so a malformed string draws what it can and never fails.
void drawPath(Screen& screen, std::string_view commands);

// The raised two-pixel edge of the whole screen: white along the left and
// top, dark grey along the right and bottom. The title picture and the game
// screen share it.
inline constexpr std::string_view kScreenEdgeFrame = "BM0,348C15U348R638C8BF1D348L639C15BM1,347U346R636C8BF1D346L637";

// Draws the six-letter title logo with its anchor at the current pen
// position: the letters' boxes run from 20 pixels left of the anchor to 232
// right of it and from 31 above it to 20 below. Only relative moves are used,
// so the logo can stand anywhere; the pen is left inside the last letter and
// its colour is 15.
void drawTitleLogo(Screen& screen);

// Draws the framed title picture on the active page: grey screen with a
// raised edge, the sunken black panel (20,50)-(619,300), the spaced title
// word on row 6 in the current text colour (the line is ended) and the logo
// anchored at (210, 60).
void drawTitleScreen(Screen& screen);

}  // namespace gz

// The designer's title block at the top of its files screen.
#pragma once

#include "platform/screen.h"

namespace gz {

// Draws the title block on the active page over what is there: the spaced
// title word on row 6 from column 34 in the current text colour (the files
// screen has set 7), "S P R I T E   D E S I G N E R" on row 7 from column
// 26 in colour 7, and the title logo anchored at (210, 60). No frame, no
// clearing: the caller clears the screen and prints its credit line first.
// Leaves text colour 7 and the cursor at column 1 of row 8.
void drawDesignerTitleBlock(Screen& screen);

}  // namespace gz

/*
 * Prints the two spaced title lines, then sets the drawing position that the logo starts from.
 */
#include "title_block.h"

#include "path.h"

namespace gz {

void drawDesignerTitleBlock(Screen& screen) {
    screen.locate(6, 34);
    screen.print("Z   O   R   B", true);
    screen.setTextColour(7);
    screen.locate(7, 26);
    screen.print("S P R I T E   D E S I G N E R", true);
    drawPath(screen, "BM210,60");
    drawTitleLogo(screen);
}

}  // namespace gz

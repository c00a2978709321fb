#include "title_block.h"

#include "text.h"

namespace gz {

void drawDesignerTitleBlock(Platform& platform) {
    Screen& screen = platform.screen();
    screen.setMode(VideoMode::Graphics);
    screen.setTextColour(15);
    centreText(screen, 8, "GLOMBA ZORB DESIGNER");
}

}  // namespace gz

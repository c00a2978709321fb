#include "title.h"

#include "text.h"

namespace gz {

void showStartupTitle(Platform& platform) {
    Screen& screen = platform.screen();
    screen.setMode(VideoMode::Graphics);
    screen.setActivePage(1);
    screen.setVisiblePage(1);
    centreText(screen, 12, "GLOMBA ZORB!");
    screen.setActivePage(0);
    screen.setVisiblePage(0);
}

}  // namespace gz

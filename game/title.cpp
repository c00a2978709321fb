#include "title.h"

#include "path.h"
#include "text.h"

namespace gz {

void showStartupTitle(Platform& platform) {
    Screen& screen = platform.screen();
    screen.setMode(VideoMode::Graphics);
    screen.setActivePage(1);
    screen.setVisiblePage(1);
    centreText(screen, 12, "GLOMBA ZORB!");

    // The picture takes a while to draw, so it is composed out of sight and
    // replaces the bare title in one step.
    screen.setActivePage(0);
    screen.setTextColour(15);
    drawTitleScreen(screen);
    screen.setTextColour(7);
    centreText(screen, 20, "Programmed by Zintar");
    centreText(screen, 19, "Version 3");
    screen.setVisiblePage(0);
}

}  // namespace gz

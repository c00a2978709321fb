/*
 * Builds a page of key help on hidden page 1, shows it and waits for a key. Page 0 is not drawn
 * on, so the caller's screen comes back without a redraw. Both pages share the heading lines, and
 * the page number picks the subtitle and the body.
 */
#include "instructions.h"

#include "keys.h"
#include "text.h"

namespace gz {

namespace {

void drawEditorKeys(Screen& screen) {
    // Codes 0x18 to 0x1b are the arrow characters of the PC character set. Left stands in column 6
    // and right in column 14, so up and down in column 10 are centred between them.
    screen.printAt(7, 10, "\x18");
    screen.printAt(9, 6, "\x1b       \x1a  =  Move cursor");
    screen.printAt(11, 10, "\x19");
    screen.printAt(7, 45, "SPACEBAR  =  Draw dot");
    screen.printAt(9, 45, "       B  =  Draw box");
    screen.printAt(11, 45, "       F  =  Draw filled box");
    screen.printAt(14, 2, "< / > , 1 - 0  =  Change sprite               Q / A  =  Change colour");
    screen.printAt(16, 14, "C  =  Copy sprite");
    screen.printAt(19, 14, "S  =  Save sprite");
    screen.printAt(19, 50, "ESC  =  Exit to files screen");
}

void drawFilesKeys(Screen& screen) {
    centreText(screen, 8, "Type the name of the sprite file that you wish");
    centreText(screen, 9, "to create / edit and press ENTER.");
    centreText(screen, 14, "ESC  =  Exit Glomba Zorb Sprite Designer");
}

}  // namespace

void showInstructions(Platform& platform, int page) {
    Screen& screen = platform.screen();
    screen.setActivePage(1);
    screen.setVisiblePage(0);
    screen.clear();
    screen.setTextColour(7);
    centreText(screen, 1, "Glomba Zorb Sprite Designer");
    centreText(screen, 2, "Version 1.2");
    centreText(screen, 4, page == 1 ? "Instructions" : "Files Screen Instructions");
    screen.setTextColour(15);
    if (page == 1) {
        drawEditorKeys(screen);
    } else {
        drawFilesKeys(screen);
    }
    // The page is shown only when it is complete, so the artist does not see it being built.
    screen.setVisiblePage(1);
    const BackToPageZero backToPageZero(screen);
    // The key that ends the wait is used up here and does not reach the caller.
    while (platform.inkey().empty()) {
    }
}

}  // namespace gz

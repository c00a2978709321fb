#include "info.h"

#include "effects.h"
#include "menu.h"
#include "text.h"

namespace gz {

namespace {

// The roll's text, ended by the marker, which is not shown.
constexpr const char* kCredits[] = {
    "GLOMBA ZORB",
    "",
    "VERSION 1.8",
    "",
    "",
    "",
    "PROGRAMMING AND",
    "CHARACTER DESIGN",
    "",
    "ZINTAR",
    "",
    "",
    "",
    "",
    "ORIGINAL CAST",
    "",
    "",
    "GLOMBA (BLUE)",
    "",
    "BIMBLET (GREEN)",
    "",
    "POTTLER (PINK)",
    "",
    "MUDGER (BROWN)",
    "",
    "YOMBLE (YELLOW)",
    "",
    "REDLOK (RED)",
    "",
    "ZINTAR (ROBOT)",
    "",
    "TUFF NUT (QUESTION MARK)",
    "",
    "GUS THE SQUARE (BACKGROUND)",
    "",
    "",
    "",
    "",
    "",
    "A ZORBWORKS PRODUCTION",
    "",
    "THIS GAME (C) 1995 ZINTAR",
    "",
    "(MAYBE)",
    "END",
};

constexpr int kTrailingEmptyLines = 12;
constexpr int kWindowLeft = 150;
constexpr int kWindowRight = 449;
constexpr int kWindowTop = 84;
constexpr int kWindowBottom = 300;

// One pixel step of the roll: the window moves up a row and the next strip
// of the line typeset on page 1 enters at its bottom. Returns false when a
// key stopped the roll.
bool scrollStep(Game& game, int strip) {
    Platform& platform = game.platform;
    Screen& screen = game.screen();
    const double started = platform.timer();
    screen.setActivePage(1);
    const Image entering = screen.capture(kWindowLeft, strip, kWindowRight, strip + 1);
    screen.setActivePage(0);
    const Image window = screen.capture(kWindowLeft, kWindowTop + 1, kWindowRight, kWindowBottom - 1);
    screen.put(window, kWindowLeft, kWindowTop);
    screen.put(entering, kWindowLeft, kWindowBottom - 1);
    if (!platform.inkey().empty()) {
        return false;
    }
    // At least one clock tick per step, however fast the machine.
    while (platform.timer() == started) {
    }
    return true;
}

}  // namespace

const std::vector<std::string>& creditLines() {
    static const std::vector<std::string> kLines = [] {
        std::vector<std::string> lines;
        for (const char* line : kCredits) {
            if (std::string(line) == "END") {
                break;
            }
            lines.emplace_back(line);
        }
        return lines;
    }();
    return kLines;
}

NextScreen howToPlay(Game& game) {
    Platform& platform = game.platform;
    Screen& screen = game.screen();
    blankMenuMiddle(screen);
    screen.setTextColour(7);
    centreText(screen, 9, "H O W   T O   P L A Y");
    screen.printAt(12, 25, "\x1b   \x1a");
    screen.printAt(13, 27, "\x19");
    screen.printAt(12, 31, "= MOVE BLOCK LEFT & RIGHT");
    screen.printAt(13, 31, "= MOVE BLOCK DOWN");
    screen.printAt(15, 25, "<   > = ROTATE BLOCK LEFT & RIGHT");
    screen.printAt(17, 29, "P = PAUSE    ESC = EXIT");
    screen.printAt(18, 29, "Q = RESTART    R = EYE REST");
    keyWait(platform, 1);
    keyWait(platform, 2);
    playEffect(platform, game.settings.soundsOn, 2);
    return NextScreen::MenuBody;
}

NextScreen creditsRoll(Game& game) {
    Platform& platform = game.platform;
    Screen& screen = game.screen();
    screen.setTextColour(15);
    centreText(screen, 23, "  PRESS ANY KEY TO EXIT CREDITS  ");

    std::vector<std::string> roll = creditLines();
    roll.resize(roll.size() + kTrailingEmptyLines);

    screen.setActivePage(1);
    screen.setTextColour(15);
    screen.clear();
    bool running = true;
    for (std::size_t line = 0; running && line < roll.size(); ++line) {
        centreText(screen, 1, std::string(80, ' '));
        centreText(screen, 1, roll[line]);
        // Thirteen strips per line: the cell's 14th pixel row only ever
        // shows in the window's bottom row and never scrolls up.
        for (int strip = 0; running && strip <= 12; ++strip) {
            running = scrollStep(game, strip);
        }
        screen.setActivePage(1);
    }
    keyWait(platform, 1);
    screen.setActivePage(0);
    screen.fillBox(20, kWindowTop, 619, kWindowBottom, 0);
    return NextScreen::MenuBody;
}

}  // namespace gz

#include "options.h"

#include <string>

#include "effects.h"
#include "highscores.h"
#include "menu.h"

namespace gz {

namespace {

// Each setting's line: the label (16 characters, so every value starts in
// column 41) and the texts for 1 and for anything else. The shorter value
// texts carry a trailing space so that they cover the longer ones.
std::string lineText(const Game& game, int line) {
    const Settings& s = game.settings;
    switch (line) {
        case 1:
            return std::string("        SPEED : ") + (s.fast == 1 ? "FAST " : "SLOW");
        case 2:
            return std::string("    VIEW NEXT : ") + (s.hideNext == 1 ? "NO " : "YES");
        case 3:
            return std::string("       SOUNDS : ") + (s.soundsOn == 1 ? "ON " : "OFF");
        case 4:
            return std::string("SAVE SETTINGS : ") + (s.saveSettings == 1 ? "YES" : "NO ");
        default:
            return "       EXIT OPTIONS";
    }
}

double* settingOf(Game& game, int line) {
    Settings& s = game.settings;
    switch (line) {
        case 1:
            return &s.fast;
        case 2:
            return &s.hideNext;
        case 3:
            return &s.soundsOn;
        case 4:
            return &s.saveSettings;
        default:
            return nullptr;
    }
}

void toggle(double& setting) { setting = setting == 0 ? 1 : 0; }

void redraw(Game& game) {
    Screen& screen = game.screen();
    screen.setTextColour(7);
    screen.printAt(9, 33, "O P T I O N S");
    for (int k = 1; k <= 5; ++k) {
        screen.setTextColour(k == game.menuChoice ? 15 : 8);
        screen.printAt(9 + 2 * k, 25, lineText(game, k));
    }
}

}  // namespace

NextScreen optionsScreen(Game& game) {
    Platform& platform = game.platform;
    Screen& screen = game.screen();
    game.menuChoice = 1;
    blankMenuMiddle(screen);
    redraw(game);

    for (;;) {
        const std::string key = readKeyUpper(platform);
        if (moveHighlight(game, key)) {
            redraw(game);
        } else if (key == kKeyLeft || key == kKeyRight) {
            if (double* setting = settingOf(game, game.menuChoice)) {
                toggle(*setting);
                // Read after the toggle: switching sounds on is heard,
                // switching them off is not.
                click(platform, game.settings.soundsOn, 300);
                redraw(game);
            }
        } else if (key == kKeyEnter) {
            keyWait(platform, 1);
            if (double* setting = settingOf(game, game.menuChoice)) {
                toggle(*setting);
                redraw(game);
            } else {
                playEffect(platform, game.settings.soundsOn, 2);
                return NextScreen::MenuBody;
            }
        } else if (key == kKeyEscape) {
            return NextScreen::MenuBody;
        } else if (key == " ") {
            showHighScores(game);
        }
    }
}

}  // namespace gz

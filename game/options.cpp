#include "options.h"

#include <array>
#include <string>

#include "effects.h"
#include "highscores.h"
#include "menu.h"

namespace gz {

namespace {

// Each setting's line: the label (16 characters, so every value starts in
// column 41), the setting it shows, and the texts for 1 and for anything
// else. The shorter value texts carry a trailing space so that they cover
// the longer ones.
struct OptionLine {
    const char* label;
    double Settings::*setting;
    const char* whenOne;
    const char* otherwise;
};
constexpr std::array<OptionLine, 4> kLines = {{
    {"        SPEED : ", &Settings::fast, "FAST ", "SLOW"},
    {"    VIEW NEXT : ", &Settings::hideNext, "NO ", "YES"},
    {"       SOUNDS : ", &Settings::soundsOn, "ON ", "OFF"},
    {"SAVE SETTINGS : ", &Settings::saveSettings, "YES", "NO "},
}};

// Line 1..4 a setting, line 5 the exit.
std::string lineText(const Game& game, int line) {
    if (line < 1 || line > static_cast<int>(kLines.size())) {
        return "       EXIT OPTIONS";
    }
    const OptionLine& l = kLines[static_cast<std::size_t>(line - 1)];
    return std::string(l.label) + (game.settings.*l.setting == 1 ? l.whenOne : l.otherwise);
}

// The setting line 1..4 switches; nullptr for the exit line.
double* settingOf(Game& game, int line) {
    if (line < 1 || line > static_cast<int>(kLines.size())) {
        return nullptr;
    }
    return &(game.settings.*kLines[static_cast<std::size_t>(line - 1)].setting);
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

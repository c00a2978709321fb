#include "menu.h"

#include <array>
#include <string>

#include "effects.h"
#include "highscores.h"
#include "path.h"
#include "settings_file.h"
#include "text.h"

namespace gz {

namespace {

constexpr double kIdleSeconds = 10;
constexpr double kSecondsPerDay = kTicksPerDay * kTickSeconds;

struct MenuItem {
    const char* text;
    int row;
    NextScreen next;  // where Enter on the item leads
};
constexpr std::array<MenuItem, 5> kItems = {{
    {" PLAY GLOMBA-ZORB!", 12, NextScreen::NewGame},
    {"HOW TO PLAY", 14, NextScreen::HowToPlay},
    {"CHANGE SPRITES", 16, NextScreen::ChangeSprites},
    {"OPTIONS", 18, NextScreen::Options},
    {"EXIT", 20, NextScreen::ExitProgram},
}};

// The eight pieces beside the item list: the slot of each one's piece kind
// and the top-left corners of its four tiles.
struct DecorPiece {
    int slot;
    std::array<std::pair<int, int>, 4> tiles;
};
constexpr std::array<DecorPiece, 8> kDecor = {{
    {0, {{{50, 70}, {50, 87}, {50, 104}, {70, 87}}}},
    {1, {{{75, 130}, {75, 147}, {95, 130}, {95, 147}}}},
    {2, {{{35, 150}, {35, 167}, {35, 184}, {35, 201}}}},
    {3, {{{70, 205}, {70, 222}, {70, 239}, {90, 239}}}},
    {5, {{{540, 70}, {540, 87}, {560, 87}, {560, 104}}}},
    {4, {{{585, 130}, {585, 147}, {585, 164}, {565, 164}}}},
    {0, {{{520, 170}, {520, 187}, {520, 204}, {540, 187}}}},
    {6, {{{580, 205}, {580, 222}, {560, 222}, {560, 239}}}},
}};

// The longest name whose two framed copies on row 21 (columns 5 to 10 + L
// and 71 - L to 76) stay apart.
constexpr std::size_t kMenuNameLength = 30;

void drawBody(Game& game) {
    Screen& screen = game.screen();
    for (int row = 10; row <= 21; ++row) {
        screen.printAt(row, 6, std::string(68, ' '));
    }
    for (const DecorPiece& piece : kDecor) {
        for (auto [x, y] : piece.tiles) {
            screen.put(game.sprites.slots[static_cast<std::size_t>(piece.slot)], x, y);
        }
    }
    // The set name white between dark grey marks, once on each side; the
    // right-hand copy always ends in column 76. A name longer than DOS
    // allowed (a host file's) is cut so the copies never meet.
    const std::string name = game.spriteSetName.substr(0, kMenuNameLength);
    const int length = static_cast<int>(name.size());
    const std::string framed = "--=" + name + "=--";
    screen.setTextColour(8);
    screen.printAt(21, 5, framed);
    screen.setTextColour(15);
    screen.printAt(21, 8, name);
    screen.setTextColour(8);
    screen.printAt(21, 71 - length, framed);
    screen.setTextColour(15);
    screen.printAt(21, 74 - length, name);
}

void redraw(Game& game) {
    Screen& screen = game.screen();
    screen.setTextColour(7);
    centreText(screen, 9, " M A I N   M E N U");
    screen.setTextColour(15);
    centreText(screen, 23, " PRESS SPACE TO VIEW HIGH SCORES ");
    for (std::size_t i = 0; i < kItems.size(); ++i) {
        screen.setTextColour(static_cast<int>(i) + 1 == game.menuChoice ? 15 : 8);
        centreText(screen, kItems[i].row, kItems[i].text);
    }
}

// Seconds from `since` to `now` on the time-of-day clock, across midnight.
double secondsSince(double since, double now) {
    const double elapsed = now - since;
    return elapsed < 0 ? elapsed + kSecondsPerDay : elapsed;
}

// Enter on the highlighted item (menuChoice 1..5): effect 1 leads into a
// screen, effect 2 out of the program.
NextScreen choose(Game& game) {
    keyWait(game.platform, 1);
    const NextScreen next = kItems[static_cast<std::size_t>(game.menuChoice - 1)].next;
    playEffect(game.platform, game.settings.soundsOn, next == NextScreen::ExitProgram ? 2 : 1);
    return next;
}

}  // namespace

bool moveHighlight(Game& game, const std::string& key) {
    int step = 0;
    if (key == kKeyUp) {
        step = -1;
    } else if (key == kKeyDown) {
        step = 1;
    } else {
        return false;
    }
    game.menuChoice += step;
    if (game.menuChoice < 1) {
        game.menuChoice = 5;
    } else if (game.menuChoice > 5) {
        game.menuChoice = 1;
    }
    click(game.platform, game.settings.soundsOn, 100);
    return true;
}

void blankMenuMiddle(Screen& screen) {
    for (int row = 9; row <= 20; ++row) {
        screen.printAt(row, 20, std::string(40, ' '));
    }
}

NextScreen mainMenu(Game& game, bool fullEntry) {
    Platform& platform = game.platform;
    Screen& screen = game.screen();
    if (fullEntry) {
        // The menu always runs on page 0, drawn on and shown.
        screen.setActivePage(0);
        screen.setVisiblePage(0);
        screen.clear();
        drawTitleScreen(screen);
    }
    game.menuChoice = 1;
    drawBody(game);
    double idleStart = platform.timer();
    redraw(game);

    for (;;) {
        const std::string key = readKeyUpper(platform);
        if (moveHighlight(game, key)) {
            redraw(game);
        } else if (key == kKeyEnter) {
            return choose(game);
        } else if (key == " ") {
            showHighScores(game);
            idleStart = platform.timer();
        } else if (key == "C") {
            return NextScreen::Credits;
        } else if (key == kKeyEscape) {
            return NextScreen::ExitProgram;
        }
        // Moving the highlight does not count as activity: only the table
        // restarts the idle time.
        if (secondsSince(idleStart, platform.timer()) > kIdleSeconds) {
            return NextScreen::Credits;
        }
    }
}

namespace {

void reportUnsaved(Game& game, const WriteOutcome& saved) {
    if (!saved) {
        // The program ends all the same, but not as if it had saved.
        game.platform.reportFailure(std::string(kSettingsFileName) + " not saved in " +
                                    game.platform.files().directoryPath() + " (" + saved.reason() +
                                    "): this run's settings are lost");
    }
}

}  // namespace

void leaveProgram(Game& game) {
    // With the save setting off the end writes nothing, except to take back
    // settings a host had kept ahead of it.
    reportUnsaved(game, game.settings.saveSettings == 1 ? saveAtExit(game) : keepWhatLeavingLeaves(game));
}

void keepForAnEndUnasked(Game& game) { reportUnsaved(game, keepWhatLeavingLeaves(game)); }

}  // namespace gz

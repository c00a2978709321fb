#include "game_screen.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "effects.h"
#include "path.h"
#include "text.h"

namespace gz {

namespace {

constexpr int kPanelColumn = 43;
constexpr int kValueColumn = 50;
// The longest set name that, centred on column 69, stays within columns 61
// to 75.
constexpr std::size_t kGameScreenNameLength = 14;

// Slot of the sprite table for a tile code, or -1 for a code that draws
// nothing.
int slotOf(int tileCode) {
    switch (tileCode) {
        case 1: return 0;
        case 2: return 2;  // the I shape's character sits in slot 2 ...
        case 3: return 1;  // ... and the O shape's in slot 1
        case 4: return 3;
        case 5: return 4;
        case 6: return 5;
        case 7: return 6;
        case TileCode::HiddenNextTile: return 7;
        case TileCode::RowFlashTile: return 8;
        case TileCode::EmptyTile: return 9;
        default: return -1;
    }
}

std::string panelLine(char left, char fill, char right) {
    return std::string(1, ' ') + left + std::string(15, fill) + right + std::string(15, ' ');
}

}  // namespace

void drawTile(Game& game, int tileCode, int x, int y) {
    const int slot = slotOf(tileCode);
    if (slot < 0) {
        return;
    }
    game.screen().put(game.sprites.slots[static_cast<std::size_t>(slot)], x, y, PutMode::Replace);
}

void redrawPlayfield(Game& game) {
    for (int r = 0; r <= kHighestRow; ++r) {
        for (int c = 0; c <= kHighestColumn; ++c) {
            const int value = game.playfield.cellAt(c, r);
            const auto [x, y] = cellPixel(c, r);
            drawTile(game, value == 0 ? TileCode::EmptyTile : value, x, y);
            keyWait(game.platform, 1);
        }
    }
}

void printPanelValue(Game& game, int row, double value) {
    Screen& screen = game.screen();
    screen.setTextColour(15);
    screen.printAt(row, kValueColumn, hashField(value, 9));
}

void printPanelValues(Game& game) {
    printPanelValue(game, kScoreRow, game.state.score);
    printPanelValue(game, kLevelRow, game.state.level);
    printPanelValue(game, kLinesRow, game.state.lines);
}

void drawGameScreen(Game& game) {
    Screen& screen = game.screen();
    screen.fillBox(0, 0, 639, 449, 7);
    drawPath(screen, kScreenEdgeFrame);

    for (int row = 4; row <= 6; ++row) {
        screen.printAt(row, 47, std::string(25, ' '));
    }
    drawPath(screen, "BM360,45");
    drawTitleLogo(screen);
    // No colour of its own: the word takes the one the previous screen left.
    screen.printAt(5, 53, "Z   O   R   B");

    const std::string top = panelLine('\xda', '\xc4', '\xbf');
    const std::string side = panelLine('\xb3', ' ', '\xb3');
    const std::string bottom = panelLine('\xc0', '\xc4', '\xd9');
    const std::string blank(33, ' ');
    screen.setTextColour(4);
    for (int row = 8; row <= 18; ++row) {
        const int inBox = (row - 8) % 4;
        const std::string& line = inBox == 0 ? top : inBox == 1 ? side : inBox == 2 ? bottom : blank;
        screen.printAt(row, kPanelColumn, line);
    }

    screen.box(109, 19, 310, 326, 8);
    screen.box(107, 17, 312, 328, 15);
    screen.box(105, 15, 314, 330, 8);

    screen.setTextColour(15);
    screen.printAt(9, 68, "NEXT");
    screen.printAt(8, 45, "SCORE");
    screen.printAt(12, 45, "LEVEL");
    screen.printAt(16, 45, "LINES");

    printPanelValues(game);

    // A name from the host's disk can be longer than a DOS name; cut, it
    // stays in the black columns 61 to 75 beside the LINES box.
    const std::string name = game.spriteSetName.substr(0, kGameScreenNameLength);
    const double half = static_cast<double>(name.size()) / 2.0;
    screen.printAt(16, static_cast<int>(roundHalfEven(69.0 - half)), name);
}

}  // namespace gz

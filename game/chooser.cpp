/*
 * Lets the player pick a sprite file from a scrolling list and loads it. changeSprites works on a
 * copy of the menu on page 1, where chooseSpriteFile draws the box and moves a ChooserList with
 * the keys, redrawing the list after each arrow. An empty result means Escape and leaves the set
 * alone; any other goes to switchSpriteSet once page 0 is active and shown again.
 */
#include "chooser.h"

#include <algorithm>

#include "effects.h"
#include "platform/cp437.h"
#include "sprite_loading.h"
#include "text.h"

namespace gz {

namespace {

constexpr int kListRows = 11;
constexpr int kListWidth = 13;
constexpr int kListTopRow = 10;
constexpr int kListColumn = 35;

// Entry 0 is always "Default", so the list is never empty and `selected` is a valid index. The key
// loop keeps `selected` within the 11 rows that start at `firstShown`.
struct ChooserList {
    std::vector<std::string> entries;
    int selected = 0;
    int firstShown = 0;
    int last() const { return static_cast<int>(entries.size()) - 1; }
};

void drawList(Screen& screen, const ChooserList& list) {
    for (int k = 0; k < kListRows; ++k) {
        const int entry = list.firstShown + k;
        // Starting from 13 blanks wipes a longer name drawn here before, and clears the rows past
        // the end of the list.
        std::string text(kListWidth, ' ');
        if (entry <= list.last()) {
            // File names are UTF-8; the list shows them in the screen's own
            // characters.
            const std::string name = cp437FromUtf8(list.entries[entry]);
            std::copy_n(name.begin(), std::min<std::size_t>(name.size(), kListWidth), text.begin());
            screen.setTextColour(entry == list.selected ? 15 : 8);
        }
        screen.printAt(kListTopRow + k, kListColumn, text);
    }
}

void drawBox(Screen& screen) {
    screen.fillBox(242, 90, 393, 293, 0);
    screen.box(242, 90, 393, 293, 8);
    screen.box(245, 93, 390, 290, 7);
    screen.line(245, 117, 390, 117, 7);
    screen.box(248, 96, 387, 114, 8);
    screen.setTextColour(15);
    centreText(screen, 8, "Sprite Files");
}

}  // namespace

std::vector<std::string> spriteFileEntries(Files& files) {
    std::vector<std::string> entries{"Default"};
    if (auto names = files.list("*.gzb")) {
        for (std::string& name : *names) {
            // An empty entry would be taken for Escape by changeSprites.
            if (!name.empty()) {
                entries.push_back(std::move(name));
            }
        }
    }
    return entries;
}

std::string chooseSpriteFile(Game& game) {
    Screen& screen = game.screen();
    ChooserList list{spriteFileEntries(game.platform.files())};
    drawBox(screen);
    drawList(screen, list);

    std::string result;
    for (;;) {
        const std::string key = readKeyUpper(game.platform);
        if (key == kKeyUp) {
            list.selected = std::max(0, list.selected - 1);
            if (list.selected < list.firstShown) {
                --list.firstShown;
            }
            drawList(screen, list);
        } else if (key == kKeyDown) {
            list.selected = std::min(list.last(), list.selected + 1);
            // The selection moves one entry at a time, so one step of scrolling is enough: going
            // from entry 10 to 11 with firstShown 0 makes it 1.
            if (list.selected > list.firstShown + kListRows - 1) {
                ++list.firstShown;
            }
            drawList(screen, list);
        } else if (key == kKeyEnter || key == " ") {
            result = list.entries[list.selected];
            break;
        } else if (key == kKeyEscape) {
            break;
        }
    }

    // changeSprites copies this page back to page 0, so a box left here would end up on the menu.
    for (int row = 7; row <= 21; ++row) {
        centreText(screen, row, std::string(30, ' '));
    }
    return result;
}

NextScreen changeSprites(Game& game) {
    Screen& screen = game.screen();
    screen.setActivePage(1);
    screen.copyPage(0, 1);
    centreText(screen, 23, " PRESS ENTER OR SPACE TO SELECT A SPRITE FILE ");
    screen.setVisiblePage(1);

    std::string name = chooseSpriteFile(game);

    screen.copyPage(1, 0);
    screen.setActivePage(0);
    screen.setVisiblePage(0);
    if (name.empty()) {
        return NextScreen::MenuBody;
    }
    // This must follow the Escape test, because the standard set is also passed on as an empty
    // name.
    if (name == "Default") {
        name.clear();
    }
    // Loading leaves page 0 drawn on and shown, as the menu expects.
    switchSpriteSet(game, name);
    return NextScreen::MenuFull;
}

}  // namespace gz

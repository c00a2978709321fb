#include "highscores.h"

#include <string>

#include "dialogs.h"
#include "effects.h"
#include "path.h"
#include "settings_file.h"
#include "text.h"

namespace gz {

namespace {

void printEntry(Screen& screen, int row, int rank, const HighScoreRecord& entry) {
    // Ranks 2..5 carry a leading space from column 10, so every digit stands
    // in column 11.
    if (rank == 1) {
        screen.printAt(row, 11, "1");
    } else {
        screen.printAt(row, 10, " " + std::to_string(rank));
    }
    screen.printAt(row, 17, entry.name.substr(0, kHighScoreNameLength));
    screen.printAt(row, 40, hashField(entry.lines, 5));
    screen.printAt(row, 50, hashField(entry.score, 8));
    // Names on the host's disk can be longer than a DOS name; the rest of
    // the line holds 17 characters, and more would wrap onto the frame.
    screen.printAt(row, 64, entry.spriteSet.substr(0, 17));
}

void drawEntryLine(Screen& screen, const std::string& placeText, const std::string& nameEntry) {
    screen.setTextColour(7);
    centreText(screen, 13, placeText + "  " + nameEntry + std::string(kHighScoreNameLength - nameEntry.size(), '_'));
}

// The name typed until Enter or Escape, or until the window is closed
// (then `closed`). Keys typed before the close still count.
std::string typeName(Game& game, const std::string& placeText, bool& closed) {
    Platform& platform = game.platform;
    const QuitRequestsDeferred closeEndsTheEntry(platform, true);
    const TypingScope typing(platform);
    std::string nameEntry;
    for (;;) {
        const std::string key = platform.inkey();
        if (key.empty()) {
            // The look for a close may bring in keys typed just before it:
            // the entry ends once those are taken too.
            if (closed) {
                return nameEntry;
            }
            closed = platform.takeQuitRequest();
            continue;
        }
        if (key.size() != 1) {
            // Nothing waiting, or an extended key: neither takes part.
            continue;
        }
        const auto code = static_cast<unsigned char>(key[0]);
        if (code == 13 || code == 27) {
            return nameEntry;
        }
        if (code >= 32 && code <= 127) {
            if (nameEntry.size() < kHighScoreNameLength) {
                nameEntry += key;
            }
            // The click comes even when the name is full, as a sign the key
            // was heard.
            click(platform, game.settings.soundsOn, 100);
            drawEntryLine(game.screen(), placeText, nameEntry);
        } else if (code == 8) {
            if (!nameEntry.empty()) {
                nameEntry.pop_back();
            }
            drawEntryLine(game.screen(), placeText, nameEntry);
        }
    }
}

}  // namespace

void showHighScores(Game& game) {
    Platform& platform = game.platform;
    Screen& screen = game.screen();
    screen.setActivePage(1);
    drawTitleScreen(screen);
    screen.setTextColour(7);
    screen.printAt(8, 9, "Rank    Name                   Lines      Score        Sprite Set");
    for (int i = 1; i <= 5; ++i) {
        screen.setTextColour(i == 1 ? 14 : 7);
        printEntry(screen, i == 1 ? 10 : 2 * i + 9, i, game.highScores.entries[static_cast<std::size_t>(i - 1)]);
    }
    screen.setTextColour(15);
    centreText(screen, 23, " PRESS ANY KEY TO EXIT HIGH SCORES ");
    for (int f = 100; f <= 1000; f += 20) {
        click(platform, game.settings.soundsOn, f);
    }
    screen.setVisiblePage(1);
    keyWait(platform, 1);
    keyWait(platform, 2);
    playEffect(platform, game.settings.soundsOn, 2);
    screen.setActivePage(0);
    screen.setVisiblePage(0);
}

int highScorePlace(const HighScoreTable& table, double score) {
    int place = 0;
    for (int i = 5; i >= 1; --i) {
        if (table.entries[static_cast<std::size_t>(i - 1)].score <= score) {
            place = i;
        }
    }
    return place;
}

void enterHighScore(Game& game) {
    const int place = highScorePlace(game.highScores, game.state.score);
    if (place == 0) {
        return;
    }
    Screen& screen = game.screen();
    screen.copyPage(0, 1);
    screen.setTextColour(12);
    drawCentredBox(screen, 8, 7, 30);
    screen.setTextColour(15);
    centreText(screen, 9, "YOU GOT A HIGH SCORE!");
    centreText(screen, 11, "PLEASE ENTER YOUR NAME:");
    centreText(screen, 15, "(PRESS ENTER WHEN DONE)");
    const std::string placeText = std::to_string(place);
    drawEntryLine(screen, placeText, "");

    bool closed = false;
    const std::string nameEntry = typeName(game, placeText, closed);
    screen.copyPage(1, 0);
    if (nameEntry.empty()) {
        if (closed) {
            throw ProgramEnd();
        }
        showHighScores(game);
        return;
    }
    auto& entries = game.highScores.entries;
    for (int i = 5; i > place; --i) {
        entries[static_cast<std::size_t>(i - 1)] = entries[static_cast<std::size_t>(i - 2)];
    }
    HighScoreRecord& entry = entries[static_cast<std::size_t>(place - 1)];
    entry.score = game.state.score;
    entry.name = nameEntry;
    entry.lines = game.state.lines;
    entry.spriteSet = game.spriteSetName;
    // A file that cannot be written leaves the table in memory only; the
    // game goes on, as it would after a full disk.
    saveHighScores(game);
    if (closed) {
        // The player is leaving: the score is kept, the table not shown.
        throw ProgramEnd();
    }
    showHighScores(game);
}

}  // namespace gz

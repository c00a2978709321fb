// What a recorded game starts from and how it ended, as the game keeps
// them in a replay (see platform/replay/replay.h and docs/replays.md):
// the settings, the high-score table and GZORB.DAT as last seen, the
// sprite set (its name, and its images unless they are the standard
// set's), the speed test's count, the counters a game carries over from
// the one before, and the screen's text colour, cursor, pen and pages.
#pragma once

#include <cstdint>

#include "game.h"
#include "platform/replay/replay.h"

namespace gz {

// How this program plays. A replay plays back only on a program of the
// same revision: a change that alters how a game plays (its pieces,
// falls, score, tones or pictures) raises it and records the corpus in
// tests/data/replays again.
constexpr std::uint32_t kPlayRevision = 1;

struct ScreenAtStart {
    int activePage = 0;
    int visiblePage = 0;
    int textColour = 7;
    int row = 1;
    int column = 1;
    Pen pen;
};

// The state of a Game (and its screen) a recorded game starts from.
struct GameStart {
    Settings settings;
    SettingsRecord settingsRecord;
    HighScoreTable highScores;
    SettingsFileSeen settingsFileSeen;
    std::string spriteSetName;
    SpriteLoadStatus spriteLoadStatus = SpriteLoadStatus::StandardSetLoaded;
    SpriteImageTable sprites;
    double stepsPerSecond = 0;
    double speedBase = 0;
    GameState state;
    ScreenAtStart screen;
};

GameStart gameStartOf(Game& game);
Bytes encodeGameStart(const GameStart& start);
// Throws ReplayError when the record is not one this program wrote.
GameStart decodeGameStart(const Bytes& record);
// Puts the game and its screen where the recorded game started.
void restoreGameStart(Game& game, const GameStart& start);

// Where a game went when it ended.
enum class GameEnd : std::uint8_t {
    Menu = 0,          // back to the main menu
    AnotherGame = 1,   // a restart, or "Y" to play again
    LeftProgram = 2,   // the player left the program from the game
    ProgramEnded = 3,  // the window was closed, or the system ended the program
};

struct GameEndRecord {
    GameEnd how = GameEnd::Menu;
    double score = 0;
    double lines = 0;
    double level = 1;
    bool operator==(const GameEndRecord&) const = default;
};

GameEnd gameEndOf(NextScreen next);
Bytes encodeGameEnd(const GameEndRecord& end);
GameEndRecord decodeGameEnd(const Bytes& record);
// "score 4560, lines 12, level 2".
std::string endLine(const GameEndRecord& end);

}  // namespace gz

// All program-wide state of the game, created once in main and passed by
// reference to every screen.
#pragma once

#include <string>

#include "platform/platform.h"
#include "playfield.h"
#include "settings.h"
#include "sprites.h"

namespace gz {

struct Game {
    explicit Game(Platform& p) : platform(p) {}

    Platform& platform;
    Screen& screen() { return platform.screen(); }

    Settings settings;
    SettingsRecord settingsRecord;
    HighScoreTable highScores;
    SettingsFileSeen settingsFileSeen;
    SettingsKeptAhead keptAhead;

    Playfield playfield;
    FallingPiece piece;
    GameState state;

    SpriteImageTable sprites;
    SpriteLoadStatus spriteLoadStatus = SpriteLoadStatus::NotASpriteFile;
    std::string spriteSetName = "Default";

    double stepsPerSecond = 0;
    double speedBase = 0;
    bool calibrating = false;
    int menuChoice = 1;
};

// Where control goes when a screen is done: screens hand on instead of
// returning to a caller, and main runs the loop that dispatches.
enum class NextScreen {
    MenuFull,  // clear, title picture, then the menu body
    MenuBody,  // redraw only the middle of the screen
    Options,
    HowToPlay,
    Credits,
    ChangeSprites,
    NewGame,
    RestartGame,
    ExitProgram,
};

}  // namespace gz

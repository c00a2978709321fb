// The whole game program on a given platform, as main runs it and as the
// end-to-end tests drive it on the headless backend.
#pragma once

#include <string>

#include "game.h"

namespace gz {

// Hands control from screen to screen until `next` is ExitProgram: menu
// (full or body entry), options, how to play, credits, change sprites and
// games, one game at a time, each on record when the platform records
// (see replays.h). Returns when the player leaves; GZORB.DAT is not
// written here.
void runScreens(Game& game, NextScreen next);

// Runs gzorb from start-up to its end on a fresh Game. `commandLine` is the
// text after the program's name and options (the sprite file to load).
// The player's exit, and the host closing the window (ProgramEnd), both
// leave through leaveProgram, so GZORB.DAT is written when saveSettings is
// 1; Escape during sprite loading ends without writing anything. On a
// platform that plays a replay (--replay), plays it instead (runReplay).
void runGzorb(Platform& platform, const std::string& commandLine);

}  // namespace gz

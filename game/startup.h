// The program's start: title, chance, settings, the speed test that
// calibrates every game delay, and the first sprite set.
#pragma once

#include <functional>
#include <string>

#include "game.h"

namespace gz {

// The sprite file name the command line asks for: the whole text after the
// program name, leading spaces skipped and a to z upper-cased (trailing
// spaces stay), except in a folder part ("../sets/"), which is kept as
// typed. Empty when nothing was given.
std::string spriteFileArgument(const std::string& commandLine);

// Runs `step` over and over and counts the passes until the clock reads
// more than one second after its first reading, or less than it (the clock
// went past midnight, where it restarts at 0). Prints nothing.
double countStepsInOneSecond(Platform& platform, const std::function<void()>& step);

// Runs once, at program start, on a fresh Game: shows the title (the bare
// title first, then the finished title screen in one step), seeds the
// random generator from the clock, reads GZORB.DAT, measures
// stepsPerSecond with gameStep in calibration mode (shown on row 12 as
// "TESTING SYSTEM SPEED..." then "DONE."), sets speedBase to it, and loads
// the sprite file the command line names, falling back to the standard set
// with a note when it cannot be loaded. Returns NextScreen::MenuBody: the
// menu is drawn over the title screen.
NextScreen startUp(Game& game, const std::string& commandLine);

}  // namespace gz

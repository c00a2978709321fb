// The options screen: speed, next-piece view, sounds and the save setting.
#pragma once

#include "game.h"

namespace gz {

// Draws a box over the middle of the menu screen on page 0 and lets the
// player switch the four settings in memory (nothing is written here).
// Returns NextScreen::MenuBody when left with Esc or EXIT OPTIONS.
NextScreen optionsScreen(Game& game);

}  // namespace gz

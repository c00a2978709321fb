// The two information screens of the main menu: the keys of the game, and
// the credits roll scrolling through a window in the middle of the screen.
#pragma once

#include <string>
#include <vector>

#include "game.h"

namespace gz {

// Lists the game's keys in a box over the menu on page 0 and waits for a
// key typed after it appeared (any key, Esc and arrows included), then
// plays effect 2. Returns NextScreen::MenuBody.
NextScreen howToPlay(Game& game);

// The built-in credit lines, without the end marker.
const std::vector<std::string>& creditLines();

// Scrolls the credit lines, then 12 empty ones, up through the window
// (150, 84)-(449, 300) of page 0, one pixel row per clock tick at most,
// typesetting each line on page 1. A key stops the roll (and is used up).
// Clears (20, 84)-(619, 300) and returns NextScreen::MenuBody with page 0
// drawn on and shown.
NextScreen creditsRoll(Game& game);

}  // namespace gz

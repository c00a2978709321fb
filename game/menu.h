// The main menu, the hub every screen returns to.
#pragma once

#include <string>

#include "game.h"

namespace gz {

// Runs the menu on page 0 until the player picks something and returns the
// screen that comes next: NewGame, HowToPlay, ChangeSprites or Options
// (after sound effect 1), Credits (C key or more than ten idle seconds), or
// ExitProgram (EXIT after effect 2, or Esc). Space shows the high-score
// table and stays in the menu.
// The full entry clears the page and draws the title picture first (in the
// text colour the previous screen left); the body entry only redraws the
// middle of the screen. Either way the highlight starts on the first item.
NextScreen mainMenu(Game& game, bool fullEntry);

// Up and down arrows move the highlight (menuChoice 1..5, wrapping) with a
// 100 Hz click; true when `key` was one of them, so the caller redraws.
bool moveHighlight(Game& game, const std::string& key);

// Blanks the middle of the menu screen (rows 9 to 20, columns 20 to 59),
// where the options and the how-to-play box are drawn.
void blankMenuMiddle(Screen& screen);

// Leaving the program: writes GZORB.DAT with saveAtExit when saveSettings
// is 1, else touches nothing (but takes back settings kept ahead, see
// keepWhatLeavingLeaves). A failed write leaves the previous file whole and
// is told on the error stream; the program ends all the same.
void leaveProgram(Game& game);
// The program's saver before an end unasked (Platform::setSaverBeforeEnd):
// keepWhatLeavingLeaves, a failure told as leaveProgram tells it.
void keepForAnEndUnasked(Game& game);

}  // namespace gz

// The three small screens that interrupt or end a game, and the box frame
// they and the high-score entry are drawn in. Each screen expects page 0
// drawn on and shown, and leaves it so.
#pragma once

#include <string>

#include "game.h"

namespace gz {

// Draws a single-line box frame centred on the screen in the current text
// colour: the top line on `topRow`, `sideLines` rows of sides below it, then
// the bottom line, each `innerWidth` + 2 columns wide. The game's boxes over
// the frozen game screen (questions, game over, high-score entry) share it.
void drawCentredBox(Screen& screen, int topRow, int sideLines, std::size_t innerWidth);

// Asks "SURE YOU WANT TO <action>?[Y/N]" in a box drawn on a copy of page 0
// on page 1. True only for "Y" (either case); "N" and Esc give false. Page 0
// is never drawn on, so it shows again unchanged.
bool confirmAction(Game& game, const std::string& action);

enum class AfterGameOver { PlayAgain, Menu, LeaveProgram };

// Shows a game-over box over the frozen game screen on page 0, lets a
// qualifying score enter the high-score table, and asks "PLAY AGAIN?[Y/N]":
// PlayAgain for "Y", Menu for "N" or Esc. A window closed while the box
// shows, before the entry, still lets the score be entered and then leaves
// without the question (LeaveProgram); a close during the entry or the
// question ends the program at once (ProgramEnd).
AfterGameOver gameOver(Game& game);

// Blanks the screen (on page 1) until a key is pressed; that key is
// swallowed, and keys typed before the screen showed do not end it. A
// closed window (a quit request, taken here) ends it too: then it returns
// true.
bool eyeRest(Game& game);

}  // namespace gz

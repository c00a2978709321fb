// A game: its start, the loop pass that reads keys and lets gravity act,
// and the loop that runs passes until the game ends.
#pragma once

#include "game.h"

namespace gz {

// LeaveProgram: the window was closed and the player confirmed the exit
// question; the program leaves as its own exit does.
enum class StepOutcome { Continue, GameOver, Restart, ExitToMenu, LeaveProgram };

// Resets the counters and the playfield, composes the game screen on page 1,
// shows it on page 0 in one step and spawns the first piece. The held-arrow
// repeat counters keep counting from where they were.
void startGame(Game& game);

// One pass of the game loop. Reads a key and the keyboard controller's port,
// moves the piece for a held arrow whose repeat wait has passed, carries out
// at most one typed command, advances the counters and lets the piece fall
// when its wait has passed. GameOver: a piece landed with all its cells in
// row 0 or above (not locked). Restart / ExitToMenu: the player confirmed Q
// or Esc (the high-score entry has already run). A window closed during the
// pass, a pause or an eye rest asks the exit question as Esc does, and
// LeaveProgram follows its "Y" (after the high-score entry); while the
// question shows, a close ends the program at once (ProgramEnd). A window
// hidden or minimised (Platform::hidden) pauses the game as "P" does; the
// pause still ends only with "P" or Esc. In calibration mode
// (game.calibrating) it does the same reads and comparisons but discards
// what it read and touches neither piece nor screen.
StepOutcome gameStep(Game& game);

// The "P" pause: blanks the well, blinks "PAUSED" every speedBase polls
// until "P" or Esc, then puts the well back. The ending key does nothing
// else. A closed window ends the pause too; then it returns true.
bool pauseGame(Game& game);

// Plays one game from a new start to its end, the game-over box, the
// high-score entry and the question after it included. Returns
// NextScreen::RestartGame when another game follows (Q, or "Y" to play
// again), MenuFull, or ExitProgram when the window was closed and the game
// left for it. Quit requests are deferred while a game runs, so a close is
// taken between two passes.
NextScreen playOneGame(Game& game);

// Runs games from a new start until the player leaves: restarts loop
// inside. Returns what playOneGame returns other than RestartGame.
NextScreen playGame(Game& game);

}  // namespace gz

// The high-score table screen and the entry of a new high score.
#pragma once

#include "game.h"

namespace gz {

// Shows the table on page 1 over the title picture, with a rising sweep
// (sounds on) before it appears, waits for one key (keys typed ahead are
// dropped), plays effect 2 and returns with page 0 drawn on and shown. Page
// 0 is never touched, so the caller's screen is back exactly as it was.
// Called from the main menu, the options screen and enterHighScore.
void showHighScores(Game& game);

// The place 1..5 that `score` takes in the table, or 0 when it does not
// enter it. A score equal to an entry's is placed above that entry.
int highScorePlace(const HighScoreTable& table, double score);

// Run once after every game, whatever ended it, with page 0 drawn on and
// shown. When game.state.score enters the table, asks for a name in a box
// on page 0 (Enter or Escape ends the entry), restores page 0, inserts the
// entry (score, name, game.state.lines, game.spriteSetName), writes
// GZORB.DAT with saveHighScores and shows the table. An empty name stores
// nothing but the table is shown all the same. A score that does not
// qualify shows nothing. Returns with page 0 as it was at the call.
// A window closed while the name is typed ends the entry as Enter does,
// keeping the name typed so far: the entry is stored and written, and
// instead of the table ProgramEnd follows, so the program leaves as its own
// exit does.
void enterHighScore(Game& game);

}  // namespace gz

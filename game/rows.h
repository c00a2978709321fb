// Fixing a landed piece into the well, clearing full rows, scoring and
// levels.
#pragma once

#include "game.h"

namespace gz {

// Called when a MoveDown reported Landed with a cell in row 1 or below:
// beeps, adds the lock's 2 points, writes the piece into the playfield
// (hidden rows too), clears full rows and spawns the next piece.
void lockPiece(Game& game);

// Finds every full row from 17 up to -3, clears each as it is found
// (clearRow), then moves the rows above down over the cleared ones, empties
// the vacated top rows and redraws the playfield. Keys typed meanwhile are
// discarded.
void clearFullRows(Game& game);

// Empties full row `y` with its flash and tones, counts the line, raises
// the level and fall speed at each tenth line, scores the row and reprints
// the panels.
void clearRow(Game& game, int y);

}  // namespace gz

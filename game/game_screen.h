// The game screen around the well and the two drawing primitives every play
// graphic rests on. All of it draws on the current drawing page; the caller
// chooses the pages.
#pragma once

#include "game.h"

namespace gz {

// Places the 20x17 image of the sprite slot mapped from `tileCode` with its
// top-left corner at pixel (x, y), replacing the pixels under it. Codes 1..7
// are the piece kinds (2 and 3 map crosswise to slots 2 and 1), 8 the
// hidden-next cover, 9 the row flash, 66 the empty cell; any other code
// draws nothing.
void drawTile(Game& game, int tileCode, int x, int y);

// Paints every visible cell (rows 0..17, columns 0..9) from the playfield,
// empty cells as EmptyTile, discarding typed-ahead keys after each tile so
// keys pressed during a redraw never reach the game.
void redrawPlayfield(Game& game);

// Draws the static game screen: grey background and raised frame, the logo
// on its black band, the SCORE, LEVEL and LINES panels with their values,
// the NEXT label, the well border and the sprite set's name. The spaced
// title word takes whatever text colour is current; the text colour is 15
// afterwards.
void drawGameScreen(Game& game);

// Text rows of the three panel values.
constexpr int kScoreRow = 9;
constexpr int kLevelRow = 13;
constexpr int kLinesRow = 17;

// Prints `value` right-aligned in nine columns from column 50 of `row`, in
// colour 15 (the panels' value form).
void printPanelValue(Game& game, int row, double value);
// Prints score, level and lines from game.state into their panels, in
// that order.
void printPanelValues(Game& game);

}  // namespace gz

// Moving, turning, drawing and bringing in the falling piece.
#pragma once

#include "game.h"

namespace gz {

enum class MoveCommand { RotateBack = -1, PlaceOnly = 0, RotateForward = 1, MoveDown = 2, MoveLeft = 3, MoveRight = 4 };

enum class MoveResult {
    Done = 0,         // moved, PlaceOnly, or a refused rotation
    Landed = 2,       // a MoveDown was refused
    SideBlocked = 3,  // a MoveLeft or MoveRight was refused
};

// Applies `command` to game.piece: erases the old cells on screen, computes
// the new ones, undoes the change when a new cell is not free and draws the
// piece at its (new or restored) cells. PlaceOnly only computes the cells.
MoveResult movePiece(Game& game, MoveCommand command);

// Draws (or erases with EmptyTile) the piece's cells in rows 0 and below.
void drawPiece(Game& game);
void erasePiece(Game& game);

// A piece kind 1..7 from one draw of the random generator: how startGame
// and spawnPiece pick the next piece.
int randomKind(Game& game);

// Makes nextKind the falling piece at rotation 1, anchor (4, -2), picks a
// new nextKind, refreshes the next-piece box and draws the piece. The new
// piece is not checked against the playfield.
void spawnPiece(Game& game);

// True when every cell of the piece lies in row 0 or above: a piece landing
// so ends the game.
bool pieceAtTop(const FallingPiece& piece);

}  // namespace gz

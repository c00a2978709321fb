/*
 * Moves, turns, draws and brings in the falling piece held in game.piece. Its stored cells are
 * what the screen last showed, so a change first erases by them, then works out new cells from
 * kind, rotation and anchor, and draws again. The playfield is asked which cells are free but is
 * not written here.
 */
#include "pieces.h"

#include "game_screen.h"

namespace gz {

namespace {

// Rotation state after adding `delta`, wrapping 0 to 4 and 5 to 1.
int turned(int rotation, int delta) {
    // From a rotation of 1..4 and a delta of -1 or 1 the sum is 0..5, so two tests are enough; a
    // larger step would not wrap.
    int r = rotation + delta;
    if (r == 0) {
        r = 4;
    } else if (r == 5) {
        r = 1;
    }
    return r;
}

void drawCells(Game& game, int tileCode) {
    const FallingPiece& piece = game.piece;
    for (int i = 1; i <= 4; ++i) {
        // Cells in the hidden rows above row 0 stay part of the piece but get no tile.
        if (piece.cellY[i] >= 0) {
            const auto [x, y] = cellPixel(piece.cellX[i], piece.cellY[i]);
            drawTile(game, tileCode, x, y);
        }
    }
}

}  // namespace

// A draw of 0.5 gives 3.5, cut to 3, so kind 4.
int randomKind(Game& game) { return static_cast<int>(game.platform.rnd() * kPieceKinds) + 1; }

void drawPiece(Game& game) { drawCells(game, game.piece.kind); }

void erasePiece(Game& game) { drawCells(game, TileCode::EmptyTile); }

bool pieceAtTop(const FallingPiece& piece) {
    for (int i = 1; i <= 4; ++i) {
        if (piece.cellY[i] > 0) {
            return false;
        }
    }
    return true;
}

MoveResult movePiece(Game& game, MoveCommand command) {
    FallingPiece& piece = game.piece;
    const FallingPiece saved = piece;
    const bool rotation = command == MoveCommand::RotateBack || command == MoveCommand::RotateForward;

    switch (command) {
        case MoveCommand::RotateBack: piece.rotation = turned(piece.rotation, -1); break;
        case MoveCommand::RotateForward: piece.rotation = turned(piece.rotation, 1); break;
        case MoveCommand::MoveDown: ++piece.anchorY; break;
        case MoveCommand::MoveLeft: --piece.anchorX; break;
        case MoveCommand::MoveRight: ++piece.anchorX; break;
        case MoveCommand::PlaceOnly: break;
    }

    // Has to run while the piece still holds its old cells; once the loop below overwrites them,
    // the old tiles could no longer be found.
    erasePiece(game);
    const PieceCells cells = shapeCells(piece.kind, piece.rotation, piece.anchorX, piece.anchorY);
    for (int i = 1; i <= 4; ++i) {
        piece.cellX[i] = cells[i - 1].x;
        piece.cellY[i] = cells[i - 1].y;
    }
    // The cells are stored by now, but neither tested nor drawn: spawnPiece draws them itself.
    if (command == MoveCommand::PlaceOnly) {
        return MoveResult::Done;
    }

    bool refused = false;
    for (const Cell& c : cells) {
        // Every reachable state keeps the unchecked bound of each move inside
        // the well, so one test of the whole bounds serves all three checks.
        if (!game.playfield.isFree(c.x, c.y)) {
            refused = true;
        }
    }

    MoveResult result = MoveResult::Done;
    if (refused) {
        // A refused turn keeps the old rotation; every refusal restores the
        // old anchor and cells.
        piece = saved;
        if (command == MoveCommand::MoveDown) {
            result = MoveResult::Landed;
        } else if (!rotation) {
            result = MoveResult::SideBlocked;
        }
    }
    drawPiece(game);
    return result;
}

void spawnPiece(Game& game) {
    FallingPiece& piece = game.piece;
    piece.rotation = 1;
    // Take the announced kind before the next line replaces it.
    piece.kind = game.state.nextKind;
    game.state.nextKind = randomKind(game);

    for (int r = 0; r <= 3; ++r) {
        for (int c = 0; c <= 1; ++c) {
            const int code = game.settings.hideNext == 1 ? TileCode::HiddenNextTile : TileCode::EmptyTile;
            const auto [x, y] = previewPixel(c, r);
            drawTile(game, code, x, y);
        }
    }
    if (game.settings.hideNext != 1) {
        for (const Cell& c : previewCells(game.state.nextKind)) {
            const auto [x, y] = previewPixel(c.x, c.y);
            drawTile(game, game.state.nextKind, x, y);
        }
    }

    piece.anchorY = -2;
    // The cells still describe the piece that landed. Moving them to hidden row -1 keeps the erase
    // in movePiece from blanking its tiles.
    for (int i = 1; i <= 4; ++i) {
        piece.cellX[i] = 0;
        piece.cellY[i] = -1;
    }
    piece.anchorX = 4;
    movePiece(game, MoveCommand::PlaceOnly);
    drawPiece(game);
}

}  // namespace gz

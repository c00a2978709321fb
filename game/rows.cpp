/*
 * Settles a landed piece: its cells go into the playfield, full rows are emptied and scored one by
 * one, the rows above drop, and the next piece spawns. lockPiece drives this through
 * clearFullRows, which calls clearRow for each full row and moves cells only after the whole scan.
 * The row multiplier and the list of full rows in GameState carry results between these steps.
 */
#include "rows.h"

#include "effects.h"
#include "game_screen.h"
#include "pieces.h"

namespace gz {

namespace {

constexpr int kColumns = kHighestColumn + 1;

bool rowIsFull(const Playfield& playfield, int y) {
    int count = 0;
    for (int x = 0; x <= kHighestColumn; ++x) {
        if (playfield.cellAt(x, y) != 0) {
            ++count;
        }
    }
    // With ten columns, a single gap leaves the count at 9 and the row is not full.
    return count > kColumns - 1;
}

void drawRow(Game& game, int y, int tileCode) {
    for (int x = 0; x <= kHighestColumn; ++x) {
        const auto [px, py] = cellPixel(x, y);
        drawTile(game, tileCode, px, py);
    }
}

}  // namespace

// The cells must be stored before clearFullRows looks for full rows, and the spawn comes last so
// the new piece meets the collapsed well.
void lockPiece(Game& game) {
    toneIfOn(game.platform, game.settings.soundsOn, 200, 1);
    game.state.score += 2;
    printPanelValue(game, kScoreRow, game.state.score);
    for (int i = 1; i <= 4; ++i) {
        game.playfield.setCell(game.piece.cellX[i], game.piece.cellY[i], game.piece.kind);
    }
    clearFullRows(game);
    spawnPiece(game);
}

// Rows above stay where they are, so the caller's scan can go on with unchanged row numbers.
void clearRow(Game& game, int y) {
    GameState& state = game.state;
    for (int x = 0; x <= kHighestColumn; ++x) {
        game.playfield.setCell(x, y, 0);
    }
    drawRow(game, y, TileCode::RowFlashTile);

    state.lines += 1;
    if (state.lines >= state.nextLevelAt) {
        state.level += 1;
        state.nextLevelAt += 10;
        state.fallDelay -= game.speedBase / 12;
        // Holds the fastest speed. With a speedBase of 1200 the delay falls by 100 a level to 200;
        // the next step would give 100, below 120, so it is set back to 200.
        if (state.fallDelay < game.speedBase / 10) {
            state.fallDelay = game.speedBase - game.speedBase * 10 / 12;
        }
    }

    // Four rows in one lock score 100 + 200 + 300 + 400 = 1000, or 1500 when fast is 1.
    state.score += (100 + 50 * game.settings.fast) * state.rowMultiplier;
    state.rowMultiplier += 1;

    printPanelValues(game);

    for (double hz : {9000.0, 11000.0, 8000.0, 10000.0}) {
        toneIfOn(game.platform, game.settings.soundsOn, hz, 1);
    }
    drawRow(game, y, TileCode::EmptyTile);
}

void clearFullRows(Game& game) {
    GameState& state = game.state;
    Playfield& playfield = game.playfield;
    state.rowMultiplier = 1;
    // -10 marks an unused slot: the collapse compares with y + 1, which runs from 18 down to -2.
    state.fullRows = {-10, -10, -10, -10, -10};
    state.fullRowCount = 0;
    bool anyRowFull = false;

    for (int y = kHighestRow; y >= -kHiddenRows; --y) {
        if (rowIsFull(playfield, y)) {
            // At most four rows can be full (a piece spans four rows); the
            // bound only guards the table.
            if (state.fullRowCount < 4) {
                state.fullRowCount += 1;
                state.fullRows[static_cast<std::size_t>(state.fullRowCount)] = y;
            }
            anyRowFull = true;
            clearRow(game, y);
        }
        keyWait(game.platform, 1);
    }
    if (!anyRowFull) {
        return;
    }

    // Shift counts the cleared rows below y. With 17 and 15 cleared, row 16 moves to 17 and row 14
    // to 16. Going upwards from the bottom, each row is read before another is written over it.
    int shift = 0;
    for (int y = kHighestRow; y >= -kHiddenRows; --y) {
        for (int i = 1; i <= 4; ++i) {
            if (state.fullRows[static_cast<std::size_t>(i)] == y + 1) {
                ++shift;
            }
        }
        for (int x = 0; x <= kHighestColumn; ++x) {
            playfield.setCell(x, y + shift, playfield.cellAt(x, y));
            keyWait(game.platform, 1);
        }
    }
    // The rows the collapse vacated at the top hold nothing from above.
    for (int y = -kHiddenRows; y < -kHiddenRows + shift; ++y) {
        for (int x = 0; x <= kHighestColumn; ++x) {
            playfield.setCell(x, y, 0);
        }
    }

    // The collapse changed only the stored cells; the screen catches up here.
    redrawPlayfield(game);
    keyWait(game.platform, 1);
}

}  // namespace gz

// The rules of play: the well, the shapes, moves and turns, locking, row
// clearing, scoring and levels.
#include <gtest/gtest.h>

#include <set>

#include "play_fixture.h"
#include "rows.h"

namespace gz {
namespace {

using test::PlayTest;

// ---- Playfield and shapes ----------------------------------------------

TEST(Playfield, ClearEmptiesTheGameAreaAndBoundsAreNeverFree) {
    Playfield field;
    // Fills the whole storage, margins included, so the checks below can tell which cells clearing
    // reaches.
    for (int y = Playfield::kMinRow; y <= Playfield::kMaxRow; ++y) {
        for (int x = Playfield::kMinColumn; x <= Playfield::kMaxColumn; ++x) {
            field.setCell(x, y, 5);
        }
    }
    field.clearPlayfield();
    for (int y = -3; y <= 17; ++y) {
        for (int x = 0; x <= 9; ++x) {
            ASSERT_EQ(field.cellAt(x, y), 0) << x << "," << y;
            ASSERT_TRUE(field.isFree(x, y));
        }
    }
    // Columns -3..-1 are cleared too, yet lie outside the game.
    EXPECT_EQ(field.cellAt(-1, 5), 0);
    // Column 10 keeps its 5, as clearing stops at the right edge of the game.
    EXPECT_EQ(field.cellAt(10, 5), 5);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{10, 5}, {-1, 5}, {4, 18}, {4, -4}}) {
        // Emptied first, so only the position can make the cell not free. These places beside,
        // below and above the game must be accepted by setCell.
        field.setCell(x, y, 0);
        EXPECT_FALSE(field.isFree(x, y)) << x << "," << y;
    }
}

TEST(Shapes, EveryRotationIsFourDistinctTouchingCells) {
    for (int kind = 1; kind <= 7; ++kind) {
        for (int rotation = 1; rotation <= 4; ++rotation) {
            const PieceCells cells = shapeCells(kind, rotation, 0, 0);
            // A set drops repeated cells, so a size of four proves that none coincide.
            std::set<std::pair<int, int>> seen;
            for (const Cell& c : cells) {
                seen.insert({c.x, c.y});
            }
            ASSERT_EQ(seen.size(), 4u) << kind << "/" << rotation;
            for (const Cell& c : cells) {
                int neighbours = 0;
                for (const Cell& d : cells) {
                    // A distance of 1 along the columns and rows together means a shared side. The
                    // cell itself has distance 0 and is not counted, nor are diagonal ones, at 2.
                    neighbours += std::abs(c.x - d.x) + std::abs(c.y - d.y) == 1;
                }
                EXPECT_GE(neighbours, 1) << kind << "/" << rotation;
            }
        }
    }
}

TEST(Shapes, TableQuirksAndAnchoring) {
    // The pieces do not turn about a fixed centre.
    EXPECT_EQ(shapeCells(1, 3, 4, 5), (PieceCells{{{5, 4}, {5, 5}, {5, 6}, {4, 5}}}));
    EXPECT_EQ(shapeCells(4, 3, 4, 5), (PieceCells{{{4, 3}, {5, 3}, {5, 4}, {5, 5}}}));
    // These two kinds have only two different shapes, so rotations two apart must match cell for
    // cell, in the same order.
    for (int kind : {6, 7}) {
        EXPECT_EQ(shapeCells(kind, 1, 2, 2), shapeCells(kind, 3, 2, 2));
        EXPECT_EQ(shapeCells(kind, 2, 2, 2), shapeCells(kind, 4, 2, 2));
    }
    for (int rotation = 2; rotation <= 4; ++rotation) {
        EXPECT_EQ(shapeCells(3, 1, 0, 0), shapeCells(3, rotation, 0, 0));
    }
    const PieceCells iFlat = shapeCells(2, 4, 0, 3);
    EXPECT_EQ(iFlat[0].x, -2);
    EXPECT_EQ(iFlat[3].x, 1);
    // Upright in rotation 3, it reaches two rows above its anchor and one below. From anchor row
    // -2 that includes row -4, which is why the move table refuses that turn.
    const PieceCells iHigh = shapeCells(2, 3, 5, -2);
    EXPECT_EQ(iHigh[0].y, -4);
    EXPECT_EQ(iHigh[3].y, -1);
    EXPECT_EQ(previewCells(5), (PieceCells{{{1, 0}, {1, 1}, {1, 2}, {0, 2}}}));
    // Cells are 20 pixels wide and 17 high, from (110, 20): 110 + 9 * 20 = 290 and 20 + 17 * 17 =
    // 309.
    EXPECT_EQ(cellPixel(9, 17), std::make_pair(290, 309));
    EXPECT_EQ(cellPixel(0, 0), std::make_pair(110, 20));
}

// ---- Moving and turning -------------------------------------------------

struct MoveCase {
    const char* what;
    int kind, rotation, x, y;
    MoveCommand command;
    // A refused turn still reports Done and shows only in the unchanged rotation. SideBlocked and
    // Landed are for refused moves sideways and down.
    MoveResult result;
    int rotationAfter, xAfter, yAfter;
};

class Moves : public PlayTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, ResultAndPositionAfterTheMove) {
    const MoveCase& c = GetParam();
    // A locked block at (3, 10) for the blocked cases below.
    game.playfield.setCell(3, 10, 1);
    placePiece(c.kind, c.rotation, c.x, c.y);
    EXPECT_EQ(movePiece(game, c.command), c.result);
    EXPECT_EQ(game.piece.rotation, c.rotationAfter);
    EXPECT_EQ(game.piece.anchorX, c.xAfter);
    EXPECT_EQ(game.piece.anchorY, c.yAfter);
    // The piece stores its cells beside its anchor and rotation. They are checked against the
    // table, so that a move cannot update one without the other.
    const PieceCells expected = shapeCells(c.kind, c.rotationAfter, c.xAfter, c.yAfter);
    for (int i = 1; i <= 4; ++i) {
        // The piece numbers its cells from 1, the shape table from 0.
        EXPECT_EQ(game.piece.cellX[i], expected[i - 1].x);
        EXPECT_EQ(game.piece.cellY[i], expected[i - 1].y);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Moves,
    ::testing::Values(
        MoveCase{"I upright at the right wall cannot turn flat", 2, 1, 9, 5, MoveCommand::RotateForward,
                 MoveResult::Done, 1, 9, 5},
        MoveCase{"I upright at the left wall cannot turn back", 2, 1, 0, 5, MoveCommand::RotateBack, MoveResult::Done,
                 1, 0, 5},
        MoveCase{"turning back from 1 wraps to 4", 1, 1, 5, 5, MoveCommand::RotateBack, MoveResult::Done, 4, 5, 5},
        MoveCase{"turning forward from 4 wraps to 1", 1, 4, 5, 5, MoveCommand::RotateForward, MoveResult::Done, 1, 5,
                 5},
        MoveCase{"O always turns", 3, 2, 8, 16, MoveCommand::RotateForward, MoveResult::Done, 3, 8, 16},
        MoveCase{"a turn into row -4 is refused", 2, 2, 5, -2, MoveCommand::RotateForward, MoveResult::Done, 2, 5, -2},
        MoveCase{"a turn onto a block is refused", 2, 2, 3, 9, MoveCommand::RotateForward, MoveResult::Done, 2, 3, 9},
        MoveCase{"left at column 0", 1, 1, 0, 5, MoveCommand::MoveLeft, MoveResult::SideBlocked, 1, 0, 5},
        MoveCase{"right at column 9", 5, 1, 8, 5, MoveCommand::MoveRight, MoveResult::SideBlocked, 1, 8, 5},
        MoveCase{"right onto a block", 1, 1, 1, 10, MoveCommand::MoveRight, MoveResult::SideBlocked, 1, 1, 10},
        MoveCase{"left in the open", 1, 1, 5, 5, MoveCommand::MoveLeft, MoveResult::Done, 1, 4, 5},
        MoveCase{"down with a cell in row 17", 1, 1, 4, 16, MoveCommand::MoveDown, MoveResult::Landed, 1, 4, 16},
        MoveCase{"down onto a block", 3, 1, 3, 8, MoveCommand::MoveDown, MoveResult::Landed, 1, 3, 8},
        MoveCase{"down from the hidden rows", 2, 1, 4, -2, MoveCommand::MoveDown, MoveResult::Done, 1, 4, -1}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(PlayTest, AMoveRedrawsOnlyTheVisibleCells) {
    Screen& screen = platform.screen();
    screen.clear();
    placePiece(2, 1, 4, -1);  // cells at rows -2..1
    EXPECT_EQ(test::slotOfCell(page0(), 4, 0), test::slotOfKind(2));
    EXPECT_EQ(test::slotOfCell(page0(), 4, 1), test::slotOfKind(2));
    // Nothing is drawn for the hidden cells: the frame area above the well
    // stays as it was.
    EXPECT_EQ(screen.pixel(115, 19), 0);

    // The old cells must be erased before the new ones are drawn, or a piece overlapping its old
    // place would lose cells.
    ASSERT_EQ(movePiece(game, MoveCommand::MoveRight), MoveResult::Done);
    EXPECT_EQ(test::slotOfCell(page0(), 4, 0), test::kEmptySlot);
    EXPECT_EQ(test::slotOfCell(page0(), 4, 1), test::kEmptySlot);
    EXPECT_EQ(test::slotOfCell(page0(), 5, 0), test::slotOfKind(2));
    EXPECT_EQ(test::slotOfCell(page0(), 5, 1), test::slotOfKind(2));

    // A refused move erases and redraws in the same place.
    placePiece(1, 1, 0, 5);
    ASSERT_EQ(movePiece(game, MoveCommand::MoveLeft), MoveResult::SideBlocked);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(test::slotOfCell(page0(), game.piece.cellX[i], game.piece.cellY[i]), test::slotOfKind(1));
    }
}

TEST_F(PlayTest, SpawnTakesTheNextKindAndFillsTheNextBox) {
    for (double hideNext : {0.0, 1.0}) {
        game.settings.hideNext = hideNext;
        // Set on each round, because spawnPiece uses up the next kind and picks another at random.
        game.state.nextKind = 2;
        platform.screen().clear();
        spawnPiece(game);
        EXPECT_EQ(game.piece.kind, 2);
        EXPECT_EQ(game.piece.rotation, 1);
        EXPECT_EQ(game.piece.anchorX, 4);
        EXPECT_EQ(game.piece.anchorY, -2);
        // Asserted, not just expected, since the kind is used below to look up a preview and a
        // sprite slot.
        ASSERT_GE(game.state.nextKind, 1);
        ASSERT_LE(game.state.nextKind, 7);
        // Only the I reaches row 0 from the spawn point, with one cell.
        EXPECT_EQ(test::slotOfCell(page0(), 4, 0), test::slotOfKind(2));
        EXPECT_EQ(platform.screen().pixel(115, 19), 0);

        const PieceCells preview = previewCells(game.state.nextKind);
        // The whole box of two columns by four rows is checked, so cells left over from another
        // preview would be found.
        for (int r = 0; r <= 3; ++r) {
            for (int c = 0; c <= 1; ++c) {
                bool inPreview = false;
                for (const Cell& p : preview) {
                    inPreview = inPreview || (p.x == c && p.y == r);
                }
                // With the preview hidden, all eight cells show the same cover, which gives away
                // nothing about the kind.
                const int expected = hideNext == 1 ? test::kHiddenSlot
                                     : inPreview   ? test::slotOfKind(game.state.nextKind)
                                                   : test::kEmptySlot;
                EXPECT_EQ(test::slotAt(page0(), 532 + 20 * c, 138 + 17 * r), expected)
                    << "hideNext " << hideNext << " cell " << c << "," << r;
            }
        }
    }
}

TEST_F(PlayTest, NextKindsAreAllSevenAtRandom) {
    std::set<int> kinds;
    // If all kinds are equally likely, the chance that 200 draws miss one is below one in a
    // trillion. The exact comparison also catches a kind outside 1 to 7.
    for (int i = 0; i < 200; ++i) {
        spawnPiece(game);
        kinds.insert(game.state.nextKind);
    }
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
}

// ---- Locking, clearing, scoring and levels -------------------------------

// Fills row y except the listed columns.
void fillRow(Playfield& field, int y, std::initializer_list<int> gaps = {}) {
    for (int x = 0; x <= 9; ++x) {
        bool gap = false;
        for (int g : gaps) {
            gap = gap || g == x;
        }
        // Gaps are written as 0, so the call replaces all ten cells, whatever the row held before.
        field.setCell(x, y, gap ? 0 : 7);
    }
}

TEST_F(PlayTest, LockWritesThePieceEvenInTheHiddenRows) {
    // Fixes the piece that lockPiece spawns at its end, so that it can be checked below.
    game.state.nextKind = 3;
    placePiece(2, 1, 0, 0);  // I upright in column 0, rows -1..2
    lockPiece(game);
    for (int y = -1; y <= 2; ++y) {
        // The well stores the kind of the piece as the cell's value, in hidden row -1 as in the
        // visible ones.
        EXPECT_EQ(game.playfield.cellAt(0, y), 2) << y;
    }
    // Locking alone is worth 2 points, which the other scores reached through lockPiece include.
    EXPECT_EQ(game.state.score, 2);
    EXPECT_EQ(test::textAt(page0(), 9, 50, 9), "        2");
    // The number is set to the right in nine columns from 50, so its last digit stands in column
    // 58.
    EXPECT_EQ(test::textColourAt(page0(), 9, 58), 15);
    // The next piece was spawned.
    EXPECT_EQ(game.piece.kind, 3);
    EXPECT_EQ(game.piece.anchorY, -2);
}

TEST_F(PlayTest, RowsAboveACollapseMoveDownByTheRowsClearedBelowThem) {
    // Rows 17 and 15 become full when the I drops into column 0; row 16
    // keeps a gap in column 5 and so does row 14.
    fillRow(game.playfield, 17, {0});
    fillRow(game.playfield, 16, {0, 5});
    fillRow(game.playfield, 15, {0});
    fillRow(game.playfield, 14, {0, 5});
    game.playfield.setCell(3, 13, 4);
    game.playfield.setCell(8, -2, 6);  // a block left in the hidden rows
    game.state.nextKind = 1;
    placePiece(2, 1, 0, 15);  // rows 14..17 of column 0
    // Waits in the buffer during the lock and the clearing; the last check expects it to have been
    // thrown away.
    platform.pushKey("X");
    lockPiece(game);

    EXPECT_EQ(game.state.fullRowCount, 2);
    // Full rows are listed from entry 1, the lowest row first. Entry 3 is unused here and holds
    // -10, which is no row of the well.
    EXPECT_EQ(game.state.fullRows[1], 17);
    EXPECT_EQ(game.state.fullRows[2], 15);
    EXPECT_EQ(game.state.fullRows[3], -10);
    // 2 for the lock, 100 for the first row and 200 for the second.
    EXPECT_EQ(game.state.score, 2 + 100 + 200);
    EXPECT_EQ(game.state.lines, 2);
    // Old row 16 is now row 17; old row 14 and everything above move two.
    for (int x = 0; x <= 9; ++x) {
        // Column 0 holds the I's 2, column 5 the gap and the rest the filling 7. Old row 16 had
        // one cleared row below it and moves down one; old row 14 had two and moves two.
        const int wasRow16 = x == 5 ? 0 : (x == 0 ? 2 : 7);
        EXPECT_EQ(game.playfield.cellAt(x, 17), wasRow16) << x;
        EXPECT_EQ(game.playfield.cellAt(x, 16), wasRow16) << x;  // old row 14, same pattern
    }
    EXPECT_EQ(game.playfield.cellAt(3, 15), 4);
    EXPECT_EQ(game.playfield.cellAt(3, 13), 0);
    // From hidden row -2 to visible row 0: the collapse takes the hidden rows along.
    EXPECT_EQ(game.playfield.cellAt(8, 0), 6);
    // The two vacated top rows hold nothing.
    for (int x = 0; x <= 9; ++x) {
        EXPECT_EQ(game.playfield.cellAt(x, -3), 0);
        EXPECT_EQ(game.playfield.cellAt(x, -2), 0);
    }
    // The screen shows the settled playfield, and the typed key is gone.
    for (int y = 0; y <= 17; ++y) {
        for (int x = 0; x <= 9; ++x) {
            // Screen and well are compared cell by cell, so a row moved in memory but not redrawn
            // would fail here.
            const int code = game.playfield.cellAt(x, y);
            ASSERT_EQ(test::slotOfCell(page0(), x, y), code == 0 ? test::kEmptySlot : test::slotOfKind(code))
                << x << "," << y;
        }
    }
    EXPECT_EQ(platform.bufferedKeys(), 0u);
}

TEST_F(PlayTest, RowScoresGrowWithEachRowOfOneLock) {
    struct Case {
        int rows;
        double fast;
        double points;
    };
    // The nth row of one lock is worth n times 100, so four give 100 + 200 + 300 + 400 = 1000.
    // Fast play pays half as much again, 1500.
    for (const Case& c : {Case{1, 0, 100}, Case{2, 0, 300}, Case{3, 0, 600}, Case{4, 0, 1000}, Case{1, 1, 150},
                          Case{2, 1, 450}, Case{3, 1, 900}, Case{4, 1, 1500}}) {
        game.playfield.clearPlayfield();
        game.settings.fast = c.fast;
        // Only the score starts again. Lines add up over the cases, 20 in all, and so raise the
        // level, on which the expected points do not depend.
        game.state.score = 0;
        for (int i = 0; i < c.rows; ++i) {
            // Fills from the bottom up, leaving column 9 for the I. With fewer than four rows, its
            // upper cells complete nothing and stay in the well.
            fillRow(game.playfield, 17 - i, {9});
        }
        placePiece(2, 1, 9, 15);  // rows 14..17 of column 9
        lockPiece(game);
        EXPECT_EQ(game.state.score, 2 + c.points) << c.rows << " rows, fast " << c.fast;
        EXPECT_EQ(game.state.fullRowCount, c.rows);
    }
}

TEST_F(PlayTest, TenthLineInAFourRowClearRaisesTheLevelOnce) {
    game.speedBase = 120;
    game.state.fallDelay = 120;
    // Four more rows make 12 and pass 10 on the way. The level goes up once, the next is due at
    // 20, and the delay drops by 120 / 12 = 10.
    game.state.lines = 8;
    for (int y = 14; y <= 17; ++y) {
        fillRow(game.playfield, y, {9});
    }
    placePiece(2, 1, 9, 15);
    lockPiece(game);
    EXPECT_EQ(game.state.lines, 12);
    EXPECT_EQ(game.state.level, 2);
    EXPECT_EQ(game.state.nextLevelAt, 20);
    EXPECT_EQ(game.state.fallDelay, 110);
    EXPECT_EQ(test::textAt(page0(), 13, 50, 9), "        2");
    EXPECT_EQ(test::textAt(page0(), 17, 50, 9), "       12");
}

TEST_F(PlayTest, FallDelayShrinksByATwelfthPerLevelThenStaysAtASixth) {
    game.speedBase = 120;
    game.state.fallDelay = 120;
    // Delay after each level-up: B - n*B/12 down to level 11, then B/6.
    const double expected[] = {110, 100, 90, 80, 70, 60, 50, 40, 30, 20, 20, 20, 20};
    for (int levelUp = 1; levelUp <= 13; ++levelUp) {
        // One line short of the next level, so that each single row cleared raises the level by
        // one.
        game.state.lines = game.state.nextLevelAt - 1;
        fillRow(game.playfield, 17);
        clearRow(game, 17);
        EXPECT_EQ(game.state.level, levelUp + 1);
        // The tenth level-up gives 120 - 10 * 10 = 20, which is also 120 / 6, so the two rules
        // meet there and the delay stays at 20.
        EXPECT_DOUBLE_EQ(game.state.fallDelay, expected[levelUp - 1]) << "level " << levelUp + 1;
    }
}

// Records what the well's right-most cell of row -1 shows while each tone
// sounds.
struct FlashSpy : HeadlessPlatform {
    // The function given to the base wraps the headless host in a Spy. It may run while the base
    // is still being built, before slotDuringTone exists, so the Spy must only store the reference
    // until a tone sounds.
    FlashSpy()
        : HeadlessPlatform(Config{}, [this](std::unique_ptr<Host> headless) {
              return std::make_unique<Spy>(std::move(headless), *this);
          }) {}
    std::vector<int> slotDuringTone;
    struct Spy : HostLayer {
        Spy(std::unique_ptr<Host> headless, FlashSpy& owner) : HostLayer(std::move(headless)), owner(owner) {}
        void sound(double frequencyHz, double durationTicks) override {
            // Looks at the screen before passing the tone on. Column 9 starts at 110 + 180 = 290,
            // and row -1 lies 17 pixels above the well's top at 20, so at 3.
            owner.slotDuringTone.push_back(test::slotAt(owner.screen().page(0), 110 + 20 * 9, 3));
            // Passed on so that the headless host still records the tone for tones().
            HostLayer::sound(frequencyHz, durationTicks);
        }
        FlashSpy& owner;
    };
};

TEST(RowClearing, AFullHiddenRowFlashesAboveTheWellAndIsCounted) {
    for (double soundsOn : {1.0, 0.0}) {
        FlashSpy spy;
        Game game(spy);
        // Each slot needs a picture that can be told apart, or slotAt could not name what is on
        // the screen.
        test::fillTestSprites(game.sprites);
        game.settings.soundsOn = soundsOn;
        fillRow(game.playfield, -1);
        clearFullRows(game);
        EXPECT_EQ(game.state.lines, 1);
        // No 2 points for a lock here, as clearFullRows is called directly and no piece is locked.
        EXPECT_EQ(game.state.score, 100);
        for (int x = 0; x <= 9; ++x) {
            EXPECT_EQ(game.playfield.cellAt(x, -1), 0);
        }
        // Flash, then blank, at the row's own pixel rows 3..19, over the frame.
        EXPECT_EQ(test::slotAt(spy.screen().page(0), 110, 3), test::kEmptySlot);
        if (soundsOn == 1) {
            EXPECT_EQ(spy.tones(), (std::vector<Tone>{{9000, 1}, {11000, 1}, {8000, 1}, {10000, 1}}));
            // One entry for each of the four tones, and all of them the flash: it must be drawn
            // before the first tone and blanked only after the last.
            EXPECT_EQ(spy.slotDuringTone, std::vector<int>(4, test::kFlashSlot));
        } else {
            // With sounds off no tone is played, yet the row is counted, cleared and blanked just
            // the same.
            EXPECT_TRUE(spy.tones().empty());
        }
    }
}

}  // namespace
}  // namespace gz

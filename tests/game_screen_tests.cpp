// The game screen and its tiles, pixel for pixel at their places.
#include <gtest/gtest.h>

#include "game_screen.h"
#include "platform/png.h"
#include "play_fixture.h"
#include "sprite_loading.h"

namespace gz {
namespace {

using test::PlayTest;

TEST_F(PlayTest, TileCodesDrawTheirSlotsAndUnknownCodesNothing) {
    Screen& screen = platform.screen();
    struct Case {
        int code;
        int slot;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 2}, Case{3, 1}, Case{4, 3}, Case{5, 4}, Case{6, 5}, Case{7, 6},
                          Case{8, 7}, Case{9, 8}, Case{66, 9}}) {
        screen.clear();
        drawTile(game, c.code, 37, 101);
        EXPECT_EQ(test::slotAt(page0(), 37, 101), c.slot) << c.code;
        // Nothing outside the 20x17 block.
        EXPECT_EQ(screen.pixel(36, 101), 0);
        EXPECT_EQ(screen.pixel(57, 101), 0);
        EXPECT_EQ(screen.pixel(37, 118), 0);
    }
    screen.fillBox(0, 0, 639, 349, 12);
    const Page before = page0();
    for (int code : {0, 10, 65, 67, -1}) {
        drawTile(game, code, 37, 101);
    }
    EXPECT_EQ(page0(), before);
}

TEST_F(PlayTest, RedrawPaintsEveryVisibleCellAndLosesKeysTypedMeanwhile) {
    for (int y = -3; y <= 17; ++y) {
        for (int x = 0; x <= 9; ++x) {
            game.playfield.setCell(x, y, (x + 3 * y + 30) % 8);
        }
    }
    game.playfield.setCell(6, 6, 40);  // no tile: the screen keeps what it had
    Screen& screen = platform.screen();
    screen.fillBox(0, 0, 639, 349, 11);
    drawTile(game, 9, 110 + 20 * 6, 20 + 17 * 6);
    // A key arrives at every other poll, the last tile's included.
    int polls = 0;
    int pushed = 0;
    platform.setPollHook([&](HeadlessPlatform& p) {
        if (++polls % 2 == 0 && p.pushKey("A")) {
            ++pushed;
        }
    });
    redrawPlayfield(game);
    platform.setPollHook(nullptr);
    EXPECT_GE(pushed, 179);
    EXPECT_EQ(platform.bufferedKeys(), 0u);

    for (int y = 0; y <= 17; ++y) {
        for (int x = 0; x <= 9; ++x) {
            const int code = game.playfield.cellAt(x, y);
            const int expected = code == 40 ? test::kFlashSlot : code == 0 ? test::kEmptySlot : test::slotOfKind(code);
            ASSERT_EQ(test::slotOfCell(page0(), x, y), expected) << x << "," << y;
        }
    }
    // Hidden rows are not drawn: above the well stays as it was.
    EXPECT_EQ(screen.pixel(110, 19), 11);
    EXPECT_EQ(screen.pixel(309, 0), 11);
}

TEST_F(PlayTest, GameScreenLayout) {
    Screen& screen = platform.screen();
    game.state.score = 0;
    game.state.level = 3;
    game.state.lines = 1234567890;
    screen.setTextColour(14);  // left by the screen before
    drawGameScreen(game);
    const Page& p = page0();

    // Grey screen, raised frame: white top and left, dark grey bottom and
    // right, two pixels each.
    struct Pixel {
        int x, y, colour;
    };
    for (const Pixel& px :
         {Pixel{0, 175, 15}, Pixel{1, 175, 15}, Pixel{320, 0, 15}, Pixel{320, 1, 15}, Pixel{639, 175, 8},
          Pixel{638, 175, 8}, Pixel{320, 349, 8}, Pixel{320, 348, 8}, Pixel{0, 0, 15}, Pixel{639, 349, 8},
          Pixel{2, 175, 7}, Pixel{637, 347, 7}, Pixel{50, 200, 7},
          // well border: three outlines
          Pixel{109, 19, 8}, Pixel{310, 326, 8}, Pixel{200, 19, 8}, Pixel{108, 200, 7}, Pixel{107, 17, 15},
          Pixel{312, 328, 15}, Pixel{107, 200, 15}, Pixel{106, 200, 7}, Pixel{105, 15, 8}, Pixel{314, 330, 8},
          Pixel{314, 100, 8}, Pixel{315, 100, 7},
          // the well itself is not drawn here
          Pixel{110, 20, 7}, Pixel{309, 325, 7}}) {
        EXPECT_EQ(screen.pixel(px.x, px.y), px.colour) << px.x << "," << px.y;
    }

    EXPECT_EQ(test::textAt(p, 5, 53, 13), "Z   O   R   B");
    EXPECT_EQ(test::textColourAt(p, 5, 53), 14);

    // Panels: red boxes in columns 44..60, labels over their top lines.
    EXPECT_EQ(test::textAt(p, 8, 44, 1), std::string("\xda"));
    EXPECT_EQ(test::textAt(p, 8, 45, 5), "SCORE");
    EXPECT_EQ(test::textAt(p, 8, 50, 11), std::string(std::string(10, '\xc4') + "\xbf"));
    EXPECT_EQ(test::textAt(p, 9, 44, 1), std::string("\xb3"));
    EXPECT_EQ(test::textAt(p, 9, 60, 1), std::string("\xb3"));
    EXPECT_EQ(test::textAt(p, 10, 44, 17), std::string("\xc0" + std::string(15, '\xc4') + "\xd9"));
    EXPECT_EQ(test::textColourAt(p, 8, 44), 4);
    EXPECT_EQ(test::textColourAt(p, 10, 60), 4);
    EXPECT_EQ(test::textColourAt(p, 8, 45), 15);
    EXPECT_EQ(test::textAt(p, 12, 45, 5), "LEVEL");
    EXPECT_EQ(test::textAt(p, 16, 45, 5), "LINES");
    EXPECT_EQ(test::textAt(p, 18, 60, 1), std::string("\xd9"));
    // Blank cells are black: the band below the logo, the gap rows and the
    // cleared columns beside the boxes.
    for (auto [row, column] : std::vector<std::pair<int, int>>{{11, 43}, {15, 75}, {10, 61}, {6, 47}, {6, 71}}) {
        EXPECT_EQ(test::textAt(p, row, column, 1), " ") << row << "," << column;
        EXPECT_EQ(screen.pixel((column - 1) * 8, (row - 1) * 14), 0) << row << "," << column;
    }

    // Values right-aligned in nine columns from 50; a wider one in full.
    EXPECT_EQ(test::textAt(p, 9, 50, 9), "        0");
    EXPECT_EQ(test::textAt(p, 13, 50, 9), "        3");
    EXPECT_EQ(test::textAt(p, 17, 50, 10), "1234567890");
    EXPECT_EQ(test::textColourAt(p, 9, 58), 15);
    EXPECT_EQ(test::textAt(p, 9, 68, 4), "NEXT");
    EXPECT_EQ(test::textAt(p, 16, 66, 7), "Default");
    EXPECT_EQ(screen.textColour(), 15);
}

TEST_F(PlayTest, SpriteSetNameIsCentredAboutColumn69) {
    struct Case {
        const char* name;
        int column;
    };
    for (const Case& c :
         {Case{"ABCDEFGH", 65}, Case{"Default", 66}, Case{"ABCDE", 66}, Case{"AB", 68}, Case{"A", 68}}) {
        game.spriteSetName = c.name;
        drawGameScreen(game);
        const int length = static_cast<int>(std::string(c.name).size());
        EXPECT_EQ(test::textAt(page0(), 16, c.column, length), c.name) << c.name;
        EXPECT_EQ(test::textAt(page0(), 16, c.column - 1, 1), " ") << c.name;
    }

    // A host file name is cut to 14 characters, which stay in the black
    // columns beside the LINES box; a 14-character name is not cut.
    const Page before = [&] {
        game.spriteSetName = "";
        drawGameScreen(game);
        return page0();
    }();
    for (const std::string& name : {std::string(14, 'N'), std::string(14, 'N') + "CUT", std::string(300, 'N')}) {
        game.spriteSetName = name;
        drawGameScreen(game);
        EXPECT_EQ(test::textAt(page0(), 16, 62, 14), std::string(14, 'N')) << name.size();
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const bool nameCell = y >= 14 * 15 && y < 14 * 16 && x >= 8 * 61 && x < 8 * 75;
                if (!nameCell) {
                    ASSERT_EQ(page0()[y * kScreenWidth + x], before[y * kScreenWidth + x])
                        << name.size() << " at " << x << "," << y;
                }
            }
        }
    }
}

// A game in progress with the standard set, against a picture a person has
// checked: the frame, logo and panels, locked blocks of every kind, a
// falling piece and the next-piece box.
TEST_F(PlayTest, GameScreenMatchesTheReference) {
    ASSERT_EQ(loadSprites(game, "", ""), SpriteLoadStatus::StandardSetLoaded);
    Screen& screen = platform.screen();
    screen.clear();
    screen.setTextColour(8);  // as the main menu leaves it after PLAY
    game.state.score = 4711;
    game.state.level = 2;
    game.state.lines = 13;
    drawGameScreen(game);

    const int bottom[10] = {1, 2, 3, 4, 0, 5, 6, 7, 1, 2};
    for (int x = 0; x <= 9; ++x) {
        game.playfield.setCell(x, 17, bottom[x]);
    }
    game.playfield.setCell(0, 16, 3);
    game.playfield.setCell(1, 16, 3);
    game.playfield.setCell(9, 16, 6);
    redrawPlayfield(game);
    placePiece(static_cast<int>(PieceKind::KindL), 1, 4, 7);
    for (int r = 0; r <= 3; ++r) {
        for (int c = 0; c <= 1; ++c) {
            drawTile(game, TileCode::EmptyTile, 532 + 20 * c, 138 + 17 * r);
        }
    }
    const int next = static_cast<int>(PieceKind::KindZ);
    for (const Cell& c : previewCells(next)) {
        drawTile(game, next, 532 + 20 * c.x, 138 + 17 * c.y);
    }

    const std::string reference = std::string(GZORB_TEST_DATA) + "/game_screen.png";
    const std::optional<Page> expected = readPagePng(reference);
    if (!expected || *expected != page0()) {
        const std::string actual = std::string(GZORB_BINARY_DIR) + "/game_screen-ACTUAL.png";
        writePagePng(actual, page0());
        ADD_FAILURE() << "game screen differs from " << reference << "; see " << actual;
    }
}

}  // namespace
}  // namespace gz

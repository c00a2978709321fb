// The designer's editor screen: layout, navigation, the exclusive-or marks,
// the drawing tools and sprite copy.
#include "designer_fixture.h"

namespace gz::test {
namespace {

class DesignerEditor : public DesignerTest {};

// Grid cells showing the cursor frame: all four edges of the cell's gap lit.
int cursorFrames(const Shot& s) {
    // Cells are 10 by 9 pixels apart, so cell (19, 16) has its frame's corner at (319, 263). The
    // middle of each of the four edges is tested. Neighbouring cells share an edge, so a cell
    // beside the cursor has one lit edge and is not counted; it takes all four.
    int count = 0;
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 20; ++x) {
            const int left = x * 10 + 129;
            const int top = y * 9 + 119;
            if (s.pixel(left + 5, top) == 14 && s.pixel(left + 5, top + 9) == 14 && s.pixel(left, top + 4) == 14 &&
                s.pixel(left + 10, top + 4) == 14) {
                ++count;
            }
        }
    }
    return count;
}

// Palette swatches whose selection-marker corner is laid over them.
std::vector<int> markedColours(const Shot& s) {
    // Reads one pixel under the marker's corner in each swatch, from y = 36 for colour -1 to y =
    // 292 for colour 15. Exclusive-or with a colour other than 0 always changes a pixel, so one
    // that differs from its swatch's own colour is marked. The transparent swatch is blue there,
    // hence the 1.
    std::vector<int> marked;
    for (int v = -1; v <= 15; ++v) {
        const int unmarked = v < 0 ? 1 : v;
        if (s.pixel(30, v * 16 + 52) != unmarked) {
            marked.push_back(v);
        }
    }
    return marked;
}

std::vector<int> markedSprites(const Shot& s) {
    // The marks sit 26 pixels apart, so sprite 2 is looked up at x = 157. They lie on black, and
    // there exclusive-or gives plain yellow.
    std::vector<int> marked;
    for (int n = 1; n <= 10; ++n) {
        if (s.pixel(n * 26 + 105, 320) == 14) {
            marked.push_back(n);
        }
    }
    return marked;
}

TEST_F(DesignerEditor, ScreenLayoutAtItsPixelPositions) {
    createAndEdit("t");
    // Keys and pictures are only noted down at this point. snap() returns a number, and the
    // picture behind it can be read with shot() once run() has played everything.
    const auto fresh = snap();
    repeat("RIGHT", 19);
    repeat("DOWN", 16);
    key("SPACE");
    const auto corner = snap();
    run();
    const Shot& s = shot(fresh);
    // Left frame.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {80, 0}, {0, 349}, {80, 349}, {0, 200}, {80, 5}}) {
        EXPECT_EQ(s.pixel(x, y), 7) << x << "," << y;
    }
    // Palette swatches: two outlines and the colour inside.
    for (int v = -1; v <= 15; ++v) {
        // The swatches are 16 pixels apart. Colour -1 gives t = -16, which puts its top line at y
        // = 32.
        const int t = v * 16;
        EXPECT_EQ(s.pixel(8, t + 56), 8) << v;
        EXPECT_EQ(s.pixel(72, t + 56), 8) << v;
        EXPECT_EQ(s.pixel(40, t + 48), 8) << v;
        EXPECT_EQ(s.pixel(9, t + 56), 15) << v;
        EXPECT_EQ(s.pixel(40, t + 49), 15) << v;
        EXPECT_EQ(s.pixel(71, t + 60), 15) << v;
        // x = 65 is right of the selection marker and, in the transparent swatch, off both
        // diagonals, so it shows the bare colour even where a swatch is marked.
        EXPECT_EQ(s.pixel(65, t + 56), v < 0 ? 1 : v) << v;
    }
    // The transparent swatch: blue crossed by a green and a red diagonal.
    EXPECT_EQ(s.pixel(10, 34), 10);
    EXPECT_EQ(s.pixel(70, 46), 10);
    EXPECT_EQ(s.pixel(70, 34), 12);
    EXPECT_EQ(s.pixel(10, 46), 12);
    // Selection marker on colour 15, laid by exclusive-or: its yellow outer
    // corner over white reads 14 ^ 15.
    EXPECT_EQ(s.pixel(30, 292), 14 ^ 15);
    // In numbers, 14 ^ 15 is 1 and 4 ^ 15 is 11, so over white the marker does not show in its own
    // two colours.
    EXPECT_EQ(s.pixel(49, 301), 14 ^ 15);
    EXPECT_EQ(s.pixel(35, 293), 4 ^ 15);
    EXPECT_EQ(markedColours(s), std::vector<int>{15});
    // Status swatch in the current colour.
    EXPECT_EQ(s.pixel(15, 320), 15);
    EXPECT_EQ(s.pixel(65, 340), 15);
    // One pixel outside the swatch, which covers x 15 to 65 and y 320 to 340.
    EXPECT_EQ(s.pixel(14, 320), 0);
    EXPECT_EQ(s.pixel(66, 341), 0);
    // Preview frame of sprite 10, its empty inside and its number.
    for (auto [x, y] :
         std::vector<std::pair<int, int>>{{358, 299}, {379, 299}, {358, 317}, {379, 317}, {368, 299}, {358, 308}}) {
        EXPECT_EQ(s.pixel(x, y), 7) << x << "," << y;
    }
    // Between the frame lines at x 358 and 379 lie 20 pixels, and between y 299 and 317 there are
    // 17: one preview pixel for each grid cell.
    EXPECT_EQ(s.pixel(357, 299), 0);
    EXPECT_EQ(s.pixel(359, 300), 0);
    // Previews are 26 pixels apart but text columns only 8, so the numbers follow each other by
    // three or four columns.
    const std::vector<std::pair<int, std::string>> numbers = {{16, " 1 "}, {20, " 2 "}, {23, " 3 "}, {26, " 4 "},
                                                              {29, " 5 "}, {33, " 6 "}, {36, " 7 "}, {39, " 8 "},
                                                              {43, " 9 "}, {46, " 10 "}};
    for (const auto& [column, text] : numbers) {
        EXPECT_EQ(s.text(25, column, static_cast<int>(text.size())), text) << column;
    }
    EXPECT_EQ(s.colourOf(25, 47), 7);
    // Icons: the question mark's top row and the sparkle's white centre.
    EXPECT_EQ(s.pixel(340, 286), 0);
    EXPECT_EQ(s.pixel(341, 286), 7);
    EXPECT_EQ(s.pixel(342, 286), 7);
    EXPECT_EQ(s.pixel(367, 289), 15);
    EXPECT_EQ(s.pixel(366, 289), 7);
    EXPECT_EQ(s.pixel(367, 286), 8);
    // Current-sprite mark under preview 2 and the cursor on cell (0, 0).
    EXPECT_EQ(s.pixel(157, 320), 14);
    EXPECT_EQ(s.pixel(167, 329), 14);
    // The mark is an outline, with black left in its middle.
    EXPECT_EQ(s.pixel(162, 325), 0);
    EXPECT_EQ(markedSprites(s), std::vector<int>{2});
    EXPECT_EQ(s.pixel(129, 119), 14);
    EXPECT_EQ(s.pixel(139, 128), 14);
    EXPECT_EQ(cursorFrames(s), 1);
    // Grid frame.
    EXPECT_EQ(s.pixel(128, 118), 7);
    EXPECT_EQ(s.pixel(330, 273), 7);
    EXPECT_EQ(s.pixel(200, 273), 7);
    // Status panel.
    EXPECT_EQ(s.text(10, 50, 16), "X = 0     Y = 0 ");
    EXPECT_EQ(s.text(12, 50, 11), "Sprite : 2 ");
    EXPECT_EQ(s.colourOf(12, 50), 7);
    EXPECT_EQ(s.colourOf(12, 59), 15);
    EXPECT_EQ(s.text(14, 50, 17), "File name : T.GZB");
    EXPECT_EQ(s.text(18, 50, 16), "Mode: normal    ");
    EXPECT_EQ(s.colourOf(18, 56), 15);
    // This line stays empty until the copy question is asked here.
    EXPECT_EQ(s.text(16, 45, 35), std::string(35, ' '));
    EXPECT_EQ(s.text(7, 26, 29), "S P R I T E   D E S I G N E R");

    // A white dot in grid cell (19, 16) and its preview pixel, with the
    // cursor frame in the gaps around the cell.
    const Shot& c = shot(corner);
    EXPECT_EQ(c.text(10, 50, 17), "X = 19    Y = 16 ");
    for (auto [x, y] : std::vector<std::pair<int, int>>{{320, 264}, {328, 264}, {320, 271}, {328, 271}}) {
        EXPECT_EQ(c.pixel(x, y), 15) << x << "," << y;
    }
    // One pixel out on each side of the dot. The dot fills 9 by 8 pixels and must leave the cursor
    // frame in the gaps untouched.
    EXPECT_EQ(c.pixel(319, 264), 14);
    EXPECT_EQ(c.pixel(329, 271), 14);
    EXPECT_EQ(c.pixel(320, 263), 14);
    EXPECT_EQ(c.pixel(328, 272), 14);
    EXPECT_EQ(c.pixel(330, 272), 7);
    EXPECT_EQ(c.pixel(previewPixelX(2, 19), previewPixelY(16)), 15);
    // The pixel next to it stays black, so the dot is one pixel wide in the preview.
    EXPECT_EQ(c.pixel(previewPixelX(2, 18), previewPixelY(16)), 0);
}

TEST_F(DesignerEditor, NavigationStopsAtEdgesAndWrapsColoursAndSprites) {
    struct Step {
        std::vector<std::string> keys;
        std::string position;  // the status text "X = ..      Y = .. "
        std::string sprite;
        int swatch;  // a pixel of the status swatch away from the diagonals
    };
    // The steps build on one another. The cursor stops at the edges: 21 rights end at 19 and 18
    // downs at 16. Colours and sprites go round: A leads from 15 to -1, Q back to 15, a comma from
    // sprite 1 to 10 and a full stop from 10 to 1. "<" and ">" do the same as the unshifted keys,
    // and 0 stands for sprite 10.
    const std::vector<Step> steps = {
        {{"LEFT", "UP"}, "X = 0     Y = 0 ", " 2 ", 15},
        {std::vector<std::string>(21, "RIGHT"), "X = 19    Y = 0 ", " 2 ", 15},
        {std::vector<std::string>(18, "DOWN"), "X = 19    Y = 16 ", " 2 ", 15},
        {{"A"}, "X = 19    Y = 16 ", " 2 ", 1},
        {{"Q"}, "X = 19    Y = 16 ", " 2 ", 15},
        {{"Q", "Q"}, "X = 19    Y = 16 ", " 2 ", 13},
        {{"1", ","}, "X = 19    Y = 16 ", " 10 ", 13},
        {{"."}, "X = 19    Y = 16 ", " 1 ", 13},
        {{"<"}, "X = 19    Y = 16 ", " 10 ", 13},
        {{">", ">", "0"}, "X = 19    Y = 16 ", " 10 ", 13},
        {{"9", "LEFT", "UP"}, "X = 18    Y = 15 ", " 9 ", 13},
    };
    createAndEdit("nav");
    std::vector<std::size_t> shots;
    for (const Step& step : steps) {
        for (const std::string& k : step.keys) {
            key(k);
        }
        shots.push_back(snap());
    }
    run();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Shot& s = shot(shots[i]);
        const int width = static_cast<int>(steps[i].position.size());
        EXPECT_EQ(s.text(10, 50, width), steps[i].position) << i;
        EXPECT_EQ(s.text(12, 58, static_cast<int>(steps[i].sprite.size())), steps[i].sprite) << i;
        // For colour -1 this pixel shows the blue between the diagonals, hence the 1 in the fourth
        // step.
        EXPECT_EQ(s.pixel(40, 325), steps[i].swatch) << i;
    }
    // Colour -1 shows the transparent pattern in the status swatch.
    EXPECT_EQ(shot(shots[3]).pixel(15, 320), 10);
    EXPECT_EQ(shot(shots[3]).pixel(65, 320), 12);
    EXPECT_EQ(markedColours(shot(shots[3])), std::vector<int>{-1});
}

TEST_F(DesignerEditor, ExactlyOneOfEachMarkAfterAnySequenceOfKeys) {
    createAndEdit("marks");
    // A mark drawn twice by exclusive-or disappears, so each change must take away the old mark
    // once and lay the new one once. The keys include a box that is drawn, a box that is
    // cancelled, and a second "3" that picks the sprite already chosen, which must not wipe out
    // its mark.
    const std::vector<std::string> sequence = {
        "RIGHT", "RIGHT", "DOWN",  "Q", "Q",    "A", ",",    "UP",  "0", "5", "A", "A",    "A", "<", "F",
        "RIGHT", "DOWN",  "SPACE", ">", "LEFT", "B", "LEFT", "ESC", "Q", "3", "3", "DOWN", "A", "A", "A"};
    for (const std::string& k : sequence) {
        key(k);
    }
    const auto s = snap();
    run();
    // Net: cursor (1, 2); colour 15 -> 13 -> 14 -> 15, -1, 0 -> -1 -> 0, 1, 2;
    // sprite 3.
    EXPECT_EQ(cursorFrames(shot(s)), 1);
    EXPECT_EQ(shot(s).pixel(1 * 10 + 129, 2 * 9 + 119), 14);
    EXPECT_EQ(markedColours(shot(s)), std::vector<int>{2});
    EXPECT_EQ(markedSprites(shot(s)), std::vector<int>{3});
}

TEST_F(DesignerEditor, FilledAndClearBoxesBetweenAnchorAndCursor) {
    createAndEdit("box");
    // The box is started at (2, 2), which becomes the anchor, and the cursor then goes on to (5,
    // 4).
    repeat("RIGHT", 2);
    repeat("DOWN", 2);
    key("F");
    const auto pending = snap();
    repeat("RIGHT", 3);
    repeat("DOWN", 2);
    const auto twoFrames = snap();
    key("SPACE");
    const auto filled = snap();
    repeat("Q", 3);  // colour 12
    key("B");
    // This box is drawn from the lower right corner to the upper left, so the anchor has the
    // larger coordinates on both axes. The second B finishes it.
    repeat("LEFT", 3);
    repeat("UP", 2);
    key("B");
    const auto outlined = snap();
    // "F" then "B": the B is ignored; Escape cancels without drawing.
    key("F");
    key("B");
    const auto stillFilled = snap();
    key("RIGHT");
    key("ESC");
    const auto cancelled = snap();
    run();
    EXPECT_EQ(shot(pending).text(18, 56, 10), "filled box");
    EXPECT_EQ(cursorFrames(shot(pending)), 0) << "the anchor's frame cancels the cursor's";
    EXPECT_EQ(cursorFrames(shot(twoFrames)), 2);
    auto cell = [](const Shot& s, int x, int y) { return s.pixel(gridX(x), gridY(y)); };
    const Shot& f = shot(filled);
    // "normal" is filled up to ten characters, the length of "filled box", so nothing of the
    // longer word is left on the screen.
    EXPECT_EQ(f.text(18, 56, 10), "normal    ");
    EXPECT_EQ(cursorFrames(f), 1);
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 20; ++x) {
            const int want = x >= 2 && x <= 5 && y >= 2 && y <= 4 ? 15 : 0;
            // ASSERT stops at the first wrong cell; otherwise one misplaced box could report
            // hundreds of failures.
            ASSERT_EQ(cell(f, x, y), want) << x << "," << y;
            ASSERT_EQ(f.pixel(previewPixelX(2, x), previewPixelY(y)), want) << x << "," << y;
        }
    }
    const Shot& o = shot(outlined);
    for (int y = 2; y <= 4; ++y) {
        for (int x = 2; x <= 5; ++x) {
            // The outline runs over the edge of the white box drawn before. Cells (3, 3) and (4,
            // 3) inside it must stay white.
            const bool edge = x == 2 || x == 5 || y == 2 || y == 4;
            EXPECT_EQ(cell(o, x, y), edge ? 12 : 15) << x << "," << y;
        }
    }
    EXPECT_EQ(cell(o, 1, 2), 0);
    EXPECT_EQ(cell(o, 6, 4), 0);
    EXPECT_EQ(o.text(10, 50, 16), "X = 2     Y = 2 ");
    EXPECT_EQ(shot(stillFilled).text(18, 56, 10), "filled box");
    const Shot& c = shot(cancelled);
    EXPECT_EQ(c.text(18, 56, 10), "normal    ");
    EXPECT_EQ(cursorFrames(c), 1);
    EXPECT_EQ(c.pixel(3 * 10 + 129, 2 * 9 + 119), 14);
    // The cursor has moved to (3, 2), on the outline's upper edge. Its colour 12 shows that the
    // cancelled box changed nothing.
    EXPECT_EQ(cell(c, 3, 2), 12);
}

// Sprite 1 is the background for the others. Where a sprite is transparent, its preview and the
// grid show sprite 1's pixel.
TEST_F(DesignerEditor, TheBackgroundShowsThroughTransparentPixels) {
    createAndEdit("bg");
    repeat("RIGHT", 3);
    repeat("DOWN", 2);
    key("SPACE");  // white on sprite 2 at (3, 2)
    key("1");
    // 15 - 11 = 4.
    repeat("Q", 11);  // colour 4
    key("SPACE");     // red background at (3, 2)
    const auto background = snap();
    key("5");
    // From 4 up to 14. The two further steps below go to 15 and then round to -1.
    repeat("A", 10);  // colour 14
    key("SPACE");
    const auto painted = snap();
    repeat("A", 2);  // colour -1
    key("SPACE");
    const auto cleared = snap();
    run();
    const Shot& b = shot(background);
    EXPECT_EQ(b.pixel(gridX(3), gridY(2)), 4);
    for (int n = 1; n <= 10; ++n) {
        // Sprite 2 has its own white pixel there and keeps it. The rest are transparent at that
        // place and take on the red at once, although only sprite 1 was edited.
        EXPECT_EQ(b.pixel(previewPixelX(n, 3), previewPixelY(2)), n == 2 ? 15 : 4) << n;
        EXPECT_EQ(b.pixel(previewPixelX(n, 4), previewPixelY(2)), 0) << n;
    }
    EXPECT_EQ(shot(painted).pixel(gridX(3), gridY(2)), 14);
    EXPECT_EQ(shot(painted).pixel(previewPixelX(5, 3), previewPixelY(2)), 14);
    // Drawing with colour -1 removes sprite 5's own pixel, so the red background comes back in the
    // grid as well as in the preview.
    EXPECT_EQ(shot(cleared).pixel(gridX(3), gridY(2)), 4);
    EXPECT_EQ(shot(cleared).pixel(previewPixelX(5, 3), previewPixelY(2)), 4);
}

TEST_F(DesignerEditor, TransparentOnTheBackgroundChangesNothingButCountsAsAChange) {
    createAndEdit("tb");
    key("1");
    key("A");  // colour -1
    key("SPACE");
    const auto after = snap();
    key("ESC");
    const auto question = snap();
    key("N", kSlowGap);
    key("ESC");
    run();
    // The cell is black as before, yet Escape brings up the question. The editor goes by the fact
    // that something was drawn, not by comparing the picture.
    EXPECT_EQ(shot(after).pixel(gridX(0), gridY(0)), 0);
    EXPECT_EQ(shot(question).visiblePage, 1);
    EXPECT_EQ(shot(question).text(12, 24, 34), "  Save changes to TB.GZB?[Y/N/C]  ");
    // After the answer N the file on disk still holds an untouched sheet.
    EXPECT_EQ(spriteFileBytes(freshSpriteSheet()), readFile("TB.GZB"));
}

TEST_F(DesignerEditor, CopySpriteKeepsTheBackgroundUnderTransparentPixels) {
    createAndEdit("copy");
    // Sprite 1: green at (15, 5). Sprite 3: yellow left half, the rest
    // transparent.
    key("1");
    repeat("A", 4);  // 15 -> -1, 0, 1, 2
    repeat("RIGHT", 15);
    repeat("DOWN", 5);
    key("SPACE");
    key("3");
    repeat("A", 12);  // 2 -> 14
    repeat("LEFT", 15);
    repeat("UP", 5);
    // The box from (0, 0) to (9, 16) covers columns 0 to 9, which is the left half of the sprite.
    key("F");
    repeat("RIGHT", 9);
    repeat("DOWN", 16);
    key("SPACE");
    // "C" on sprite 3 with "3" copies nothing and leaves the question; with
    // Escape nothing either; other keys are ignored until a digit comes.
    key("C");
    key("3");
    const auto same = snap();
    key("C");
    key("ESC");
    const auto escaped = snap();
    key("C");
    // Neither key is a digit. The question stays open through both and then takes the 1 as its
    // answer.
    key("X");
    key("SPACE");
    key("1", kSlowGap);
    const auto copied = snap();
    run();
    EXPECT_EQ(shot(same).text(16, 45, 34), "Copy sprite 3 to what sprite?[1-0]");
    // Sprite 1 is still black in this corner, where a copy would have left yellow.
    EXPECT_EQ(shot(same).pixel(previewPixelX(1, 0), previewPixelY(0)), 0);
    EXPECT_EQ(shot(escaped).pixel(previewPixelX(1, 0), previewPixelY(0)), 0);
    const Shot& c = shot(copied);
    EXPECT_EQ(c.text(16, 45, 35), std::string(35, ' '));
    for (int n : {1, 2, 4, 10}) {
        // Under sprite 3's opaque half sprite 1 is now yellow; elsewhere it
        // keeps its own pixels, and the transparent previews follow it.
        EXPECT_EQ(c.pixel(previewPixelX(n, 0), previewPixelY(0)), 14) << n;
        EXPECT_EQ(c.pixel(previewPixelX(n, 9), previewPixelY(16)), 14) << n;
        EXPECT_EQ(c.pixel(previewPixelX(n, 15), previewPixelY(5)), 2) << n;
        // Column 10 is the first one right of the yellow half, where neither sprite has a pixel of
        // its own.
        EXPECT_EQ(c.pixel(previewPixelX(n, 10), previewPixelY(5)), 0) << n;
    }
    // The grid still shows sprite 3, the current sprite.
    EXPECT_EQ(c.text(12, 58, 3), " 3 ");
    // Sprite 3 is transparent in this cell, so the grid shows the green that sprite 1 has kept.
    EXPECT_EQ(c.pixel(gridX(15), gridY(5)), 2);
}

// The opposite of copying onto the background: here the target is replaced completely, and
// transparent pixels of the source wipe out what was there.
TEST_F(DesignerEditor, CopyOntoAnotherSpriteTakesTransparentPixelsToo) {
    createAndEdit("copy2");
    key("SPACE");  // white at (0, 0) of sprite 2
    key("7");
    // The cursor keeps its place when the sprite changes, so one step right leads to (1, 0).
    key("RIGHT");
    key("SPACE");  // white at (1, 0) of sprite 7
    key("2");
    key("C");
    key("7", kSlowGap);
    const auto s = snap();
    run();
    EXPECT_EQ(shot(s).text(16, 45, 35), std::string(35, ' '));
    EXPECT_EQ(shot(s).pixel(previewPixelX(7, 0), previewPixelY(0)), 15);
    // Sprite 7 had a white dot here. Sprite 2 is transparent at this place, so after the copy the
    // black background shows.
    EXPECT_EQ(shot(s).pixel(previewPixelX(7, 1), previewPixelY(0)), 0);
    // The source keeps its own dot.
    EXPECT_EQ(shot(s).pixel(previewPixelX(2, 0), previewPixelY(0)), 15);
}

TEST_F(DesignerEditor, F1ShowsTheEditorKeysAndComesBackUnchanged) {
    createAndEdit("help");
    key("SPACE");
    const auto before = snap();
    key("F1");
    const auto help = snap();
    key("SPACE");  // used up by the instructions
    const auto after = snap();
    run();
    const Shot& h = shot(help);
    // The instructions are shown on page 1, while the editor is back on page 0 afterwards. The
    // last check compares the whole editor page, marks and status text included.
    EXPECT_EQ(h.visiblePage, 1);
    EXPECT_EQ(h.text(1, 28, 27), "Glomba Zorb Sprite Designer");
    EXPECT_EQ(h.text(4, 35, 12), "Instructions");
    EXPECT_EQ(h.colourOf(4, 35), 7);
    // In the PC character set, codes 0x18 and 0x19 are the up and down arrows, and 0x1b and 0x1a
    // the left and right ones.
    EXPECT_EQ(h.text(7, 10, 1), "\x18");
    EXPECT_EQ(h.text(9, 6, 25), "\x1b       \x1a  =  Move cursor");
    EXPECT_EQ(h.text(11, 10, 1), "\x19");
    EXPECT_EQ(h.text(7, 45, 21), "SPACEBAR  =  Draw dot");
    EXPECT_EQ(h.text(9, 45, 21), "       B  =  Draw box");
    EXPECT_EQ(h.text(11, 45, 28), "       F  =  Draw filled box");
    EXPECT_EQ(h.text(14, 2, 69), "< / > , 1 - 0  =  Change sprite               Q / A  =  Change colour");
    EXPECT_EQ(h.text(16, 14, 17), "C  =  Copy sprite");
    EXPECT_EQ(h.text(19, 14, 17), "S  =  Save sprite");
    EXPECT_EQ(h.text(19, 50, 28), "ESC  =  Exit to files screen");
    EXPECT_EQ(h.colourOf(19, 50), 15);
    EXPECT_EQ(shot(after).visiblePage, 0);
    EXPECT_TRUE(shot(before).page == shot(after).page);
}

}  // namespace
}  // namespace gz::test

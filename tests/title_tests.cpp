/*
 * Checks what the title code paints by reading pixels and text cells back from a drawn page,
 * without a window. The logo tests measure one drawing against a table of letter boxes, for shape,
 * fill and stray pixels, and then against the same logo at another anchor. The later tests draw
 * whole screens and look at text, colours and sample pixels, and one compares a full page with a
 * stored picture. Pixel positions count from 0, text rows and columns from 1, with cells 8 pixels
 * wide and 14 high.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "path.h"
#include "platform/headless/headless.h"
#include "platform/png.h"
#include "screen_text.h"
#include "title.h"
#include "title_block.h"

namespace gz {
namespace {

// The limits are inclusive: with the anchor at 210,60 the G covers columns 190 to 230 and rows 30
// to 80.
struct LetterBox {
    char letter;
    int x1, x2, y1, y2;  // relative to the logo's anchor
    int fill;
    int holes;
};

// Neighbouring boxes lie at least ten columns apart, so the margin regionsOf adds never takes in
// the next letter. A stays last because the pen check reads it with back().
const std::vector<LetterBox> kLetterBoxes = {
    {'G', -20, 20, -30, 20, 4, 0}, {'L', 30, 60, -26, 4, 6, 0},   {'O', 70, 100, -26, 4, 14, 1},
    {'M', 111, 141, -26, 4, 2, 0}, {'B', 151, 181, -26, 4, 1, 2}, {'A', 192, 232, -31, 19, 5, 1},
};

// The four-way connected regions of non-outline pixels of one letter's box,
// seen with a one-pixel margin so that the outside of the letter is the one
// region touching the margin.
struct Regions {
    // A bit is 1 << colour: black alone gives 1, black and colour 4 in one region give 1 + 16 =
    // 17, the sign of a fill that leaked or stopped short.
    int outsideColours = 0;            // bit per colour found outside the letter
    std::vector<int> enclosedColours;  // per enclosed region: bit per colour
};

Regions regionsOf(const Screen& s, int x1, int y1, int x2, int y2) {
    // Both limits count and a margin goes on each side, hence 3: the L, columns 240 to 270, is 31
    // wide and gives w = 33. Local 0,0 is the page's x1 - 1, y1 - 1.
    const int w = x2 - x1 + 3;
    const int h = y2 - y1 + 3;
    std::vector<int> label(static_cast<std::size_t>(w * h), -1);
    Regions result;
    for (int sy = 0; sy < h; ++sy) {
        for (int sx = 0; sx < w; ++sx) {
            if (label[static_cast<std::size_t>(sy * w + sx)] != -1 || s.pixel(x1 - 1 + sx, y1 - 1 + sy) == 15) {
                continue;
            }
            bool touchesMargin = false;
            int colours = 0;
            std::vector<std::pair<int, int>> stack{{sx, sy}};
            // Labelled when pushed, not when popped, so a pixel reached from two neighbours enters
            // the stack once.
            label[static_cast<std::size_t>(sy * w + sx)] = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                touchesMargin = touchesMargin || cx == 0 || cy == 0 || cx == w - 1 || cy == h - 1;
                colours |= 1 << s.pixel(x1 - 1 + cx, y1 - 1 + cy);
                // Four neighbours, not eight: a diagonal step would slip through an outline whose
                // pixels touch only at their corners.
                const int next[4][2] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
                for (const auto& n : next) {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) {
                        continue;
                    }
                    const auto at = static_cast<std::size_t>(n[1] * w + n[0]);
                    if (label[at] == -1 && s.pixel(x1 - 1 + n[0], y1 - 1 + n[1]) != 15) {
                        label[at] = 1;
                        stack.emplace_back(n[0], n[1]);
                    }
                }
            }
            if (touchesMargin) {
                result.outsideColours |= colours;
            } else {
                result.enclosedColours.push_back(colours);
            }
        }
    }
    return result;
}

// The placement path moves the pen to the anchor and has to run first, because the logo is drawn
// from where the pen stands.
Screen logoAt(const char* placement) {
    Screen s;
    drawPath(s, placement);
    drawTitleLogo(s);
    return s;
}

TEST(TitleLogo, EachLetterIsAClosedOutlineFilledInsideItsBox) {
    const Screen s = logoAt("BM210,60");
    for (const LetterBox& b : kLetterBoxes) {
        SCOPED_TRACE(std::string(1, b.letter));
        const int x1 = 210 + b.x1;
        const int x2 = 210 + b.x2;
        const int y1 = 60 + b.y1;
        const int y2 = 60 + b.y2;
        // The outline reaches every side of the box.
        int minX = 999;
        int maxX = -1;
        int minY = 999;
        int maxY = -1;
        // The scan starts one pixel outside the box, so an outline a pixel too large gives minX =
        // x1 - 1, for example, and fails just as one that is too small does.
        for (int y = y1 - 1; y <= y2 + 1; ++y) {
            for (int x = x1 - 1; x <= x2 + 1; ++x) {
                if (s.pixel(x, y) == 15) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        }
        EXPECT_EQ(minX, x1);
        EXPECT_EQ(maxX, x2);
        EXPECT_EQ(minY, y1);
        EXPECT_EQ(maxY, y2);
        // One body in the letter's colour, every hole still black, and the
        // outside of the outline untouched.
        const Regions r = regionsOf(s, x1, y1, x2, y2);
        EXPECT_EQ(r.outsideColours, 1 << 0);
        int bodies = 0;
        int holes = 0;
        for (int colours : r.enclosedColours) {
            // Compared whole, not bit by bit: a region that mixes the fill with black counts as
            // neither body nor hole.
            bodies += colours == 1 << b.fill ? 1 : 0;
            holes += colours == 1 << 0 ? 1 : 0;
        }
        EXPECT_EQ(bodies, 1);
        EXPECT_EQ(holes, b.holes);
        // With one body and the right number of holes found, this leaves no room for a further
        // region of another or mixed colour.
        EXPECT_EQ(static_cast<int>(r.enclosedColours.size()), 1 + b.holes);
    }
}

TEST(TitleLogo, DrawsNothingOutsideTheLetterBoxes) {
    const Screen s = logoAt("BM210,60");
    int stray = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            bool inBox = false;
            for (const LetterBox& b : kLetterBoxes) {
                inBox = inBox || (x >= 210 + b.x1 && x <= 210 + b.x2 && y >= 60 + b.y1 && y <= 60 + b.y2);
            }
            stray += !inBox && s.pixel(x, y) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(stray, 0);
    // The pen is left inside the last letter's body, in white.
    const LetterBox& a = kLetterBoxes.back();
    EXPECT_GE(s.pen().x, 210 + a.x1);
    EXPECT_LE(s.pen().x, 210 + a.x2);
    EXPECT_GE(s.pen().y, 60 + a.y1);
    EXPECT_LE(s.pen().y, 60 + a.y2);
    EXPECT_EQ(s.pixel(s.pen().x, s.pen().y), a.fill);
    EXPECT_EQ(s.pen().colour, 15);
}

TEST(TitleLogo, MovesWithItsAnchor) {
    const Screen title = logoAt("BM210,60");
    const Screen game = logoAt("BM360,45");
    int differing = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            // From 210,60 to 360,45 is 150 right and 15 up, so game pixel 400,40 must equal title
            // pixel 250,55. For x below 150 the title position is off the page, so this also
            // counts on pixel() reading as black there.
            differing += game.pixel(x, y) != title.pixel(x - 150, y + 15) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(game.pen().x, title.pen().x + 150);
    EXPECT_EQ(game.pen().y, title.pen().y - 15);
}

TEST(TitleScreen, FramedPanelWithTheSpacedWordInTheTextColour) {
    // Two colours show that the word follows the screen's current text colour and that drawing
    // leaves that colour set.
    for (int colour : {15, 4}) {
        Screen s;
        s.setTextColour(colour);
        drawTitleScreen(s);
        const Page& page = s.page(0);
        EXPECT_EQ(test::textAt(page, 6, 34, 13), "Z   O   R   B");
        EXPECT_EQ(test::textColourAt(page, 6, 34), colour);
        EXPECT_EQ(s.textColour(), colour);
        EXPECT_EQ(s.cursorRow(), 7);
        EXPECT_EQ(s.cursorColumn(), 1);
        // Grey screen, raised edge, sunken black panel.
        EXPECT_EQ(s.pixel(0, 0), 15);
        EXPECT_EQ(s.pixel(639, 349), 8);
        EXPECT_EQ(s.pixel(10, 200), 7);
        EXPECT_EQ(s.pixel(630, 200), 7);
        EXPECT_EQ(s.pixel(19, 200), 8);
        EXPECT_EQ(s.pixel(20, 200), 8);
        EXPECT_EQ(s.pixel(621, 50), 15);
        EXPECT_EQ(s.pixel(620, 49), 8);
        EXPECT_EQ(s.pixel(320, 302), 15);
        EXPECT_EQ(s.pixel(320, 200), 0);
        // The logo straddles the panel's top edge: the middle letters'
        // bodies on both sides of it.
        EXPECT_EQ(s.pixel(211 + 30, 60 - 25), 6);
        // The L fills columns 240 to 270 and rows 34 to 64, so column 241 at rows 35 and 63 is one
        // pixel inside its outline, above and below the panel's edge near row 49.
        EXPECT_EQ(s.pixel(211 + 30, 60 + 3), 6);
    }
}

TEST(StartupTitle, BareTitleOnPageOneThenTheFinishedScreenOnPageZero) {
    HeadlessPlatform platform;
    showStartupTitle(platform);
    Screen& s = platform.screen();
    EXPECT_EQ(s.activePage(), 0);
    EXPECT_EQ(s.visiblePage(), 0);

    const Page& bare = s.page(1);
    EXPECT_EQ(test::textAt(bare, 12, 35, 12), "GLOMBA ZORB!");
    int elsewhere = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            // Row 12, columns 35 to 46, as pixels: y 154 to 167 and x 272 to 367.
            const bool inTitle = y >= 11 * 14 && y < 12 * 14 && x >= 34 * 8 && x < 46 * 8;
            elsewhere +=
                !inTitle && bare[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] != 0;
        }
    }
    EXPECT_EQ(elsewhere, 0);

    const Page& title = s.page(0);
    EXPECT_EQ(test::textAt(title, 6, 34, 13), "Z   O   R   B");
    EXPECT_EQ(test::textColourAt(title, 6, 34), 15);
    EXPECT_EQ(test::textAt(title, 19, 36, 9), "Version 3");
    EXPECT_EQ(test::textColourAt(title, 19, 36), 7);
    EXPECT_EQ(test::textAt(title, 20, 31, 20), "Programmed by Zintar");
    EXPECT_EQ(test::textColourAt(title, 20, 31), 7);
    EXPECT_EQ(s.textColour(), 7);
}

TEST(StartupTitle, MatchesTheReferencePicture) {
    HeadlessPlatform platform;
    showStartupTitle(platform);
    const Page& page = platform.screen().page(0);
    const auto reference = readPagePng(std::string(GZORB_TEST_DATA) + "/title.png");
    if (!reference || *reference != page) {
        // FAIL leaves the test at once, so the drawn page is saved before it for comparison by
        // eye.
        const std::string actual = std::string(GZORB_BINARY_DIR) + "/title-ACTUAL.png";
        writePagePng(actual, page);
        FAIL() << "title screen differs from tests/data/title.png (or it is unreadable); see " << actual;
    }
}

TEST(DesignerTitleBlock, SpacedWordsAndTheLogoWithoutFrames) {
    HeadlessPlatform platform;
    Screen& s = platform.screen();
    s.setMode(VideoMode::Graphics);
    s.setTextColour(7);
    drawDesignerTitleBlock(s);
    const Page& page = s.page(0);
    EXPECT_EQ(test::textAt(page, 6, 34, 13), "Z   O   R   B");
    EXPECT_EQ(test::textColourAt(page, 6, 34), 7);
    EXPECT_EQ(test::textAt(page, 7, 26, 29), "S P R I T E   D E S I G N E R");
    EXPECT_EQ(test::textColourAt(page, 7, 26), 7);
    EXPECT_EQ(s.textColour(), 7);

    // Outside the two lines of text the page is the logo alone, as drawn
    // from the title picture's anchor.
    const Screen logo = logoAt("BM210,60");
    auto inText = [](int x, int y) {
        // Row 6, columns 34 to 46, is y 70 to 83 and x 264 to 367; row 7, columns 26 to 54, is y
        // 84 to 97 and x 200 to 431.
        return (y >= 5 * 14 && y < 6 * 14 && x >= 33 * 8 && x < 46 * 8) ||
               (y >= 6 * 14 && y < 7 * 14 && x >= 25 * 8 && x < 54 * 8);
    };
    int differing = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            differing += !inText(x, y) && s.pixel(x, y) != logo.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace gz

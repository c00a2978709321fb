#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "path.h"

namespace gz {
namespace {

// A run of pixels of one colour: a column (x1 == x2) or a row (y1 == y2).
struct Stroke {
    int x1, y1, x2, y2, colour;
};

// The page the runs paint over a black page, drawn without the code under
// test.
Page pageOf(const std::vector<Stroke>& runs) {
    Page page{};
    for (const Stroke& r : runs) {
        for (int y = r.y1; y <= r.y2; ++y) {
            for (int x = r.x1; x <= r.x2; ++x) {
                page[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] =
                    static_cast<std::uint8_t>(r.colour);
            }
        }
    }
    return page;
}

int differingPixels(const Page& a, const Page& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        count += a[i] != b[i] ? 1 : 0;
    }
    return count;
}

TEST(PathFrames, SunkenPanelLinesPaintExactlyTheirEdges) {
    struct Case {
        const char* commands;
        std::vector<Stroke> runs;  // later runs overwrite earlier ones, as drawn
        int penX, penY;
    };
    const std::vector<Case> cases = {
        {"C8BM19,301U252R601BF1C15D252L601",
         {{19, 49, 19, 301, 8}, {19, 49, 620, 49, 8}, {621, 50, 621, 302, 15}, {20, 302, 621, 302, 15}},
         20,
         302},
        {"C8BM20,300U250R599BF1C15D250L599",
         {{20, 50, 20, 300, 8}, {20, 50, 619, 50, 8}, {620, 51, 620, 301, 15}, {21, 301, 620, 301, 15}},
         21,
         301},
    };
    for (const Case& c : cases) {
        Screen s;
        drawPath(s, c.commands);
        EXPECT_EQ(differingPixels(s.page(0), pageOf(c.runs)), 0) << c.commands;
        EXPECT_EQ(s.pen().x, c.penX) << c.commands;
        EXPECT_EQ(s.pen().y, c.penY) << c.commands;
        EXPECT_EQ(s.pen().colour, 15) << c.commands;
    }
    Screen s;
    drawPath(s, cases[0].commands);
    EXPECT_EQ(s.pixel(621, 50), 15);
    EXPECT_EQ(s.pixel(620, 49), 8);
}

TEST(PathFrames, ScreenEdgeIsRaisedTwoPixelsWide) {
    Screen s;
    drawPath(s, "BM0,348C15U348R638C8BF1D348L639C15BM1,347U346R636C8BF1D346L637");
    for (int y = 2; y <= 347; ++y) {
        ASSERT_EQ(s.pixel(0, y), 15) << y;
        ASSERT_EQ(s.pixel(1, y), 15) << y;
        ASSERT_EQ(s.pixel(638, y), 8) << y;
        ASSERT_EQ(s.pixel(639, y), 8) << y;
    }
    for (int x = 2; x <= 637; ++x) {
        ASSERT_EQ(s.pixel(x, 0), 15) << x;
        ASSERT_EQ(s.pixel(x, 1), 15) << x;
        ASSERT_EQ(s.pixel(x, 348), 8) << x;
        ASSERT_EQ(s.pixel(x, 349), 8) << x;
    }
    int inside = 0;
    for (int y = 2; y <= 347; ++y) {
        for (int x = 2; x <= 637; ++x) {
            inside += s.pixel(x, y) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(s.pen().x, 1);
    EXPECT_EQ(s.pen().y, 348);
}

TEST(PathCommands, EachMovementGoesItsWayAndDrawsBothEnds) {
    struct Case {
        const char* commands;
        int dx, dy;  // unit step of the stroke
    };
    const std::vector<Case> cases = {
        {"U3", 0, -1}, {"D3", 0, 1}, {"L3", -1, 0}, {"R3", 1, 0},
        {"E3", 1, -1}, {"F3", 1, 1}, {"G3", -1, 1}, {"H3", -1, -1},
    };
    for (const Case& c : cases) {
        Screen s;
        drawPath(s, std::string("C4BM50,50") + c.commands);
        EXPECT_EQ(s.pen().x, 50 + 3 * c.dx) << c.commands;
        EXPECT_EQ(s.pen().y, 50 + 3 * c.dy) << c.commands;
        int lit = 0;
        for (int i = 0; i <= 3; ++i) {
            EXPECT_EQ(s.pixel(50 + i * c.dx, 50 + i * c.dy), 4) << c.commands << " step " << i;
        }
        for (int y = 40; y <= 60; ++y) {
            for (int x = 40; x <= 60; ++x) {
                lit += s.pixel(x, y) != 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(lit, 4) << c.commands;
    }
}

TEST(PathCommands, AbsoluteMoveDrawsUnlessBlind) {
    Screen s;
    drawPath(s, "C2BM10,10M20,10");
    for (int x = 10; x <= 20; ++x) {
        EXPECT_EQ(s.pixel(x, 10), 2) << x;
    }
    EXPECT_EQ(s.pen().x, 20);
    EXPECT_EQ(s.pen().y, 10);
}

TEST(PathCommands, BlindAbsoluteMoveChangesNothingButThePen) {
    Screen s;
    s.fillBox(0, 0, 639, 349, 3);
    s.setPixel(210, 60, 9);
    drawPath(s, "C6");
    const Page before = s.page(0);
    drawPath(s, "BM210,60");
    EXPECT_EQ(s.pen().x, 210);
    EXPECT_EQ(s.pen().y, 60);
    EXPECT_EQ(s.pen().colour, 6);
    EXPECT_EQ(differingPixels(s.page(0), before), 0);
}

TEST(PathCommands, BlindPrefixCoversOnlyTheNextMove) {
    Screen s;
    drawPath(s, "C15BM10,10BR5R5");
    for (int x = 10; x <= 14; ++x) {
        EXPECT_EQ(s.pixel(x, 10), 0) << x;
    }
    for (int x = 15; x <= 20; ++x) {
        EXPECT_EQ(s.pixel(x, 10), 15) << x;
    }

    // "BU1P4,15": the pen steps up one pixel undrawn and the fill starts there.
    Screen f;
    f.box(10, 10, 30, 30, 15);
    drawPath(f, "C15BM20,21BU1P4,15");
    EXPECT_EQ(f.pen().x, 20);
    EXPECT_EQ(f.pen().y, 20);
    EXPECT_EQ(f.pixel(20, 21), 4);
    EXPECT_EQ(f.pixel(20, 20), 4);
    EXPECT_EQ(f.pixel(11, 29), 4);
}

TEST(PathCommands, PenColourIsNotTheTextColour) {
    Screen s;
    s.setTextColour(14);
    drawPath(s, "C4");
    EXPECT_EQ(s.textColour(), 14);
    EXPECT_EQ(s.pen().colour, 4);
}

TEST(PathCommands, PenStartsAtPageCentreInWhiteAndDrawsClipped) {
    Screen s;
    EXPECT_EQ(s.pen().x, 320);
    EXPECT_EQ(s.pen().y, 175);
    EXPECT_EQ(s.pen().colour, 15);
    drawPath(s, "BM5,5L10");
    EXPECT_EQ(s.pen().x, -5);
    EXPECT_EQ(s.pixel(0, 5), 15);
    drawPath(s, "C2R10");
    EXPECT_EQ(s.pixel(5, 5), 2);
    EXPECT_EQ(s.pen().x, 5);
}

TEST(PathCommands, HugeMovesNeitherOverflowNorLoseThePage) {
    Screen s;
    // A thousand blind moves of the largest step the reader takes would
    // carry an int pen far past its range; the pen stops 100 million
    // pixels out.
    std::string away;
    for (int i = 0; i < 1000; ++i) {
        away += "BR9999999";
    }
    drawPath(s, away);
    EXPECT_EQ(s.pen().x, 100'000'000);
    EXPECT_EQ(s.pen().y, 175);
    // Lines from far off the page still paint exactly their part on it.
    drawPath(s, "C3BM9999999,9999999M0,0");
    for (int k = 0; k < kScreenHeight; ++k) {
        EXPECT_EQ(s.pixel(k, k), 3) << k;
    }
    drawPath(s, "C5BM0,20BL9999999R9999999R9999999");
    EXPECT_EQ(s.pen().x, 9'999'999);
    for (int x = 0; x < kScreenWidth; ++x) {
        EXPECT_EQ(s.pixel(x, 20), 5) << x;
    }
    EXPECT_EQ(s.pixel(0, 21), 0);
}

// A diamond of 45-degree strokes around a square hole: the fixture for the
// fill rules.
class PathFill : public ::testing::Test {
protected:
    void SetUp() override {
        drawPath(s, "C15BM100,40F30G30H30E30");  // diamond, centre (100, 70)
        drawPath(s, "BM95,65R10D10L10U10");      // square hole
    }
    int count(int colour, bool insideDiamond) const {
        int n = 0;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const bool inside = std::abs(x - 100) + std::abs(y - 70) < 30;
                n += (inside == insideDiamond && s.pixel(x, y) == colour) ? 1 : 0;
            }
        }
        return n;
    }
    Screen s;
};

TEST_F(PathFill, FillStaysInsideDiagonalOutlineAndSparesTheHole) {
    drawPath(s, "BM100,45P4,15");
    EXPECT_EQ(count(4, false), 0);  // nothing leaks through the diagonal steps
    EXPECT_EQ(s.pixel(100, 45), 4);
    EXPECT_EQ(s.pixel(80, 70), 4);
    EXPECT_EQ(s.pixel(100, 94), 4);
    for (int y = 66; y <= 74; ++y) {
        for (int x = 96; x <= 104; ++x) {
            ASSERT_EQ(s.pixel(x, y), 0) << x << "," << y;
        }
    }
    // Every pixel of the body took the fill: only the hole and the outlines
    // are left unfilled inside the diamond.
    EXPECT_EQ(count(0, true), 81);
}

TEST_F(PathFill, FillStartedOnTheBorderColourDoesNothing) {
    const Page before = s.page(0);
    drawPath(s, "BM100,40P4,15");
    EXPECT_EQ(differingPixels(s.page(0), before), 0);
    EXPECT_EQ(s.pen().x, 100);
    EXPECT_EQ(s.pen().y, 40);
}

}  // namespace
}  // namespace gz

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "screen_text.h"
#include "text.h"

namespace gz {
namespace {

TEST(ScreenText, PrintPaintsWholeCellsAndReadsBack) {
    Screen s;
    s.fillBox(0, 0, 639, 349, 7);
    s.setTextColour(14);
    s.printAt(3, 5, "HI");
    EXPECT_EQ(test::textAt(s.page(0), 3, 5, 2), "HI");
    EXPECT_EQ(test::textColourAt(s.page(0), 3, 5), 14);
    // The cell background is colour 0, not what was under it.
    EXPECT_EQ(s.pixel(4 * 8, 2 * 14), 0);
    EXPECT_EQ(s.pixel(4 * 8 - 1, 2 * 14), 7);
}

TEST(ScreenText, CentreColumnsRoundHalfToEven) {
    Screen s;
    centreText(s, 12, " M A I N   M E N U");
    EXPECT_EQ(test::textAt(s.page(0), 12, 32, 18), " M A I N   M E N U");
    EXPECT_EQ(s.cursorRow(), 13);
    EXPECT_EQ(s.cursorColumn(), 1);
    for (auto [length, column] : std::vector<std::pair<int, int>>{{18, 32}, {21, 30}, {13, 34}, {11, 36}, {33, 24}, {80, 1}, {0, 41}}) {
        EXPECT_EQ(centreColumn(length), column) << length;
    }
}

}  // namespace
}  // namespace gz

/*
 * Tests the two information screens, the key help and the rolling credits, as the menu would call
 * them. Keys come from a hook while the screen is up, because keys typed ahead must not close the
 * help. For the credits, the expected window is rebuilt pixel by pixel from creditLines() and
 * compared with a page caught during the roll. Elapsed time on the headless clock then shows that
 * the roll moves one pixel row per tick.
 */
#include <gtest/gtest.h>

#include "info.h"
#include "shell_fixture.h"
#include "text.h"

namespace gz {
namespace {

class InfoTest : public test::ShellTest {
protected:
    // Paints the surroundings the screens are tested against: grey everywhere, with a black panel
    // from (20, 50) to (619, 300). Sounds are on so that closing effects leave tones to count.
    void SetUp() override {
        ShellTest::SetUp();
        screen().setMode(VideoMode::Graphics);
        screen().fillBox(0, 0, 639, 349, 7);
        screen().fillBox(20, 50, 619, 300, 0);
        game().settings.soundsOn = 1;
    }
};

TEST_F(InfoTest, HowToPlayListsTheKeys) {
    // Covers the black panel with grey too, otherwise the blanked rectangle could not be told from
    // its background.
    screen().fillBox(0, 0, 639, 349, 7);
    answerWhenShown(0, "x");
    EXPECT_EQ(howToPlay(game()), NextScreen::MenuBody);
    EXPECT_EQ(text(9, 30, 21), "H O W   T O   P L A Y");
    EXPECT_EQ(colour(9, 30), 7);
    EXPECT_EQ(text(12, 25, 31), "\x1b   \x1a = MOVE BLOCK LEFT & RIGHT");
    EXPECT_EQ(text(13, 25, 23), "  \x19   = MOVE BLOCK DOWN");
    EXPECT_EQ(text(15, 25, 33), "<   > = ROTATE BLOCK LEFT & RIGHT");
    EXPECT_EQ(text(17, 29, 23), "P = PAUSE    ESC = EXIT");
    EXPECT_EQ(text(18, 29, 27), "Q = RESTART    R = EYE REST");
    for (int row : {12, 13, 15, 17, 18}) {
        EXPECT_EQ(colour(row, 31), 7) << row;
    }
    // Rows 9..20, columns 20..59 were blanked over the grey.
    EXPECT_EQ(screen().pixel(19 * 8, 8 * 14), 0);
    // Column 20 starts at pixel 19 * 8 = 152, so 151 is the last one that must stay grey.
    EXPECT_EQ(screen().pixel(19 * 8 - 1, 8 * 14), 7);
}

TEST_F(InfoTest, HowToPlayClosesOnAnyKeyTypedAfterItAppeared) {
    for (const std::string& key : {std::string("\x1b"), std::string("\0K", 2), std::string("a")}) {
        platform().clearTones();
        platform().pushKey("q");  // typed ahead: must not close the screen
        answerWhenShown(0, key);
        // The waiting "q" would end the screen with almost no time passed if it were taken; the
        // real answer comes only after the screen has shown.
        const double start = platform().elapsed();
        EXPECT_EQ(howToPlay(game()), NextScreen::MenuBody);
        EXPECT_GT(platform().elapsed() - start, 0.01);
        EXPECT_EQ(platform().bufferedKeys(), 0u);
        ASSERT_EQ(platform().tones().size(), 48u);  // effect 2
        EXPECT_EQ(platform().tones().front().frequencyHz, 1000);
    }
}

TEST_F(InfoTest, CreditLinesAreTheBuiltInList) {
    const std::vector<std::string>& lines = creditLines();
    ASSERT_EQ(lines.size(), 44u);
    EXPECT_EQ(lines[0], "GLOMBA ZORB");
    EXPECT_EQ(lines[2], "VERSION 1.8");
    EXPECT_EQ(lines[14], "ORIGINAL CAST");
    EXPECT_EQ(lines[33], "GUS THE SQUARE (BACKGROUND)");
    EXPECT_EQ(lines[43], "(MAYBE)");
    // Cast names each followed by one empty line; every line fits the
    // 300-pixel window when centred.
    for (std::size_t i = 17; i <= 33; i += 2) {
        EXPECT_FALSE(lines[i].empty()) << i;
        EXPECT_TRUE(lines[i + 1].empty()) << i;
    }
    for (const std::string& line : lines) {
        const int first = centreColumn(line.size());
        // In whole columns the window holds 20 to 56: column 20 starts at pixel 152 and column 56
        // ends at 447. A line longer than 37 characters cannot fit.
        EXPECT_GE((first - 1) * 8, 150) << line;
        EXPECT_LE((first - 1 + static_cast<int>(line.size())) * 8 - 1, 449) << line;
    }
}

// Page rows of `line` as the roll typesets it: centred on text row 1.
std::array<std::array<std::uint8_t, 300>, 14> typeset(const std::string& line) {
    // Uses a screen of its own, so building the expected pixels never disturbs the page under
    // test. Only the 300 pixels from x = 150 are kept, so x = 0 in the result is the window's left
    // edge.
    Screen scratch;
    scratch.setTextColour(15);
    centreText(scratch, 1, line);
    std::array<std::array<std::uint8_t, 300>, 14> rows{};
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 300; ++x) {
            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(scratch.pixel(150 + x, y));
        }
    }
    return rows;
}

// True when the window (150..449, 84..300) of `page` shows the roll after
// `steps` pixel steps over a window that was black.
bool windowAfterSteps(const Page& page, int steps) {
    std::vector<std::string> roll = creditLines();
    // Adds the twelve empty lines that follow the text in the roll.
    roll.resize(roll.size() + 12);
    // Lines before the start or past the end of the roll count as black, which covers window rows
    // the text has not reached.
    auto pixelOf = [&](int line, int row, int x) -> int {
        if (line < 0 || line >= static_cast<int>(roll.size())) {
            return 0;
        }
        return typeset(
            roll[static_cast<std::size_t>(line)])[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)];
    };
    for (int y = 84; y <= 300; ++y) {
        for (int x = 0; x < 300; ++x) {
            int expected = 0;
            if (y == 300) {
                expected = pixelOf((steps - 1) / 13, (steps - 1) % 13 + 1, x);
            } else if (const int u = y - 300 + steps; u >= 0) {
                expected = pixelOf(u / 13, u % 13, x);
            }
            if (page[static_cast<std::size_t>(y * kScreenWidth + 150 + x)] != expected) {
                return false;
            }
        }
    }
    return true;
}

// True when the 13 typeset pixel rows of `line` stand somewhere in the window.
bool windowContains(const Page& page, const std::string& line) {
    const auto rows = typeset(line);
    // Tries each height at which 13 rows fit, so the last top tried is 288. The match flag ends
    // both inner loops at the first differing pixel.
    for (int top = 84; top + 12 <= 300; ++top) {
        bool match = true;
        for (int r = 0; r < 13 && match; ++r) {
            for (int x = 0; x < 300 && match; ++x) {
                match = page[static_cast<std::size_t>((top + r) * kScreenWidth + 150 + x)] ==
                        rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)];
            }
        }
        if (match) {
            return true;
        }
    }
    return false;
}

TEST_F(InfoTest, CreditsScrollOnePixelRowPerTickAndAKeyStopsThem) {
    // Half a tick past the fortieth keeps the key away from a tick boundary, so the step count
    // does not hang on rounding.
    const double keyAt = 40.5 * kTickSeconds;
    bool pushed = false;
    Page last{};
    setHook([&](HeadlessPlatform& p) {
        if (!pushed && p.elapsed() > keyAt) {
            p.pushKey("k");
            pushed = true;
        } else if (pushed) {
            // Overwritten at each later poll, so it ends up holding the window as last seen before
            // the roll returned.
            last = p.screen().page(0);
        }
    });
    EXPECT_EQ(creditsRoll(game()), NextScreen::MenuBody);
    EXPECT_EQ(platform().bufferedKeys(), 0u);  // the key was used up

    int steps = -1;
    // Finds the step count by trying them in turn. If none matches, steps stays -1 and the lower
    // bound below fails.
    for (int s = 1; s < 120 && steps < 0; ++s) {
        if (windowAfterSteps(last, s)) {
            steps = s;
        }
    }
    // One step per tick, and at most one more after the key.
    EXPECT_GE(steps, 40);
    EXPECT_LE(steps, 42);

    // Afterwards the window and the panel beside it are black down to row 300.
    EXPECT_EQ(screen().pixel(20, 84), 0);
    EXPECT_EQ(screen().pixel(619, 300), 0);
    // Column 19 lies just outside the panel, so the final clearing must leave it grey.
    EXPECT_EQ(screen().pixel(19, 200), 7);
    EXPECT_EQ(text(23, 24, 33), "  PRESS ANY KEY TO EXIT CREDITS  ");
    EXPECT_EQ(colour(23, 26), 15);
    EXPECT_EQ(screen().activePage(), 0);
    EXPECT_EQ(screen().visiblePage(), 0);
}

TEST_F(InfoTest, CreditsLeftAloneRunThroughEveryLineAndTwelveEmptyOnes) {
    // Something inside the window scrolls out; something beside it stays
    // until the end clears the panel.
    screen().setTextColour(15);
    // Column 36 starts at x = 280, inside the window; the tile text at column 4 starts at x = 24,
    // in the panel but left of the window.
    screen().printAt(10, 36, "MENU ITEM");
    screen().printAt(10, 4, "TILE");
    bool sawGus = false;
    bool tileStayed = true;
    long polls = 0;
    setHook([&](HeadlessPlatform& p) {
        // Searching the window for a line is slow, so only one poll in 100000 does it. That is
        // often enough to catch the line on its way up.
        if (++polls % 100000 == 0) {
            const Page& shown = p.screen().page(0);
            sawGus = sawGus || windowContains(shown, "GUS THE SQUARE (BACKGROUND)");
            tileStayed = tileStayed && test::textAt(shown, 10, 4, 4) == "TILE";
        }
    });
    const double start = platform().elapsed();
    creditsRoll(game());
    const double ticks = (platform().elapsed() - start) / kTickSeconds;
    // 44 lines and 12 empty ones of 13 pixel rows each make 56 * 13 = 728 steps, one per tick.
    EXPECT_GT(ticks, 727);
    EXPECT_LT(ticks, 729.5);
    EXPECT_TRUE(sawGus);
    EXPECT_TRUE(tileStayed);
    EXPECT_EQ(text(10, 4, 4), "    ");
    EXPECT_EQ(text(10, 36, 9), "         ");
}

}  // namespace
}  // namespace gz

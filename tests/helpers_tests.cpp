/*
 * Checks the small routines for waiting on keys, playing sound effects and centring text, by
 * running them against a headless platform whose key buffer, tone log and clock can be read back.
 * Key tests queue keys beforehand or push one from a poll hook during the wait, then look at what
 * is left in the buffer. Sound tests compare the recorded tones, and text tests read characters
 * and pixels back from a Screen. Platforms and screens are built anew for a test or a case, so no
 * tones or pixels carry over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects.h"
#include "platform/headless/headless.h"
#include "screen_text.h"
#include "text.h"

namespace gz {
namespace {

TEST(KeyWait, ModeOneDropsEveryTypedAheadKey) {
    HeadlessPlatform p;
    p.typeText("abc");
    // The length must be given: a plain literal would end at its leading zero byte and push an
    // empty string.
    p.pushKey(std::string("\0H", 2));
    keyWait(p, 1);
    EXPECT_EQ(p.bufferedKeys(), 0u);

    // An empty buffer returns at once: discarding is work, not a wait, so
    // a redraw that discards after every tile takes no waiting time. A key
    // read after it waits again.
    const double before = p.elapsed();
    keyWait(p, 1);
    EXPECT_EQ(p.elapsed(), before);
    p.inkey();
    EXPECT_GT(p.elapsed(), before);
}

TEST(KeyWait, ModeTwoReturnsOnlyOnANewKeyAndSwallowsIt) {
    HeadlessPlatform p;
    keyWait(p, 1);
    bool pressed = false;
    // The key arrives only once half a second has passed, so the wait must really poll until then.
    // The flag keeps later polls from pushing a second key, which would be left over for the
    // inkey() check.
    p.setPollHook([&](HeadlessPlatform& hp) {
        if (!pressed && hp.elapsed() > 0.5) {
            pressed = true;
            hp.pushKey("X");
        }
    });
    keyWait(p, 2);
    EXPECT_TRUE(pressed);
    EXPECT_GT(p.elapsed(), 0.5);
    EXPECT_EQ(p.inkey(), "");  // the caller never sees the key
}

TEST(KeyWait, ModeTwoTakesAWaitingKeyAtOnceAndOtherModesDoNothing) {
    HeadlessPlatform p;
    p.typeText("12");
    keyWait(p, 2);
    EXPECT_EQ(p.bufferedKeys(), 1u);
    EXPECT_EQ(p.inkey(), "2");
    p.typeText("34");
    keyWait(p, 0);
    keyWait(p, 3);
    EXPECT_EQ(p.bufferedKeys(), 2u);
}

TEST(PlayEffect, SweepsPlayTheirTonesInOrder) {
    struct Case {
        int effect;
        std::size_t tones;
        double first, last;
    };
    // The end points fit even steps: effect 1 rises by 20 Hz, 50 + 47 * 20 = 990, which makes 48
    // tones.
    const std::vector<Case> cases = {
        {1, 48, 50, 990}, {2, 48, 1000, 60}, {3, 21, 100, 500}, {4, 21, 500, 100}, {5, 190, 1200, 40}};
    for (const Case& c : cases) {
        HeadlessPlatform p;
        playEffect(p, 1, c.effect);
        const std::vector<Tone>& t = p.tones();
        // Stops the test on a wrong count, so front() and back() never read an empty list.
        ASSERT_EQ(t.size(), c.tones) << c.effect;
        EXPECT_EQ(t.front().frequencyHz, c.first) << c.effect;
        EXPECT_EQ(t.back().frequencyHz, c.last) << c.effect;
        for (const Tone& tone : t) {
            ASSERT_EQ(tone.durationTicks, 0.1) << c.effect;
        }
    }
}

TEST(PlayEffect, GameOverSweepIsFourRunsBackToBack) {
    HeadlessPlatform p;
    playEffect(p, 1, 5);
    const std::vector<Tone>& t = p.tones();
    // With steps of 10 Hz the runs are 1200 to 700, 1000 to 500, 700 to 300 and 500 to 40. They
    // start at indexes 0, 51, 102 and 143.
    ASSERT_EQ(t.size(), 51u + 51u + 41u + 47u);
    // The last tone of each run and the first of the next.
    for (auto [index, hz] : std::vector<std::pair<std::size_t, double>>{
             {50, 700}, {51, 1000}, {101, 500}, {102, 700}, {142, 300}, {143, 500}}) {
        EXPECT_EQ(t[index].frequencyHz, hz) << index;
    }
}

TEST(PlayEffect, FallingSweepStopsBeforePassingItsEnd) {
    HeadlessPlatform p;
    playEffect(p, 1, 2);
    for (const Tone& tone : p.tones()) {
        // Steps of 20 down from 1000 reach 60 and would go on to 40, so 50 is stepped over and
        // must not be added as a last tone.
        EXPECT_NE(tone.frequencyHz, 50);
    }
}

TEST(PlayEffect, SilentUnlessSoundsAreOnAndTheEffectExists) {
    // The flag must equal 1 exactly: 2 and 0.5 are non-zero and still silent. Effects 0 and 6 lie
    // just outside the numbers that play.
    for (auto [soundsOn, effect] :
         std::vector<std::pair<double, int>>{{0, 1}, {2, 1}, {0.5, 5}, {1, 6}, {0, 6}, {1, 0}}) {
        HeadlessPlatform p;
        const double before = p.elapsed();
        playEffect(p, soundsOn, effect);
        EXPECT_TRUE(p.tones().empty()) << soundsOn << " " << effect;
        EXPECT_EQ(p.elapsed(), before);
    }
}

TEST(Click, OneShortToneOnlyWithSoundsOn) {
    HeadlessPlatform p;
    click(p, 0, 300);
    EXPECT_TRUE(p.tones().empty());
    click(p, 1, 300);
    EXPECT_EQ(p.tones(), (std::vector<Tone>{{300, 0.1}}));
}

TEST(CentreText, PrintsFromTheCentringColumnAndEndsTheLine) {
    struct Case {
        std::string text;
        int column;
    };
    // The columns fit 41 - length / 2 with halves rounded to the even number: 33 characters give
    // 24.5 and so 24, 11 give 35.5 and so 36.
    const std::vector<Case> cases = {
        {" PRESS SPACE TO VIEW HIGH SCORES ", 24},
        {"HOW TO PLAY", 36},
        {" M A I N   M E N U", 32},
        {"GLOMBA ZORB!", 35},
    };
    for (const Case& c : cases) {
        Screen s;
        s.fillBox(0, 0, 639, 349, 9);  // anything not printed on stays as it was
        s.setTextColour(14);
        centreText(s, 10, c.text);
        const int length = static_cast<int>(c.text.size());
        EXPECT_EQ(test::textAt(s.page(0), 10, c.column, length), c.text);
        // Character cells are 8 by 14 pixels, so these two points lie just left and just right of
        // the text on the top pixel line of row 10.
        EXPECT_EQ(s.pixel((c.column - 1) * 8 - 1, 9 * 14), 9) << c.text;
        EXPECT_EQ(s.pixel((c.column - 1 + length) * 8, 9 * 14), 9) << c.text;
        // Looks at the second character because two of the texts begin with a space, which has no
        // pixels in the text colour.
        EXPECT_EQ(test::textColourAt(s.page(0), 10, c.column + 1), 14) << c.text;
        EXPECT_EQ(s.cursorRow(), 11);
        EXPECT_EQ(s.cursorColumn(), 1);
    }
}

TEST(CentreText, RoundsTheRowAndBlanksAWholeRowWithEightySpaces) {
    Screen s;
    s.fillBox(0, 0, 639, 349, 9);
    centreText(s, 1, std::string(80, ' '));
    for (int x = 0; x < kScreenWidth; ++x) {
        ASSERT_EQ(s.pixel(x, 0), 0) << x;
        ASSERT_EQ(s.pixel(x, 13), 0) << x;
    }
    EXPECT_EQ(s.pixel(0, 14), 9);
    EXPECT_EQ(s.cursorRow(), 2);  // the line end did not scroll

    // Halves go to the even row: 12.5 prints on 12, but 13.5 on 14.
    for (auto [row, printedOn] : std::vector<std::pair<double, int>>{{12.5, 12}, {13.5, 14}, {7.4, 7}}) {
        Screen r;
        centreText(r, row, "X");
        EXPECT_EQ(test::textAt(r.page(0), printedOn, 40, 1), "X") << row;
    }
}

}  // namespace
}  // namespace gz

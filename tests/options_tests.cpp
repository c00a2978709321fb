/*
 * Plays the options screen from queued keys and checks what it leaves behind: the text and colours
 * on the page, the game's settings, the recorded tones and the next screen. The fixture gives each
 * test a page filled with colour 7 and known settings, then a test feeds keys that end in Escape,
 * or in Enter on EXIT OPTIONS, because the screen returns on nothing else used here. Page,
 * settings and tones carry over from one run to the next within a test, so tones are cleared where
 * a second run is judged alone.
 */
#include <gtest/gtest.h>

#include "options.h"
#include "settings_file.h"
#include "shell_fixture.h"

namespace gz {
namespace {

// The length must be given: built from the bare literal, the string would stop at its leading zero
// byte and be empty.
const std::string kUp("\0H", 2);
const std::string kDown("\0P", 2);
const std::string kLeft("\0K", 2);
const std::string kRight("\0M", 2);

class OptionsTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        screen().setMode(VideoMode::Graphics);
        screen().fillBox(0, 0, 639, 349, 7);
        game().settings = Settings{1, 0, 0, 1};
    }

    NextScreen run(const std::string& keys) {
        feedKeys(keys);
        const NextScreen result = optionsScreen(game());
        setHook(nullptr);
        return result;
    }

    // Items stand on every second row, so item 1 is on row 11 and item 5 on row 19. The 19 columns
    // end at column 43, which cuts "SLOW" to "SLO".
    std::string line(int k) { return text(9 + 2 * k, 25, 19); }
};

TEST_F(OptionsTest, LayoutAndHighlight) {
    game().menuChoice = 4;
    EXPECT_EQ(run("\x1b"), NextScreen::MenuBody);
    EXPECT_TRUE(platform().tones().empty());
    EXPECT_EQ(text(9, 33, 13), "O P T I O N S");
    EXPECT_EQ(colour(9, 33), 7);
    EXPECT_EQ(line(1), "        SPEED : SLO");
    EXPECT_EQ(text(11, 41, 4), "SLOW");
    EXPECT_EQ(text(13, 25, 19), "    VIEW NEXT : YES");
    EXPECT_EQ(text(15, 25, 19), "       SOUNDS : ON ");
    EXPECT_EQ(text(17, 25, 19), "SAVE SETTINGS : YES");
    EXPECT_EQ(text(19, 25, 19), "       EXIT OPTIONS");
    // The highlight starts on SPEED whatever it was before.
    EXPECT_EQ(colour(11, 39), 15);
    for (int row : {13, 15, 17, 19}) {
        EXPECT_EQ(colour(row, 39), 8) << row;
    }
    // Rows 9..20, columns 20..59 are blanked; around them nothing changes.
    EXPECT_EQ(screen().pixel(19 * 8, 20 * 14 - 1), 0);
    // Rows and columns count from 1: column 20 starts at x = 152, column 60 at x = 472, and row 20
    // ends at y = 279.
    EXPECT_EQ(screen().pixel(19 * 8 - 1, 20 * 14 - 1), 7);
    EXPECT_EQ(screen().pixel(59 * 8, 9 * 14), 7);
    EXPECT_EQ(screen().pixel(300, 20 * 14), 7);
}

TEST_F(OptionsTest, ArrowsToggleTheHighlightedSettingWithAClickWhenSoundsAreOn) {
    // SPEED, VIEW NEXT and SAVE SETTINGS each switched with either arrow.
    run(kRight + kDown + kLeft + kDown + kDown + kRight + "\x1b");
    EXPECT_EQ(game().settings.fast, 1);
    EXPECT_EQ(game().settings.hideNext, 1);
    EXPECT_EQ(game().settings.saveSettings, 0);
    EXPECT_EQ(game().settings.soundsOn, 1);
    EXPECT_EQ(text(11, 41, 5), "FAST ");
    EXPECT_EQ(text(13, 41, 3), "NO ");
    EXPECT_EQ(text(17, 41, 3), "NO ");
    EXPECT_EQ(colour(17, 39), 15);
    // A switched setting sounds 300 Hz and a move of the highlight 100 Hz, in the order of the six
    // arrows above.
    const std::vector<Tone> expected = {{300, 0.1}, {100, 0.1}, {300, 0.1}, {100, 0.1}, {100, 0.1}, {300, 0.1}};
    EXPECT_EQ(platform().tones(), expected);

    // Back to SLOW: the trailing space of "FAST " blanks the old letter.
    platform().clearTones();
    run(kLeft + "\x1b");
    EXPECT_EQ(text(11, 41, 5), "SLOW ");
    EXPECT_EQ(game().settings.fast, 0);
}

TEST_F(OptionsTest, SoundsOffIsSilentAndOnIsHeard) {
    run(kDown + kDown + kRight + "\x1b");
    EXPECT_EQ(game().settings.soundsOn, 0);
    EXPECT_EQ(text(15, 41, 3), "OFF");
    EXPECT_EQ(platform().tones(), (std::vector<Tone>{{100, 0.1}, {100, 0.1}}));
    platform().clearTones();
    // The moves are silent while sounds are off, but the switch itself clicks, so the new setting
    // decides whether it is heard.
    run(kDown + kDown + kRight + "\x1b");
    EXPECT_EQ(game().settings.soundsOn, 1);
    EXPECT_EQ(platform().tones(), (std::vector<Tone>{{300, 0.1}}));
}

TEST_F(OptionsTest, EnterTogglesSilentlyAndLeavesOnExitOptions) {
    game().settings.soundsOn = 1;
    // Enter on SPEED toggles without a click; arrows on EXIT OPTIONS do
    // nothing; Enter there plays effect 2 and leaves.
    EXPECT_EQ(run("\r" + kUp + kLeft + kRight + "\r"), NextScreen::MenuBody);
    EXPECT_EQ(game().settings.fast, 1);
    const std::vector<Tone>& tones = platform().tones();
    // One tone for Up, which wraps from SPEED to EXIT OPTIONS, then the 48 tones of effect 2.
    ASSERT_EQ(tones.size(), 1u + 48u);
    EXPECT_EQ(tones[0], (Tone{100, 0.1}));
    EXPECT_EQ(tones[1].frequencyHz, 1000);
    EXPECT_EQ(tones.back().frequencyHz, 60);
}

TEST_F(OptionsTest, EnterDropsKeysTypedAheadBeforeItActs) {
    platform().pushKey("\r");
    platform().pushKey(kRight);  // typed ahead: must not switch SPEED back
    // Escape is not queued with the other two keys, since Enter would drop it and leave no key to
    // end the screen.
    answerWhenShown(0, "\x1b");
    EXPECT_EQ(optionsScreen(game()), NextScreen::MenuBody);
    EXPECT_EQ(game().settings.fast, 1);
    EXPECT_TRUE(platform().tones().empty());
}

TEST_F(OptionsTest, UpWrapsToExitAndDownWrapsToSpeed) {
    run(kUp + "\x1b");
    EXPECT_EQ(colour(19, 39), 15);
    EXPECT_EQ(game().menuChoice, 5);
    // The last run left choice 5. Ending on 1 shows that this one began on SPEED again: from 5, Up
    // and Down would end on 5.
    run(kUp + kDown + "\x1b");
    EXPECT_EQ(game().menuChoice, 1);
}

TEST_F(OptionsTest, SpaceShowsTheTableAndKeepsTheScreen) {
    loadSettingsFile(game());
    game().settings.soundsOn = 0;
    bool shown = false;
    test::ShownAnswer closeTable(1, "x");
    setHook([&](HeadlessPlatform& p) {
        if (closeTable(p)) {
            shown = true;
            p.pushKey(kRight);
            p.pushKey("\x1b");
        }
    });
    platform().pushKey(" ");
    EXPECT_EQ(optionsScreen(game()), NextScreen::MenuBody);
    EXPECT_TRUE(shown);
    // The screen came back and the keys after the table still acted.
    EXPECT_EQ(game().settings.fast, 1);
    EXPECT_EQ(text(11, 25, 21), "        SPEED : FAST ");
    EXPECT_EQ(screen().visiblePage(), 0);
}

}  // namespace
}  // namespace gz

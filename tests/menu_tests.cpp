/*
 * Drives mainMenu on a headless platform and checks what it leaves behind: the screen it returns,
 * the text, colours and pixels drawn, the tones played and the time that passed. mainMenu returns
 * only when a key or the idle time ends it, so keys are queued before the call or pushed by a hook
 * while it runs. Most tests share a fixture that prepares the game; the exact idle limit needs a
 * platform with a coarser clock. The last test leaves the menu aside and checks what leaveProgram
 * writes to disk.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "menu.h"
#include "play_fixture.h"
#include "settings_file.h"
#include "shell_fixture.h"

namespace gz {
namespace {

// The length is given because the text starts with a zero byte; built from the bare literal, the
// string would end there and be empty.
const std::string kUp("\0H", 2);
const std::string kDown("\0P", 2);

class MenuTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        loadSettingsFile(game());
        test::fillTestSprites(game().sprites);
        screen().setMode(VideoMode::Graphics);
    }

    // Types the keys (extended ones as "\0x") and runs the menu's body entry.
    NextScreen runBody(const std::string& keys) {
        // Splitting first keeps each two-byte extended key together as one pushed key.
        for (const std::string& key : test::splitKeys(keys)) {
            platform().pushKey(key);
        }
        return mainMenu(game(), false);
    }

    // Counts only tones equal to {100, 0.1}, the click of a move, among all those recorded since
    // the last clearTones.
    int clicks() {
        int n = 0;
        for (const Tone& t : platform().tones()) {
            n += t == Tone{100, 0.1} ? 1 : 0;
        }
        return n;
    }

    // The item rows, in order, that show in white.
    std::vector<int> whiteItems() const {
        std::vector<int> rows;
        for (int row : {12, 14, 16, 18, 20}) {
            // Two columns are looked at because either may fall on a space: column 39 is the gap
            // after HOW in row 14, column 40 the gap after CHANGE in row 16.
            if (colour(row, 39) == 15 || colour(row, 40) == 15) {
                rows.push_back(row);
            }
        }
        return rows;
    }
};

TEST_F(MenuTest, BodyEntryDrawsItemsTilesAndSetName) {
    // Colour 7 everywhere first, so that blanked areas (0) can be told from untouched ones.
    screen().fillBox(0, 0, 639, 349, 7);
    // A choice left from before, which entry must not take over: the white row below is still 12.
    game().menuChoice = 3;
    EXPECT_EQ(runBody("\x1b"), NextScreen::ExitProgram);
    EXPECT_TRUE(platform().tones().empty());

    EXPECT_EQ(text(9, 32, 18), " M A I N   M E N U");
    EXPECT_EQ(colour(9, 33), 7);
    EXPECT_EQ(text(23, 24, 33), " PRESS SPACE TO VIEW HIGH SCORES ");
    EXPECT_EQ(colour(23, 25), 15);
    EXPECT_EQ(text(12, 32, 18), " PLAY GLOMBA-ZORB!");
    EXPECT_EQ(text(14, 36, 11), "HOW TO PLAY");
    EXPECT_EQ(text(16, 34, 14), "CHANGE SPRITES");
    EXPECT_EQ(text(18, 38, 7), "OPTIONS");
    EXPECT_EQ(text(20, 39, 4), "EXIT");
    EXPECT_EQ(whiteItems(), std::vector<int>{12});  // always item 1 on entry
    EXPECT_EQ(colour(14, 36), 8);

    // Rows 10..21 are blanked between columns 6 and 73 only.
    EXPECT_EQ(screen().pixel(5 * 8, 9 * 14 + 3), 0);
    // Text columns count from 1 and are 8 pixels wide, rows 14 high. So x = 40 is the first pixel
    // of column 6, 39 the last of column 5, 584 the first of column 74, and y = 125 the last line
    // of row 9.
    EXPECT_EQ(screen().pixel(5 * 8 - 1, 9 * 14 + 3), 7);
    EXPECT_EQ(screen().pixel(73 * 8, 9 * 14 + 3), 7);
    EXPECT_EQ(screen().pixel(100, 9 * 14 - 1), 7);

    struct Tile {
        int slot, x, y;
    };
    const Tile tiles[] = {
        {0, 50, 70},   {0, 70, 87},   {1, 75, 130},  {1, 95, 147},  {2, 35, 150},  {2, 35, 201},
        {3, 70, 205},  {3, 90, 239},  {5, 540, 70},  {5, 560, 104}, {4, 585, 130}, {4, 565, 164},
        {0, 520, 170}, {0, 540, 187}, {6, 580, 205}, {6, 560, 239},
    };
    for (const Tile& t : tiles) {
        EXPECT_EQ(test::slotAt(page(0), t.x, t.y), t.slot) << t.x << "," << t.y;
    }

    EXPECT_EQ(text(21, 5, 13), "--=Default=--");
    EXPECT_EQ(text(21, 64, 13), "--=Default=--");
    // Each copy is 13 columns wide: in the left one the marks take 5..7 and 15..17 in colour 8,
    // and the name 8..14 in white.
    for (int col : {5, 7, 15, 17, 64, 66, 74, 76}) {
        EXPECT_EQ(colour(21, col), 8) << col;
    }
    for (int col : {8, 14, 67, 73}) {
        EXPECT_EQ(colour(21, col), 15) << col;
    }
}

TEST_F(MenuTest, RightHandSetNameAlwaysEndsInColumn76) {
    game().spriteSetName = "LONGERNAME";
    runBody("\x1b");
    // Ten letters and six marks make 16 columns, so the copy starts at 76 - 16 + 1 = 61.
    EXPECT_EQ(text(21, 61, 16), "--=LONGERNAME=--");
    EXPECT_EQ(colour(21, 64), 15);
    EXPECT_EQ(colour(21, 73), 15);
    EXPECT_EQ(colour(21, 74), 8);

    // A host file's name longer than 30 characters is cut so the two
    // copies still stand apart.
    for (const std::string& name : {std::string(30, 'N'), std::string(30, 'N') + "CUT"}) {
        game().spriteSetName = name;
        runBody("\x1b");
        const std::string copy = "--=" + std::string(30, 'N') + "=--";
        // A full copy is 30 + 6 = 36 columns: the left one fills 5..40 and the right one 41..76,
        // touching but not overlapping. Both names must give this same row.
        EXPECT_EQ(text(21, 5, 72), copy + copy) << name.size();
        EXPECT_EQ(colour(21, 40), 8);
        EXPECT_EQ(colour(21, 41), 8);
    }
}

TEST_F(MenuTest, ArrowsWrapAroundAndClickOnlyWithSoundsOn) {
    struct Case {
        std::string keys;
        int whiteRow;
        int moves;
    };
    // Each run starts again from item 1 in row 12. Down, down, up goes 14, 16, 14: three moves, so
    // three clicks.
    const Case cases[] = {
        {kUp, 20, 1},
        {kDown + kDown + kDown + kDown + kDown, 12, 5},
        {kDown + kDown + kUp, 14, 3},
        {kUp + kUp, 18, 2},
    };
    for (double sounds : {1.0, 0.0}) {
        for (const Case& c : cases) {
            // Tones pile up over the runs, so they are cleared before each count.
            platform().clearTones();
            game().settings.soundsOn = sounds;
            // A key the menu ignores ends nothing; Esc leaves.
            EXPECT_EQ(runBody(c.keys + "x\x1b"), NextScreen::ExitProgram);
            EXPECT_EQ(whiteItems(), std::vector<int>{c.whiteRow});
            EXPECT_EQ(clicks(), sounds == 1 ? c.moves : 0);
        }
    }
}

TEST_F(MenuTest, EnterPicksTheHighlightedItemAfterItsEffect) {
    game().settings.soundsOn = 1;
    const std::pair<int, NextScreen> cases[] = {
        {0, NextScreen::NewGame}, {1, NextScreen::HowToPlay},   {2, NextScreen::ChangeSprites},
        {3, NextScreen::Options}, {4, NextScreen::ExitProgram},
    };
    for (auto [downs, next] : cases) {
        platform().clearTones();
        std::string keys;
        for (int i = 0; i < downs; ++i) {
            keys += kDown;
        }
        // Keys typed after Enter are dropped before the choice acts.
        EXPECT_EQ(runBody(keys + "\rzz"), next) << downs;
        EXPECT_EQ(platform().bufferedKeys(), 0u);
        const std::vector<Tone>& tones = platform().tones();
        // One click for each move, then the 48 tones of the effect. With three downs that is 51
        // tones, and the effect starts at index 3. The size is asserted because the next check
        // indexes the list.
        ASSERT_EQ(tones.size(), static_cast<std::size_t>(downs) + 48u);
        // Effect 1 rises from 50 Hz; EXIT plays effect 2, falling from 1000.
        EXPECT_EQ(tones[static_cast<std::size_t>(downs)].frequencyHz, next == NextScreen::ExitProgram ? 1000 : 50);
    }
}

TEST_F(MenuTest, CreditsOnEitherCaseOfC) {
    EXPECT_EQ(runBody("c"), NextScreen::Credits);
    EXPECT_EQ(runBody("C"), NextScreen::Credits);
}

TEST_F(MenuTest, CreditsStartAfterTenIdleSecondsEvenWhileArrowsAreUsed) {
    // The hook pushes at most one arrow each half second, so keys keep coming through the whole
    // wait.
    double lastPush = 0;
    setHook([&](HeadlessPlatform& p) {
        if (p.elapsed() - lastPush > 0.5) {
            p.pushKey(kDown);
            lastPush = p.elapsed();
        }
    });
    const double start = platform().elapsed();
    EXPECT_EQ(mainMenu(game(), false), NextScreen::Credits);
    const double waited = platform().elapsed() - start;
    EXPECT_GT(waited, 10.0);
    EXPECT_LT(waited, 10.0 + 2 * kTickSeconds);
}

TEST_F(MenuTest, HighScoreTableGivesTenMoreIdleSeconds) {
    // Also the hook's state: -1 until Space is pushed, 0 while the table is to be closed, then the
    // time it closed, after which the hook does nothing more.
    double tableClosed = -1;
    test::ShownAnswer closeTable(1, "x");
    setHook([&](HeadlessPlatform& p) {
        if (p.elapsed() > 5 && tableClosed < 0 && p.screen().visiblePage() == 0 && p.bufferedKeys() == 0) {
            p.pushKey(" ");
            tableClosed = 0;
        }
        if (tableClosed == 0 && closeTable(p)) {
            tableClosed = p.elapsed();
        }
    });
    EXPECT_EQ(mainMenu(game(), false), NextScreen::Credits);
    // Credits would also come if the table had never opened or closed, leaving -1 or 0 here; this
    // rules that out.
    ASSERT_GT(tableClosed, 5);
    EXPECT_GT(platform().elapsed() - tableClosed, 10.0);
    EXPECT_LT(platform().elapsed() - tableClosed, 10.0 + 3 * kTickSeconds);
}

// A clock that reads in whole half seconds, so that a reading of exactly ten
// seconds after the idle start happens.
class HalfSecondClock : public HeadlessPlatform {
public:
    // The readings are constructed only after the HeadlessPlatform base, so the layer made here
    // may keep the reference but must not use it yet.
    HalfSecondClock()
        : HeadlessPlatform(Config{}, [this](std::unique_ptr<Host> headless) {
              return std::make_unique<Clock>(std::move(headless), *this);
          }) {}
    std::vector<double> readings;

private:
    struct Clock : HostLayer {
        Clock(std::unique_ptr<Host> headless, HalfSecondClock& owner) : HostLayer(std::move(headless)), owner(owner) {}
        double timeOfDay() override {
            HostLayer::timeOfDay();
            // Rounds down to a half second: 3.7 s elapsed reads as 1003.5. Halves are exact in
            // binary, so the test can compare readings with ==.
            const double now = 1000 + std::floor(owner.elapsed() * 2) / 2;
            owner.readings.push_back(now);
            return now;
        }
        HalfSecondClock& owner;
    };
};

TEST(MenuIdle, AtExactlyTenSecondsTheCreditsDoNotStartYet) {
    HalfSecondClock platform;
    Game game(platform);
    EXPECT_EQ(mainMenu(game, false), NextScreen::Credits);
    const double idleStart = platform.readings.front();
    EXPECT_EQ(platform.readings.back() - idleStart, 10.5);
    // Without this the 10.5 above would prove little: a reading of exactly ten seconds did occur,
    // and the menu went on past it.
    EXPECT_NE(std::find(platform.readings.begin(), platform.readings.end(), idleStart + 10), platform.readings.end());
}

TEST_F(MenuTest, FullEntryDrawsTheTitleInTheColourLeftSet) {
    screen().setTextColour(12);
    platform().pushKey("\x1b");
    mainMenu(game(), true);
    EXPECT_EQ(text(6, 34, 13), "Z   O   R   B");
    EXPECT_EQ(colour(6, 34), 12);
    EXPECT_EQ(screen().pixel(5, 5), 7);  // the grey screen around the panel
    EXPECT_EQ(text(12, 32, 18), " PLAY GLOMBA-ZORB!");
}

TEST_F(MenuTest, LeavingSavesOnlyWithTheSaveSetting) {
    game().settings.soundsOn = 1;
    game().settings.fast = 1;
    leaveProgram(game());
    // Checked before the setting is turned on, since the second call leaves the file behind.
    EXPECT_FALSE(std::filesystem::exists(path("GZORB.DAT")));

    game().settings.saveSettings = 1;
    leaveProgram(game());
    const Bytes b = readFile("GZORB.DAT");
    ASSERT_EQ(b.size(), 768u);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[2], 2);
    EXPECT_EQ(b[4], 1);
    EXPECT_EQ(b[128 + 4], 'G');
}

}  // namespace
}  // namespace gz

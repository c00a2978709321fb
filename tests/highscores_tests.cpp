#include <gtest/gtest.h>

#include "highscores.h"
#include "path.h"
#include "settings_file.h"
#include "shell_fixture.h"

namespace gz {
namespace {

class HighScoresTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        loadSettingsFile(game());  // no file: the default table
        screen().setMode(VideoMode::Graphics);
        // Something recognisable to be restored.
        screen().fillBox(0, 0, 639, 349, 2);
        screen().setTextColour(11);
        screen().printAt(13, 30, "GAME SCREEN UNDER THE BOX");
    }

    // Runs enterHighScore for `score` with `keys` typed into the name box;
    // the table that follows is closed by a key once it shows. Returns what
    // the box showed on row 13 just before the entry ended.
    std::string enter(double score, const std::string& keys) {
        game().state.score = score;
        game().state.lines = 42;
        game().spriteSetName = "MYSET";
        std::string lastLine;
        test::ShownAnswer closeTable(1, " ");
        const std::vector<std::string> queue = test::splitKeys(keys);
        std::size_t next = 0;
        setHook([&](HeadlessPlatform& p) {
            // The box is up while page 0 differs from the copy kept on page 1.
            const bool boxUp = p.screen().visiblePage() == 0 && p.screen().page(0) != p.screen().page(1);
            if (boxUp && !boxSeen) {
                boxPage = p.screen().page(0);
                boxSeen = true;
            }
            // One key at a time, so the 15-key buffer never overflows.
            if (boxUp && next < queue.size() && p.bufferedKeys() == 0) {
                p.pushKey(queue[next++]);
            }
            if (boxUp) {
                lastLine = test::textAt(p.screen().page(0), 13, 30, 23);
                typingWhileBoxUp = typingWhileBoxUp && p.typing();
            }
            if (p.screen().visiblePage() == 1) {
                tableShown = true;
                typingAtTable = typingAtTable || p.typing();
                tableText = test::textAt(p.screen().page(1), 10, 11, 60);
            }
            closeTable(p);
        });
        before = page(0);
        enterHighScore(game());
        setHook(nullptr);
        return lastLine;
    }

    Page before{};
    Page boxPage{};  // page 0 when the name box first showed
    bool boxSeen = false;
    bool tableShown = false;
    // Whether the program said it reads typed text while the box was up,
    // and at the table after it.
    bool typingWhileBoxUp = true;
    bool typingAtTable = false;
    std::string tableText;
};

TEST_F(HighScoresTest, PlaceIsTheBestEntryTheScoreReaches) {
    const HighScoreTable table = defaultHighScores();
    const std::pair<double, int> cases[] = {{4000, 5},  {20000, 1}, {3999, 0}, {12000, 3},
                                            {12001, 3}, {1e6, 1},   {-5, 0}};
    for (auto [score, place] : cases) {
        EXPECT_EQ(highScorePlace(table, score), place) << score;
    }
}

TEST_F(HighScoresTest, TableScreenLayoutSweepAndPagesRestored) {
    game().settings.soundsOn = 1;
    game().highScores.entries[1].name = std::string(20, 'W');
    const Page shown = page(0);
    std::vector<Tone> tonesBeforeShown;
    Page table{};
    // Record the moment the table appears, then close it with a key.
    test::ShownAnswer closeTable(1, "x");
    setHook([&](HeadlessPlatform& p) {
        if (p.screen().visiblePage() == 1 && tonesBeforeShown.empty()) {
            tonesBeforeShown = p.tones();
            table = p.screen().page(1);
        }
        closeTable(p);
    });
    showHighScores(game());

    ASSERT_EQ(tonesBeforeShown.size(), 46u);
    EXPECT_EQ(tonesBeforeShown.front(), (Tone{100, 0.1}));
    EXPECT_EQ(tonesBeforeShown.back(), (Tone{1000, 0.1}));
    // Effect 2 after the key: 48 tones from 1000 down to 60.
    ASSERT_EQ(platform().tones().size(), 46u + 48u);
    EXPECT_EQ(platform().tones().back(), (Tone{60, 0.1}));

    EXPECT_EQ(test::textAt(table, 8, 9, 65), "Rank    Name                   Lines      Score        Sprite Set");
    EXPECT_EQ(test::textColourAt(table, 8, 9), 7);
    EXPECT_EQ(test::textAt(table, 10, 10, 62), " 1     Glomba The King!         140        20000      Default ");
    EXPECT_EQ(test::textColourAt(table, 10, 11), 14);
    EXPECT_EQ(test::textAt(table, 13, 10, 62), " 2     WWWWWWWWWWWWWWWWWWWW     120        16000      Default ");
    EXPECT_EQ(test::textColourAt(table, 13, 11), 7);
    EXPECT_EQ(test::textAt(table, 19, 10, 62), " 5     Mudger the NOT cool       30         4000      Default ");
    EXPECT_EQ(test::textAt(table, 23, 24, 35), " PRESS ANY KEY TO EXIT HIGH SCORES ");
    EXPECT_EQ(test::textColourAt(table, 23, 25), 15);
    // The title picture is the background: grey edge, black panel.
    EXPECT_EQ(table[5 * 640 + 5], 7);

    EXPECT_EQ(page(0), shown);
    EXPECT_EQ(screen().activePage(), 0);
    EXPECT_EQ(screen().visiblePage(), 0);
}

TEST_F(HighScoresTest, QualifyingScoreIsEnteredSavedAndShown) {
    const std::string line = enter(4000, "Ann\r");
    EXPECT_EQ(line, "5  Ann_________________");
    EXPECT_TRUE(tableShown);
    // A keyboard drawn on the screen is up for the name, and only then.
    EXPECT_TRUE(typingWhileBoxUp);
    EXPECT_FALSE(typingAtTable);
    EXPECT_FALSE(platform().typing());
    const HighScoreRecord& e = game().highScores.entries[4];
    EXPECT_EQ(e.name, "Ann");
    EXPECT_EQ(e.score, 4000);
    EXPECT_EQ(e.lines, 42);
    EXPECT_EQ(e.spriteSet, "MYSET");
    EXPECT_EQ(game().highScores.entries[3].name, "Zintar the average  ");
    // Whatever the save flag (off here), the file is written at once.
    Game fresh(platform());
    loadSettingsFile(fresh);
    EXPECT_EQ(fresh.highScores.entries[4].name, "Ann" + std::string(17, ' '));
    EXPECT_EQ(fresh.highScores.entries[4].spriteSet, "MYSET   ");
    EXPECT_EQ(fresh.highScores.entries[4].lines, 42);
    // The box is gone and the screen under it is back.
    EXPECT_EQ(page(0), before);
}

TEST_F(HighScoresTest, NameBoxLayout) {
    enter(12000, "\r");
    ASSERT_TRUE(boxSeen);
    const std::string rule(30, '\xc4');
    EXPECT_EQ(test::textAt(boxPage, 8, 25, 32), "\xda" + rule + "\xbf");
    EXPECT_EQ(test::textAt(boxPage, 16, 25, 32), "\xc0" + rule + "\xd9");
    for (int row = 9; row <= 15; ++row) {
        EXPECT_EQ(test::textAt(boxPage, row, 25, 1), "\xb3") << row;
        EXPECT_EQ(test::textAt(boxPage, row, 56, 1), "\xb3") << row;
        EXPECT_EQ(test::textColourAt(boxPage, row, 56), 12) << row;
    }
    EXPECT_EQ(test::textColourAt(boxPage, 8, 30), 12);
    EXPECT_EQ(test::textColourAt(boxPage, 16, 56), 12);
    const std::pair<int, std::string> lines[] = {
        {9, "   YOU GOT A HIGH SCORE!  "}, {10, std::string(26, ' ')}, {11, "   PLEASE ENTER YOUR NAME:"},
        {12, std::string(26, ' ')},        {14, std::string(26, ' ')}, {15, "   (PRESS ENTER WHEN DONE)"},
    };
    for (const auto& [row, line] : lines) {
        EXPECT_EQ(test::textAt(boxPage, row, 27, 26), line) << row;
    }
    for (int row : {9, 11, 15}) {
        EXPECT_EQ(test::textColourAt(boxPage, row, 31), 15) << row;
    }
    // Place 3 (12000 ties the third entry and goes above it), then the
    // twenty blanks of the name.
    EXPECT_EQ(test::textAt(boxPage, 13, 27, 26), "   3  ____________________");
    EXPECT_EQ(test::textColourAt(boxPage, 13, 30), 7);
    EXPECT_EQ(test::textColourAt(boxPage, 13, 40), 7);
}

TEST_F(HighScoresTest, BestScoreMovesTheOthersDown) {
    enter(20000, "Top\x1b");  // Escape ends the entry and keeps the name
    EXPECT_EQ(game().highScores.entries[0].name, "Top");
    EXPECT_EQ(game().highScores.entries[1].name, "Glomba The King!    ");
    EXPECT_EQ(game().highScores.entries[4].name, "Zintar the average  ");
    EXPECT_NE(tableText.find("Top"), std::string::npos);
}

TEST_F(HighScoresTest, NameEditingRules) {
    game().settings.soundsOn = 1;
    // Backspace on an empty name, arrows and F1 ignored, 127 accepted, the
    // 21st character dropped but clicked.
    const std::string keys =
        std::string("\b") + '\0' + "H" + '\0' + ";" + "abcdefghijklmnopqrs\x7f" + "XY" + "\b" + "z\r";
    const std::string line = enter(5000, keys);
    const std::string expected = std::string("abcdefghijklmnopqrsz");
    EXPECT_EQ(game().highScores.entries[4].name, expected);
    EXPECT_EQ(line, "5  " + expected);
    // One click per printable key: 20 + X + Y + z.
    int clicks = 0;
    for (const Tone& t : platform().tones()) {
        clicks += t == Tone{100, 0.1} ? 1 : 0;
    }
    // The table's rising sweep and its closing effect 2 hold one 100 Hz tone each.
    EXPECT_EQ(clicks, 23 + 2);
}

TEST_F(HighScoresTest, EmptyNameStoresNothingButShowsTheTable) {
    enter(9000, "\r");
    EXPECT_TRUE(tableShown);
    EXPECT_EQ(game().highScores.entries[3].name, "Zintar the average  ");
    EXPECT_FALSE(std::filesystem::exists(path("GZORB.DAT")));
    EXPECT_EQ(page(0), before);
}

TEST_F(HighScoresTest, ScoreOutsideTheTableShowsNothing) {
    enter(3999, "Zed\r");
    EXPECT_FALSE(tableShown);
    EXPECT_EQ(page(0), before);
    EXPECT_EQ(game().highScores.entries[4].name, "Mudger the NOT cool ");
}

TEST_F(HighScoresTest, UnwritableFileKeepsTheEntryInMemory) {
    platform().files().simulateDiskLimit(0);
    enter(30000, "Kim\r");
    EXPECT_EQ(game().highScores.entries[0].name, "Kim");
    EXPECT_TRUE(tableShown);
    EXPECT_FALSE(std::filesystem::exists(path("GZORB.DAT")));
}

}  // namespace
}  // namespace gz

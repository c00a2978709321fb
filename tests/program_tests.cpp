// Whole runs of the game program on the headless backend, driven by what
// the shown page says, as a player would.
#include <gtest/gtest.h>

#include "platform/png.h"
#include "program.h"
#include "settings_file.h"
#include "shell_fixture.h"

namespace gz {
namespace {

const std::string kDown("\0P", 2);
const std::string kRight("\0M", 2);

// A run's script: each step waits until its condition has held on the shown
// page for a moment (so a screen that first drops typed-ahead keys has done
// so), then acts once.
class Driver {
public:
    using Condition = std::function<bool(HeadlessPlatform&)>;
    using Action = std::function<void(HeadlessPlatform&)>;

    Driver& when(Condition condition, Action action) {
        steps_.push_back({std::move(condition), std::move(action), true});
        return *this;
    }
    // Acts as soon as the condition is seen: for what shows only while the
    // program works (sprite loading takes no virtual time).
    Driver& whenSeen(Condition condition, Action action) {
        steps_.push_back({std::move(condition), std::move(action), false});
        return *this;
    }
    void operator()(HeadlessPlatform& p) {
        if (next_ >= steps_.size() || ++polls_ % 16 != 0) {
            return;
        }
        if (!steps_[next_].condition(p)) {
            since_ = -1;
        } else if (!steps_[next_].hold) {
            steps_[next_++].action(p);
        } else if (since_ < 0) {
            since_ = p.elapsed();
        } else if (p.elapsed() - since_ > 0.01) {
            since_ = -1;
            steps_[next_++].action(p);
        }
    }
    std::size_t done() const { return next_; }
    std::size_t size() const { return steps_.size(); }

private:
    struct Step {
        Condition condition;
        Action action;
        bool hold;  // the condition must hold a moment first
    };
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    long polls_ = 0;
    double since_ = -1;
};

const Page& shownPage(HeadlessPlatform& p) { return p.screen().page(p.screen().visiblePage()); }

Driver::Condition shows(int row, int column, const std::string& text) {
    return [=](HeadlessPlatform& p) {
        return test::textAt(shownPage(p), row, column, static_cast<int>(text.size())) == text;
    };
}

Driver::Condition menuShown() { return shows(9, 32, " M A I N   M E N U"); }

Driver::Action keys(const std::string& text) {
    return [=](HeadlessPlatform& p) {
        for (const std::string& key : test::splitKeys(text)) {
            p.pushKey(key);
        }
    };
}

class ProgramTest : public test::ShellTest {
protected:
    // Runs the whole program with `driver` watching; every step must have
    // acted by the end.
    void run(Driver& driver, const std::string& commandLine = "") {
        setHook([&driver](HeadlessPlatform& p) { driver(p); });
        runGzorb(platform(), commandLine);
        setHook(nullptr);
        EXPECT_EQ(driver.done(), driver.size()) << "the run stopped before every step had acted";
    }

    Bytes defaultFile(std::int16_t sounds, std::int16_t view, std::int16_t save) {
        return encodeSettingsFile(SettingsRecord{sounds, view, save}, defaultHighScores());
    }
};

TEST_F(ProgramTest, StartUpShowsTheSpeedTestThenTheMenuOverTheTitle) {
    double testingAt = -1;
    double menuAt = -1;
    bool done = false;
    Page menu{};
    Driver d;
    d.whenSeen(shows(12, 27, "TESTING SYSTEM SPEED...     "), [&](HeadlessPlatform& p) { testingAt = p.elapsed(); })
        .whenSeen(shows(12, 27, "TESTING SYSTEM SPEED...DONE."), [&](HeadlessPlatform&) { done = true; })
        .whenSeen(menuShown(), [&](HeadlessPlatform& p) { menuAt = p.elapsed(); })
        .when(menuShown(), [&](HeadlessPlatform& p) {
            menu = shownPage(p);
            p.pushKey("\x1b");
        });
    run(d);
    ASSERT_GE(testingAt, 0);
    EXPECT_TRUE(done);
    // The speed test's second and the loading box's hold, well under 1.5 s.
    EXPECT_GT(menuAt - testingAt, 1.25);
    EXPECT_LT(menuAt - testingAt, 1.45);
    EXPECT_EQ(test::textAt(menu, 6, 34, 13), "Z   O   R   B");
    EXPECT_EQ(test::textAt(menu, 12, 32, 18), " PLAY GLOMBA-ZORB!");
    EXPECT_EQ(test::textColourAt(menu, 12, 33), 15);
    EXPECT_EQ(test::textAt(menu, 21, 5, 13), "--=Default=--");
    EXPECT_EQ(test::textAt(menu, 23, 24, 33), " PRESS SPACE TO VIEW HIGH SCORES ");
    // The standard characters stand beside the items.
    EXPECT_NE(menu[static_cast<std::size_t>(80 * kScreenWidth + 60)], 0);
    // No file at start, and the save setting is off without one.
    EXPECT_FALSE(std::filesystem::exists(path("GZORB.DAT")));
}

TEST_F(ProgramTest, OptionsChangedAreSavedAtExitWhenTheSaveSettingIsOn) {
    writeFile("GZORB.DAT", defaultFile(0, 0, 1));
    Driver d;
    d.when(menuShown(), keys(kDown + kDown + kDown + "\r"))
        .when(shows(9, 33, "O P T I O N S"), keys(kRight))
        .when(shows(11, 41, "FAST "), keys(kDown + kDown + kRight))
        .when(shows(15, 41, "ON "), keys("\x1b"))
        .when(menuShown(), keys("\x1b"));
    run(d);
    const Bytes b = readFile("GZORB.DAT");
    ASSERT_EQ(b.size(), 768u);
    EXPECT_EQ(b[0], 1);  // sounds on
    EXPECT_EQ(b[2], 2);  // FAST, next piece shown
    EXPECT_EQ(b[4], 1);
    EXPECT_EQ(std::string(b.begin() + 132, b.begin() + 152), "Glomba The King!    ");
}

TEST_F(ProgramTest, WithTheSaveSettingOffNothingIsWritten) {
    const Bytes before = defaultFile(1, 0, 0);
    writeFile("GZORB.DAT", before);
    Driver d;
    d.when(menuShown(), keys(kDown + kDown + kDown + "\r"))
        .when(shows(9, 33, "O P T I O N S"), keys(kRight + "\x1b"))
        .when(menuShown(), keys(kDown + kDown + kDown + kDown + "\r"));  // EXIT
    run(d);
    EXPECT_EQ(readFile("GZORB.DAT"), before);
}

TEST_F(ProgramTest, AHostAboutToEndTheProgramUnaskedGetsWhatTheExitWouldSave) {
    struct Case {
        std::int16_t saveFlag;
        int viewFlagsSaved;  // read at the warning, the run still going
    };
    for (const Case c : {Case{1, 2}, Case{0, 0}}) {
        writeFile("GZORB.DAT", defaultFile(0, 0, c.saveFlag));
        int seen = -1;
        Driver d;
        d.when(menuShown(), keys(kDown + kDown + kDown + "\r"))
            .when(shows(9, 33, "O P T I O N S"), keys(kRight))
            .when(shows(11, 41, "FAST "),
                  [&](HeadlessPlatform& p) {
                      p.warnOfEnd();
                      seen = readFile("GZORB.DAT")[2];
                      p.pushKey("\x1b");
                  })
            .when(menuShown(), keys("\x1b"));
        run(d);
        EXPECT_EQ(seen, c.viewFlagsSaved) << "save flag " << c.saveFlag;
    }
}

TEST_F(ProgramTest, ClosingTheWindowLeavesAsTheExitDoes) {
    writeFile("GZORB.DAT", defaultFile(0, 0, 1));
    Driver d;
    d.when(menuShown(), keys(kDown + kDown + kDown + "\r"))
        .when(shows(9, 33, "O P T I O N S"), keys(kRight))
        .when(shows(11, 41, "FAST "), [](HeadlessPlatform& p) { p.requestQuit(); });
    run(d);
    EXPECT_EQ(readFile("GZORB.DAT")[2], 2);
}

// ---- A window closed during a game -----------------------------------------

Driver::Condition gameShown() {
    return [](HeadlessPlatform& p) {
        return p.screen().visiblePage() == 0 && test::textAt(p.screen().page(0), 16, 45, 5) == "LINES";
    };
}
Driver::Condition exitQuestionShown() { return shows(12, 25, "SURE YOU WANT TO EXIT GAME?[Y/N]"); }
Driver::Action closeWindow() {
    return [](HeadlessPlatform& p) { p.requestQuit(); };
}

// A browser may drop the writes a closing tab begins, so its host runs the
// saver at every waiting poll (here: at every poll). Whatever the run does
// meanwhile, the file must end as the run's own end leaves it without that,
// and hold a changed setting before the end.
TEST_F(ProgramTest, SettingsKeptAsTheyChangeEndAsTheRunItselfLeavesThem) {
    HighScoreTable zeros = defaultHighScores();
    for (HighScoreRecord& r : zeros.entries) {
        r.score = 0;
    }
    const Bytes before = encodeSettingsFile(SettingsRecord{0, 0, 1}, zeros);
    for (const bool saveOffAtEnd : {false, true}) {
        Bytes ended[2];
        for (const bool keeping : {false, true}) {
            writeFile("GZORB.DAT", before);
            int keptMidway = -1;
            Driver d;
            d.when(menuShown(), keys(kDown + kDown + kDown + "\r"))
                .when(shows(9, 33, "O P T I O N S"), keys(kRight))
                .when(shows(11, 41, "FAST "),
                      [&](HeadlessPlatform& p) {
                          keptMidway = readFile("GZORB.DAT")[2];
                          keys(saveOffAtEnd ? kDown + kDown + kDown + kRight + "\x1b" : "\x1b")(p);
                      })
                // A score entered after the settings changed, saved with the
                // settings as read at start-up.
                .when(menuShown(), keys("\r"))
                .when(gameShown(), keys("\x1b"))
                .when(exitQuestionShown(), keys("Y"))
                .when(shows(9, 30, "YOU GOT A HIGH SCORE!"), keys("ZED\r"))
                .when(shows(23, 24, " PRESS ANY KEY TO EXIT HIGH SCORES "), keys(" "))
                .when(menuShown(), keys("\x1b"));
            setHook([&](HeadlessPlatform& p) {
                d(p);
                if (keeping) {
                    p.warnOfEnd();
                }
            });
            runGzorb(platform(), "");
            setHook(nullptr);
            ASSERT_EQ(d.done(), d.size()) << "keeping " << keeping << ", save off at the end " << saveOffAtEnd;
            EXPECT_EQ(keptMidway, keeping ? 2 : 0) << "FAST in the file before the end";
            ended[keeping ? 1 : 0] = readFile("GZORB.DAT");
        }
        EXPECT_EQ(ended[1], ended[0]) << "save off at the end " << saveOffAtEnd;
        SettingsRecord record;
        HighScoreTable table;
        decodeSettingsFile(ended[1], record, table);
        EXPECT_EQ(record.viewFlags, saveOffAtEnd ? 0 : 2);
        EXPECT_EQ(record.saveFlag, 1);
        EXPECT_EQ(table.entries[0].name.substr(0, 4), "ZED ");
    }
}

class WindowClosedInAGame : public ProgramTest {
protected:
    // Sounds off, save setting off, and a table any score enters.
    void SetUp() override {
        ProgramTest::SetUp();
        HighScoreTable table = defaultHighScores();
        for (HighScoreRecord& r : table.entries) {
            r.score = 0;
        }
        before_ = encodeSettingsFile(SettingsRecord{0, 0, 0}, table);
        writeFile("GZORB.DAT", before_);
    }
    // The program ended by itself, not by the fixture's time limit.
    void expectLeftByItself() { EXPECT_LT(platform().elapsed(), kVirtualLimitSeconds); }
    Bytes before_;
};

TEST_F(WindowClosedInAGame, AsksTheExitQuestionThenTheScoreIsEnteredAndTheProgramLeaves) {
    bool menuAgain = false;
    Driver d;
    d.when(menuShown(), keys("\r"))
        .when(gameShown(), keys("P"))
        // Closed while paused: the pause ends and the question is asked.
        .when(shows(17, 65, "PAUSED"), closeWindow())
        .when(exitQuestionShown(), keys("Y"))
        .when(shows(9, 30, "YOU GOT A HIGH SCORE!"), keys("ZED\r"))
        .when(shows(23, 24, " PRESS ANY KEY TO EXIT HIGH SCORES "), keys(" "))
        .when(menuShown(), [&](HeadlessPlatform& p) {
            menuAgain = true;
            p.requestQuit();
        });
    setHook([&d](HeadlessPlatform& p) { d(p); });
    runGzorb(platform(), "");
    expectLeftByItself();
    EXPECT_EQ(d.done(), d.size() - 1) << "every step up to the table acted";
    EXPECT_FALSE(menuAgain) << "the program left instead of going back to the menu";
    const Bytes b = readFile("GZORB.DAT");
    ASSERT_EQ(b.size(), 768u);
    EXPECT_EQ(std::string(b.begin() + 132, b.begin() + 135), "ZED");
}

TEST_F(WindowClosedInAGame, NoGoesOnPlayingAndASecondCloseEndsAtOnce) {
    Driver d;
    d.when(menuShown(), keys("\r"))
        .when(gameShown(), closeWindow())
        .when(exitQuestionShown(), keys("N"))
        .when(gameShown(), closeWindow())
        .when(exitQuestionShown(), closeWindow());
    run(d);
    expectLeftByItself();
    // No name was asked for: nothing was written.
    EXPECT_EQ(readFile("GZORB.DAT"), before_);
}

TEST_F(WindowClosedInAGame, AScriptsEndIsOneClose) {
    // The script ends mid-game; a second later, with nothing answered, the
    // request comes again and ends the program during the question.
    platform().setScript(parseScript("wait 3\nkey ENTER\nwait 3\nend\n"));
    bool asked = false;
    bool menuAgain = false;
    Driver d;
    d.when(exitQuestionShown(), [&](HeadlessPlatform&) { asked = true; }).when(menuShown(), [&](HeadlessPlatform&) {
        menuAgain = true;
    });
    setHook([&d](HeadlessPlatform& p) { d(p); });
    runGzorb(platform(), "");
    expectLeftByItself();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(menuAgain);
    EXPECT_EQ(readFile("GZORB.DAT"), before_);
}

TEST_F(WindowClosedInAGame, AtTheNameEntryAfterGameOverTheTypedNameIsKeptAndTheProgramLeaves) {
    // The save setting on and sounds switched on in the game (S): only the
    // program's own exit writes that to record 1.
    HighScoreTable table = defaultHighScores();
    for (HighScoreRecord& r : table.entries) {
        r.score = 0;
    }
    writeFile("GZORB.DAT", encodeSettingsFile(SettingsRecord{0, 0, 1}, table));
    bool tableShown = false;
    Driver d;
    d.when(menuShown(), keys("\r"))
        .when(gameShown(), keys("S"))
        // The first close, with two letters typed just before it.
        .when(shows(9, 30, "YOU GOT A HIGH SCORE!"),
              [](HeadlessPlatform& p) {
                  p.typeText("AL");
                  p.requestQuit();
              })
        .when(shows(23, 24, " PRESS ANY KEY TO EXIT HIGH SCORES "), [&](HeadlessPlatform&) { tableShown = true; });
    setHook([&d](HeadlessPlatform& p) { d(p); });
    runGzorb(platform(), "");
    expectLeftByItself();
    EXPECT_EQ(d.done(), d.size() - 1) << "every step up to the name entry acted";
    EXPECT_FALSE(tableShown) << "the program left instead of showing the table";
    const Bytes b = readFile("GZORB.DAT");
    ASSERT_EQ(b.size(), 768u);
    EXPECT_EQ(b[0], 1) << "the exit's save of the settings";
    EXPECT_EQ(std::string(b.begin() + 132, b.begin() + 135), "AL ");
}

// ---- A game nobody can see -------------------------------------------------

TEST_F(ProgramTest, AHiddenWindowPausesTheGameUntilPOrEscape) {
    Page before{};
    double hiddenAt = 0;
    bool pausedAfterShow = false;
    bool menuAgain = false;
    Driver d;
    d.when(menuShown(), keys("\r"))
        .when(gameShown(),
              [&](HeadlessPlatform& p) {
                  before = p.screen().page(0);
                  hiddenAt = p.elapsed();
                  p.setHidden(true);
              })
        .whenSeen(shows(17, 65, "PAUSED"), [&](HeadlessPlatform& p) { EXPECT_LT(p.elapsed() - hiddenAt, 0.01); })
        // Twenty seconds minimised, then shown again: still paused.
        .when([&](HeadlessPlatform& p) { return p.elapsed() - hiddenAt > 20; },
              [](HeadlessPlatform& p) { p.setHidden(false); })
        .when([&](HeadlessPlatform& p) { return p.elapsed() - hiddenAt > 25; },
              [&](HeadlessPlatform& p) {
                  pausedAfterShow = test::textAt(shownPage(p), 17, 65, 6) == "PAUSED";
                  p.pushKey("P");
              })
        .when(shows(17, 65, "      "),
              [&](HeadlessPlatform& p) {
                  // Nothing fell while nobody looked: the well is as it was.
                  for (int y = 20; y < 20 + 17 * 18; ++y) {
                      for (int x = 110; x < 310; ++x) {
                          const auto i = static_cast<std::size_t>(y * kScreenWidth + x);
                          ASSERT_EQ(p.screen().page(0)[i], before[i]) << x << "," << y;
                      }
                  }
                  p.pushKey("\x1b");
              })
        .when(exitQuestionShown(), keys("Y"))
        .when(menuShown(), [&](HeadlessPlatform& p) {
            menuAgain = true;
            p.requestQuit();
        });
    run(d);
    EXPECT_TRUE(pausedAfterShow);
    EXPECT_TRUE(menuAgain);
}

TEST_F(ProgramTest, AHiddenWindowPausesNothingButAGame) {
    // The menu goes on as ever: ten idle seconds bring the credits roll.
    double hiddenAt = -1;
    double creditsAt = -1;
    Driver d;
    d.when(menuShown(), [&](HeadlessPlatform& p) {
         hiddenAt = p.elapsed();
         p.setHidden(true);
     }).when(shows(23, 24, "  PRESS ANY KEY TO EXIT CREDITS  "), [&](HeadlessPlatform& p) {
        creditsAt = p.elapsed();
        p.requestQuit();
    });
    run(d);
    EXPECT_NEAR(creditsAt - hiddenAt, 10, 0.2);
}

TEST_F(ProgramTest, EscapeWhileTheSpritesLoadEndsWithoutWriting) {
    Bytes before = defaultFile(1, 0, 1);
    before[100] = 0xAA;  // a rewrite would zero this unused byte
    writeFile("GZORB.DAT", before);
    Driver d;
    d.whenSeen(shows(14, 28, "LOADING STANDARD SPRITES"), keys("\x1b"));
    run(d);
    EXPECT_EQ(readFile("GZORB.DAT"), before);
}

TEST_F(ProgramTest, HowToPlayPageAndBack) {
    Page page{};
    Driver d;
    d.when(menuShown(), keys(kDown + "\r"))
        .when(shows(9, 30, "H O W   T O   P L A Y"),
              [&](HeadlessPlatform& p) {
                  page = shownPage(p);
                  p.pushKey("\x1b");  // any key closes it, Esc too
              })
        .when(menuShown(), keys("\x1b"));
    run(d);
    EXPECT_EQ(test::textAt(page, 12, 31, 25), "= MOVE BLOCK LEFT & RIGHT");
    EXPECT_EQ(test::textAt(page, 18, 29, 27), "Q = RESTART    R = EYE REST");
}

TEST_F(ProgramTest, CreditsStartOnCAndAfterTenIdleSeconds) {
    double menuAt = -1;
    double creditsAt[2] = {-1, -1};
    const auto creditsShown = shows(23, 24, "  PRESS ANY KEY TO EXIT CREDITS  ");
    Driver d;
    d.when(menuShown(), keys("C"))
        .when(creditsShown,
              [&](HeadlessPlatform& p) {
                  creditsAt[0] = p.elapsed();
                  p.pushKey("x");
              })
        .when(shows(23, 24, " PRESS SPACE TO VIEW HIGH SCORES "), [&](HeadlessPlatform& p) { menuAt = p.elapsed(); })
        .when(creditsShown,
              [&](HeadlessPlatform& p) {
                  creditsAt[1] = p.elapsed();
                  p.pushKey("x");
              })
        .when(menuShown(), keys("\x1b"));
    run(d);
    ASSERT_GT(menuAt, 0);
    ASSERT_GT(creditsAt[0], 0);
    // The driver acts 10 ms after a condition first holds.
    EXPECT_GT(creditsAt[1] - menuAt, 10.0);
    EXPECT_LT(creditsAt[1] - menuAt, 10.0 + 2 * kTickSeconds + 0.02);
}

TEST_F(ProgramTest, HighScoreIsEnteredSavedAndShownAgainAfterARestart) {
    // An empty file: every entry reads as zero, so any score takes place 1.
    writeFile("GZORB.DAT", {});
    Page table{};
    Driver d;
    d.when(menuShown(),
           [](HeadlessPlatform& p) {
               p.pushKey("\r");
               p.pressScan(80);  // hold the down arrow: the pieces pile up fast
           })
        .when(shows(9, 30, "YOU GOT A HIGH SCORE!"),
              [](HeadlessPlatform& p) {
                  p.releaseScan(80);
                  p.typeText("Pat E2E\r");
              })
        .when(shows(23, 24, " PRESS ANY KEY TO EXIT HIGH SCORES "),
              [&](HeadlessPlatform& p) {
                  table = shownPage(p);
                  p.pushKey("x");
              })
        .when(shows(14, 33, "PLAY AGAIN?[Y/N]"), keys("n"))
        .when(menuShown(), keys("\x1b"));
    run(d);
    EXPECT_EQ(test::textAt(table, 10, 17, 7), "Pat E2E");
    const Bytes b = readFile("GZORB.DAT");
    ASSERT_EQ(b.size(), 768u);
    EXPECT_EQ(std::string(b.begin() + 132, b.begin() + 152), "Pat E2E" + std::string(13, ' '));
    EXPECT_EQ(std::string(b.begin() + 154, b.begin() + 162), "Default ");
    const int score = b[128] | (b[129] << 8);
    EXPECT_GT(score, 0);
    EXPECT_EQ(score % 2, 0);  // two points a landed piece, no rows cleared

    // A new run reads the file and shows the entry on Space.
    HeadlessPlatform::Config config;
    config.directory = path("").string();
    HeadlessPlatform again(config);
    Page shownAgain{};
    Driver d2;
    d2.when(menuShown(), keys(" "))
        .when(shows(23, 24, " PRESS ANY KEY TO EXIT HIGH SCORES "),
              [&](HeadlessPlatform& p) {
                  shownAgain = shownPage(p);
                  p.pushKey("x");
              })
        .when(menuShown(), keys("\x1b"));
    again.setPollHook([&d2](HeadlessPlatform& p) { d2(p); });
    runGzorb(again, "");
    EXPECT_EQ(d2.done(), d2.size());
    EXPECT_EQ(test::textAt(shownAgain, 10, 17, 20), "Pat E2E" + std::string(13, ' '));
    EXPECT_EQ(test::textAt(shownAgain, 10, 50, 8), test::textAt(table, 10, 50, 8));
}

TEST_F(ProgramTest, ChangingSpritesRedrawsTheMenuWithTheNewSetName) {
    Bytes sprites = {'G', 'z', 'o', 'r', 'b'};
    sprites.resize(3406, 12);
    writeFile("MYSET.GZB", sprites);
    Page menu{};
    Driver d;
    d.when(menuShown(), keys(kDown + kDown + "\r"))
        .when(shows(8, 35, "Sprite Files"), keys(kDown + "\r"))
        .when(shows(21, 5, "--=MYSET=--"), [&](HeadlessPlatform& p) {
            menu = shownPage(p);
            p.pushKey("\x1b");
        });
    run(d);
    EXPECT_EQ(test::textAt(menu, 12, 32, 18), " PLAY GLOMBA-ZORB!");
    EXPECT_EQ(test::textAt(menu, 21, 66, 11), "--=MYSET=--");
    // The menu's characters now come from the file: every pixel colour 12.
    EXPECT_EQ(menu[static_cast<std::size_t>(75 * kScreenWidth + 55)], 12);
}

TEST_F(ProgramTest, ScriptedRunWritesAPictureOfTheMenu) {
    const std::string png = path("menu.png").string();
    platform().setScript(parseScript("wait 3\npng " + png + "\nwait 0.5\nkey ESC\n"));
    runGzorb(platform(), "");
    const std::optional<Page> page = readPagePng(png);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(test::textAt(*page, 12, 32, 18), " PLAY GLOMBA-ZORB!");
}

}  // namespace
}  // namespace gz

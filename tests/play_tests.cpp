// A game in progress: the game step's keys, held arrows, gravity, pause and
// questions, and whole games played to their end on the headless backend.
#include <gtest/gtest.h>

#include <set>

#include "play.h"
#include "play_fixture.h"

namespace gz {
namespace {

using test::PlayTest;

const std::string kUp("\0H", 2);

class GameStep : public PlayTest {
protected:
    // Starts a game at `stepsPerSecond` passes a second with the held-arrow
    // counters at 0 and a T piece at (x, y).
    void start(double stepsPerSecond, int x = 4, int y = 5) {
        game.stepsPerSecond = stepsPerSecond;
        startGame(game);
        game.state.sideRepeatCounter = 0;
        game.state.downRepeatCounter = 0;
        erasePiece(game);
        placePiece(1, 1, x, y);
    }

    // Runs passes until one does not continue, at most `limit`.
    StepOutcome runUntilEnd(int limit) {
        for (int i = 0; i < limit; ++i) {
            const StepOutcome outcome = gameStep(game);
            if (outcome != StepOutcome::Continue) {
                return outcome;
            }
        }
        return StepOutcome::Continue;
    }

    // A hook that ends the run should a test wait for a key that never comes.
    void guardAgainstHanging() {
        platform.setPollHook([](HeadlessPlatform& p) {
            if (p.elapsed() > 600) {
                p.requestQuit();
            }
        });
    }
};

TEST_F(GameStep, HeldSideArrowsRepeatEverySixthOfTheSpeedBaseWithABeep) {
    for (std::uint8_t code : {scan::Right, scan::Left}) {
        start(1000, 4);
        game.settings.soundsOn = 1;
        platform.clearTones();
        platform.pressScan(code);
        std::vector<int> movedAt;
        int x = game.piece.anchorX;
        for (int pass = 1; pass <= 900; ++pass) {
            ASSERT_EQ(gameStep(game), StepOutcome::Continue);
            if (game.piece.anchorX != x) {
                EXPECT_EQ(std::abs(game.piece.anchorX - x), 1);
                x = game.piece.anchorX;
                movedAt.push_back(pass);
            }
        }
        // Counter starts at 0 and must exceed 166.67: pass 168, then every
        // 167 passes; the piece stops at the wall.
        ASSERT_GE(movedAt.size(), 3u);
        EXPECT_EQ(movedAt[0], 168);
        EXPECT_EQ(movedAt[1] - movedAt[0], 167);
        EXPECT_EQ(movedAt[2] - movedAt[1], 167);
        // Every attempt beeps, the refused one at the wall (pass 836) too.
        EXPECT_EQ(movedAt.size(), 4u);
        EXPECT_EQ(platform.tones().size(), 5u);
        for (const Tone& t : platform.tones()) {
            EXPECT_EQ(t, (Tone{100, 0.05}));
        }
    }
}

TEST_F(GameStep, HeldDownArrowAndGravityBothMoveInOnePass) {
    start(1000, 4, 2);
    // Gravity falls when its counter passes 1000; make that the pass the
    // held arrow first acts (the 102nd).
    game.state.fallCounter = 1000 - 101;
    platform.pressScan(scan::Down);
    for (int pass = 1; pass <= 101; ++pass) {
        ASSERT_EQ(gameStep(game), StepOutcome::Continue);
    }
    EXPECT_EQ(game.piece.anchorY, 2);
    ASSERT_EQ(gameStep(game), StepOutcome::Continue);
    EXPECT_EQ(game.piece.anchorY, 4);
    for (int pass = 1; pass <= 100; ++pass) {
        ASSERT_EQ(gameStep(game), StepOutcome::Continue);
    }
    EXPECT_EQ(game.piece.anchorY, 4);
    ASSERT_EQ(gameStep(game), StepOutcome::Continue);
    EXPECT_EQ(game.piece.anchorY, 5);
}

TEST_F(GameStep, FallsAndLocksSoundOnlyWithSoundsOn) {
    // A fall of one row beeps short and low; a landing first sounds the
    // lock, then the same beep (no rows are full here).
    struct Case {
        bool heldDown;
        int anchorY;  // 16: the T's lowest cell already rests on row 17
        double soundsOn;
        std::vector<Tone> tones;
    };
    for (const Case& c :
         {Case{false, 8, 1, {{100, 0.2}}}, Case{true, 8, 1, {{100, 0.2}}}, Case{false, 16, 1, {{200, 1}, {100, 0.2}}},
          Case{true, 16, 1, {{200, 1}, {100, 0.2}}}, Case{false, 16, 0, {}}, Case{true, 8, 0, {}}}) {
        start(120, 4, c.anchorY);
        game.settings.soundsOn = c.soundsOn;
        platform.clearTones();
        if (c.heldDown) {
            game.state.downRepeatCounter = 1000;
            platform.pressScan(scan::Down);
        } else {
            game.state.fallCounter = game.state.fallDelay;
            platform.pressScan(0);
        }
        ASSERT_EQ(gameStep(game), StepOutcome::Continue);
        EXPECT_EQ(platform.tones(), c.tones) << c.heldDown << " " << c.anchorY << " " << c.soundsOn;
        EXPECT_EQ(game.state.score, c.anchorY == 16 ? 2 : 0);
    }
}

TEST_F(GameStep, ReleasedOrOtherScanCodesDoNotMove) {
    for (std::uint8_t port : {std::uint8_t(77 + 128), std::uint8_t(80 + 128), scan::Up, std::uint8_t(0)}) {
        start(120, 4, 5);
        game.state.sideRepeatCounter = 1000;
        game.state.downRepeatCounter = 1000;
        platform.pressScan(0);
        if (port != 0) {
            platform.releaseScan(static_cast<std::uint8_t>(port & 0x7f));
            if (port < 128) {
                platform.pressScan(port);
            }
        }
        ASSERT_EQ(gameStep(game), StepOutcome::Continue);
        EXPECT_EQ(game.piece.anchorX, 4) << int(port);
        EXPECT_EQ(game.piece.anchorY, 5) << int(port);
    }
}

TEST_F(GameStep, ALandingAtTheTopEndsTheGameUnlockedOneBelowLocks) {
    struct Case {
        int columnFilledFrom;
        StepOutcome outcome;
    };
    for (const Case& c :
         {Case{0, StepOutcome::GameOver}, Case{1, StepOutcome::GameOver}, Case{2, StepOutcome::Continue}}) {
        start(20);
        for (int y = c.columnFilledFrom; y <= 17; ++y) {
            game.playfield.setCell(4, y, 5);
        }
        game.state.nextKind = 1;
        erasePiece(game);
        spawnPiece(game);
        const StepOutcome outcome = [&] {
            for (int pass = 0; pass < 2000; ++pass) {
                const StepOutcome o = gameStep(game);
                if (o != StepOutcome::Continue || game.state.score > 0) {
                    return o;
                }
            }
            return StepOutcome::Continue;
        }();
        EXPECT_EQ(outcome, c.outcome) << c.columnFilledFrom;
        if (c.outcome == StepOutcome::GameOver) {
            EXPECT_EQ(game.state.score, 0);
            for (int y = -3; y <= 0; ++y) {
                EXPECT_EQ(game.playfield.cellAt(5, y), 0) << y;
                EXPECT_EQ(game.playfield.cellAt(4, y), y >= c.columnFilledFrom ? 5 : 0) << y;
            }
        } else {
            // Locked with its cells in rows -1..1 of column 4 and row 0 of 5.
            EXPECT_EQ(game.state.score, 2);
            EXPECT_EQ(game.playfield.cellAt(4, -1), 1);
            EXPECT_EQ(game.playfield.cellAt(5, 0), 1);
        }
    }
}

TEST_F(GameStep, TypedCommandsTurnThePieceAndSwitchSounds) {
    struct Case {
        std::string key;
        int rotationAfter;
        double soundsAfter;
    };
    for (const Case& c :
         {Case{"<", 1, 0}, Case{",", 1, 0}, Case{kUp, 1, 0}, Case{">", 3, 0}, Case{".", 3, 0}, Case{"S", 2, 1},
          Case{"s", 2, 1}, Case{std::string("\0K", 2), 2, 0}, Case{std::string("\0P", 2), 2, 0}, Case{"X", 2, 0}}) {
        start(120, 5, 8);
        erasePiece(game);
        placePiece(1, 2, 5, 8);
        game.settings.soundsOn = 0;
        platform.pushKey(c.key);
        ASSERT_EQ(gameStep(game), StepOutcome::Continue);
        EXPECT_EQ(game.piece.rotation, c.rotationAfter) << c.key;
        EXPECT_EQ(game.piece.anchorX, 5) << c.key;
        EXPECT_EQ(game.piece.anchorY, 8) << c.key;
        EXPECT_EQ(game.settings.soundsOn, c.soundsAfter) << c.key;
        EXPECT_EQ(platform.bufferedKeys(), 0u);
    }
    // And back on again.
    platform.pushKey("S");
    gameStep(game);
    EXPECT_EQ(game.settings.soundsOn, 1);
}

TEST_F(GameStep, AHeldArrowAndATypedTurnActInTheSamePass) {
    start(120, 5, 8);
    game.state.sideRepeatCounter = 1000;
    platform.pressScan(scan::Left);
    platform.pushKey("<");
    ASSERT_EQ(gameStep(game), StepOutcome::Continue);
    EXPECT_EQ(game.piece.anchorX, 4);
    EXPECT_EQ(game.piece.rotation, 4);
}

TEST_F(GameStep, QuestionsRestartExitOrLeaveTheGameAsItWas) {
    struct Case {
        std::string key;
        std::string answer;
        StepOutcome outcome;
    };
    for (const Case& c : {Case{"Q", "N", StepOutcome::Continue}, Case{"Q", "\x1b", StepOutcome::Continue},
                          Case{"q", "y", StepOutcome::Restart}, Case{"\x1b", "N", StepOutcome::Continue},
                          Case{"\x1b", "Y", StepOutcome::ExitToMenu}}) {
        start(120, 5, 8);
        game.state.score = 40;
        const Page before = page0();
        const FallingPiece piece = game.piece;
        platform.pushKey(c.key);
        platform.pushKey(c.answer);
        EXPECT_EQ(gameStep(game), c.outcome) << c.key << c.answer;
        EXPECT_EQ(page0(), before);
        EXPECT_EQ(platform.screen().visiblePage(), 0);
        EXPECT_EQ(platform.screen().activePage(), 0);
        EXPECT_EQ(game.piece.anchorX, piece.anchorX);
        EXPECT_EQ(game.piece.anchorY, piece.anchorY);
        EXPECT_EQ(game.state.score, 40);
    }
}

TEST_F(GameStep, PauseBlanksTheWellBlinksAndEscOnlyEndsIt) {
    start(120, 5, 8);
    game.settings.soundsOn = 1;
    platform.clearTones();
    const Page before = page0();
    // Watch the label poll by poll; press Esc once it has blinked a few times.
    int polls = 0;
    int colour = -1;
    std::vector<int> changes;
    bool wellBlank = false;
    platform.setPollHook([&](HeadlessPlatform& p) {
        ++polls;
        const int now = test::textColourAt(p.screen().page(0), 17, 65);
        if (now != colour) {
            colour = now;
            changes.push_back(polls);
        }
        if (polls == 400) {
            wellBlank = p.screen().pixel(110, 20) == 0 && p.screen().pixel(309, 325) == 0 &&
                        p.screen().pixel(200, 200) == 0 && p.screen().pixel(309, 326) == 8;
            EXPECT_EQ(test::textAt(p.screen().page(0), 17, 65, 6), "PAUSED");
        }
        if (polls == 700) {
            p.pushKey("\x1b");
        }
        if (polls > 100000) {
            p.requestQuit();
        }
    });
    platform.pushKey("P");
    ASSERT_EQ(gameStep(game), StepOutcome::Continue);
    platform.setPollHook(nullptr);
    EXPECT_TRUE(wellBlank);
    // The label came up in 7 (changes[1]), then switched every 120 polls of
    // the key once the two discards around the sweep were done.
    ASSERT_GE(changes.size(), 5u);
    EXPECT_EQ(changes[2] - changes[1], 2 + 120);
    EXPECT_EQ(changes[3] - changes[2], 120);
    EXPECT_EQ(changes[4] - changes[3], 120);
    EXPECT_EQ(page0(), before);
    // Rising sweep at the start, falling at the end, nothing else.
    ASSERT_FALSE(platform.tones().empty());
    EXPECT_EQ(platform.tones().front(), (Tone{100, 0.1}));
    EXPECT_EQ(platform.tones().back(), (Tone{100, 0.1}));
    EXPECT_EQ(platform.tones().size(), 2u * 21u);
}

TEST_F(GameStep, EyeRestShowsItsScreenAndSwallowsTheKeyThatEndsIt) {
    start(120, 5, 8);
    const Page before = page0();
    int pollsShown = 0;
    platform.setPollHook([&](HeadlessPlatform& p) {
        if (p.screen().visiblePage() == 1 && ++pollsShown == 5) {
            EXPECT_EQ(test::textAt(p.screen().page(1), 5, 32, 19), "Eye-resting screen.");
            p.pushKey("Q");
        }
        if (p.elapsed() > 600) {
            p.requestQuit();
        }
    });
    // The "Z" typed ahead does not end the rest; the "Q" does and is
    // swallowed (no restart question follows).
    platform.pushKey("R");
    platform.pushKey("Z");
    EXPECT_EQ(gameStep(game), StepOutcome::Continue);
    EXPECT_EQ(pollsShown, 5);  // shown until the "Q" came
    EXPECT_EQ(page0(), before);
    EXPECT_EQ(platform.screen().visiblePage(), 0);
    EXPECT_EQ(platform.bufferedKeys(), 0u);
}

TEST_F(GameStep, CalibrationReadsAndCountsOnly) {
    start(120, 5, 8);
    game.calibrating = true;
    game.state.fallCounter = 5000;
    game.state.sideRepeatCounter = 5000;
    const Page before = page0();
    platform.pressScan(scan::Right);
    platform.pushKey("P");
    ASSERT_EQ(gameStep(game), StepOutcome::Continue);
    EXPECT_EQ(platform.bufferedKeys(), 0u);
    EXPECT_EQ(page0(), before);
    EXPECT_EQ(game.piece.anchorX, 5);
    EXPECT_EQ(game.piece.anchorY, 8);
    EXPECT_EQ(game.state.fallCounter, 5001);
    EXPECT_EQ(game.state.sideRepeatCounter, 5001);
}

TEST_F(GameStep, StartSetsTheDelaysFromTheMeasuredSpeed) {
    struct Case {
        double fast;
        double base;
    };
    for (const Case& c : {Case{0, 1000}, Case{1, 500}}) {
        game.settings.fast = c.fast;
        game.stepsPerSecond = 1000;
        game.state.sideRepeatCounter = 777;
        game.state.score = 99;
        game.playfield.setCell(3, 3, 2);
        platform.pushKey("P");
        startGame(game);
        EXPECT_EQ(game.speedBase, c.base);
        EXPECT_EQ(game.state.fallDelay, c.base);
        EXPECT_DOUBLE_EQ(game.state.downRepeatDelay, c.base / 10);
        EXPECT_DOUBLE_EQ(game.state.sideRepeatDelay, c.base / 6);
        EXPECT_EQ(game.state.fallCounter, 0);
        EXPECT_EQ(game.state.sideRepeatCounter, 777);  // a held arrow acts at once
        EXPECT_EQ(game.state.score, 0);
        EXPECT_EQ(game.state.level, 1);
        EXPECT_EQ(game.state.nextLevelAt, 10);
        EXPECT_EQ(game.playfield.cellAt(3, 3), 0);
        EXPECT_EQ(platform.bufferedKeys(), 0u);
        EXPECT_EQ(platform.screen().activePage(), 0);
        EXPECT_EQ(platform.screen().visiblePage(), 0);
        EXPECT_EQ(test::textAt(page0(), 9, 50, 9), "        0");
        EXPECT_EQ(test::slotOfCell(page0(), 0, 0), test::kEmptySlot);
        EXPECT_EQ(test::slotOfCell(page0(), 9, 17), test::kEmptySlot);
    }
}

// Whole games: pieces fall by gravity alone until the well tops out.
class WholeGame : public PlayTest {
protected:
    WholeGame() {
        game.stepsPerSecond = 20;
        // Answers the questions as they appear; checks cheaply, every 64th
        // poll, for the game-over question.
        platform.setPollHook([this](HeadlessPlatform& p) {
            if (++polls_ % 64 != 0) {
                return;
            }
            if (p.elapsed() > 3600) {
                p.requestQuit();
                return;
            }
            const Screen& s = p.screen();
            const bool question = s.visiblePage() == 0 && test::textAt(s.page(0), 14, 33, 16) == "PLAY AGAIN?[Y/N]";
            if (!question) {
                answered_ = false;
            }
            if (question && !answered_) {
                // Answered once; the question stays on page 0 until the next
                // game's screen is copied there.
                answered_ = true;
                ++gameOvers;
                gameOverMessage = test::textAt(s.page(0), 12, 23, 36);
                gameOverPage = s.page(0);
                scoreAtEnd = game.state.score;
                p.pushKey(answers.at(static_cast<std::size_t>(gameOvers - 1)));
                if (answers[static_cast<std::size_t>(gameOvers - 1)] == "Y") {
                    leaveNext = true;
                }
            } else if (leaveNext && !asked && game.state.score == 0 && game.piece.anchorY >= 1) {
                // The new game is running: its first piece has fallen.
                asked = true;
                p.pushKey("\x1b");
            } else if (asked && s.visiblePage() == 1 &&
                       test::textAt(s.page(1), 12, 25, 32) == "SURE YOU WANT TO EXIT GAME?[Y/N]") {
                p.pushKey("Y");
                asked = false;
                leaveNext = false;
                exitConfirmed = true;
            }
        });
    }

    std::vector<std::string> answers;
    int polls_ = 0;
    bool answered_ = false;
    int gameOvers = 0;
    std::string gameOverMessage;
    Page gameOverPage{};
    double scoreAtEnd = 0;
    bool leaveNext = false;
    bool asked = false;
    bool exitConfirmed = false;
};

TEST_F(WholeGame, ToppingOutEndsInGameOverAndNoLeavesForTheMenu) {
    answers = {"N"};
    EXPECT_EQ(playGame(game), NextScreen::MenuFull);
    EXPECT_EQ(gameOvers, 1);
    EXPECT_GT(scoreAtEnd, 0);
    // A tower reaches the top of the well in the middle columns.
    bool topReached = false;
    for (int x = 3; x <= 6; ++x) {
        topReached = topReached || game.playfield.cellAt(x, 1) != 0;
    }
    EXPECT_TRUE(topReached);
    const std::set<std::string> messages = {"YOU'VE BEEN ZORBED!", "BAD LUCK!", "GAME OVER MAN!",
                                            "BETTER LUCK NEXT TIME!"};
    std::string message = gameOverMessage;
    message.erase(0, message.find_first_not_of(' '));
    message.erase(message.find_last_not_of(' ') + 1);
    EXPECT_TRUE(messages.count(message)) << message;
}

TEST_F(WholeGame, PlayingAgainRestartsInsideUntilEscIsConfirmed) {
    answers = {"Y"};
    EXPECT_EQ(playGame(game), NextScreen::MenuFull);
    EXPECT_EQ(gameOvers, 1);
    EXPECT_TRUE(exitConfirmed);
}

}  // namespace
}  // namespace gz

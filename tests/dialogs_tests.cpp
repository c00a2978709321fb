// The yes/no question, the game-over box and the eye-rest screen, driven
// with scripted keys on the headless backend.
#include <gtest/gtest.h>

#include <set>

#include "dialogs.h"
#include "game_screen.h"
#include "play_fixture.h"
#include "screen_text.h"
#include "temp_dir.h"
#include "text.h"

namespace gz {
namespace {

using test::PlayTest;

// One corner, 36 line cells and one corner make 38 characters, which is the width of columns
// 22..59 that the tests read back in one piece.
const std::string kTop = "\xda" + std::string(36, '\xc4') + "\xbf";
const std::string kSide = "\xb3" + std::string(36, ' ') + "\xb3";
const std::string kBottom = "\xc0" + std::string(36, '\xc4') + "\xd9";

// True when the pages differ only inside text rows `firstRow`..`lastRow`,
// columns 22..59.
bool sameOutsideBox(const Page& a, const Page& b, int firstRow, int lastRow) {
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            // Rows and columns count from 1 and a cell is 8 by 14 pixels, so the upper bounds are
            // exclusive: rows 11..13 cover y 140..181, and columns 22..59 cover x 168..471.
            const bool inBox = y >= (firstRow - 1) * 14 && y < lastRow * 14 && x >= 21 * 8 && x < 59 * 8;
            const auto i = static_cast<std::size_t>(y * kScreenWidth + x);
            if (!inBox && a[i] != b[i]) {
                return false;
            }
        }
    }
    return true;
}

class Dialogs : public PlayTest {
protected:
    Dialogs() {
        // 14 is none of the colours the tests below expect of the dialogs (12, 15 and 7).
        platform.screen().setTextColour(14);
        drawGameScreen(game);
        redrawPlayfield(game);
    }
};

TEST_F(Dialogs, ConfirmationTakesYesOnlyFromYAndLeavesPage0Untouched) {
    struct Case {
        std::vector<std::string> keys;
        bool answer;
    };
    // The last key of each case is the one that answers, and those before it must be ignored.
    // "\0H" is a two-byte key; its length is given because a string built from the literal alone
    // would stop at the zero byte.
    for (const Case& c :
         {Case{{"Y"}, true}, Case{{"y"}, true}, Case{{"N"}, false}, Case{{"n"}, false}, Case{{"\x1b"}, false},
          Case{{"X", std::string("\0H", 2), " ", "y"}, true}, Case{{"Q", "N"}, false}}) {
        const Page before = page0();
        Page asked{};
        bool seen = false;
        // The hook is polled while confirmAction waits, so the keys arrive with the question
        // already on page 1. `seen` keeps later polls from pushing them again or replacing the
        // picture.
        platform.setPollHook([&](HeadlessPlatform& p) {
            if (!seen) {
                seen = true;
                EXPECT_EQ(p.screen().visiblePage(), 1);
                asked = p.screen().page(1);
                for (const std::string& key : c.keys) {
                    p.pushKey(key);
                }
            }
        });
        EXPECT_EQ(confirmAction(game, "EXIT GAME"), c.answer) << c.keys.back();
        platform.setPollHook(nullptr);
        // The cases share one platform, so a key left over here would answer the next question.
        EXPECT_EQ(platform.bufferedKeys(), 0u);
        EXPECT_EQ(page0(), before);
        EXPECT_EQ(platform.screen().activePage(), 0);
        EXPECT_EQ(platform.screen().visiblePage(), 0);

        EXPECT_EQ(test::textAt(asked, 11, 22, 38), std::string(kTop));
        EXPECT_EQ(test::textAt(asked, 12, 22, 1), std::string("\xb3"));
        EXPECT_EQ(test::textAt(asked, 12, 59, 1), std::string("\xb3"));
        EXPECT_EQ(test::textAt(asked, 13, 22, 38), std::string(kBottom));
        EXPECT_EQ(test::textColourAt(asked, 11, 22), 12);
        EXPECT_EQ(test::textColourAt(asked, 13, 59), 12);
        EXPECT_EQ(test::textAt(asked, 12, 23, 36), "  SURE YOU WANT TO EXIT GAME?[Y/N]  ");
        // The 32 characters of the question sit in 36 cells with two blanks on each side, so
        // column 25 holds the first letter.
        EXPECT_EQ(test::textColourAt(asked, 12, 25), 15);
        EXPECT_TRUE(sameOutsideBox(asked, before, 11, 13));
    }
}

TEST_F(Dialogs, ConfirmationCentresTheLongerAction) {
    // The N is typed before the call and the hook adds no key, so the question must accept what
    // was typed ahead.
    platform.typeText("N");
    Page asked{};
    platform.setPollHook([&](HeadlessPlatform& p) { asked = p.screen().page(1); });
    EXPECT_FALSE(confirmAction(game, "RESTART GAME"));
    // The longer text has 35 characters for 36 cells; the odd blank goes on the left and the
    // closing bracket touches the frame.
    EXPECT_EQ(test::textAt(asked, 12, 23, 36), " SURE YOU WANT TO RESTART GAME?[Y/N]");
}

// Runs gameOver on a game screen with a generator seeded `seed`; `keys` are
// typed once the question shows. Returns the answer and the page as asked.
struct GameOverRun {
    bool playAgain = false;
    Page asked{};
    std::vector<Tone> tones;
    // Keys still buffered when gameOver returned, which shows that it stopped reading at the key
    // that answered.
    std::size_t keysLeft = 0;
};

GameOverRun runGameOver(std::uint32_t seed, const std::vector<std::string>& keys, Page* before = nullptr) {
    HeadlessPlatform::Config config;
    config.seed = seed;
    HeadlessPlatform platform(config);
    Game game(platform);
    test::fillTestSprites(game.sprites);
    // A full table of scores far above 1234 keeps this game out of the high scores, so no name is
    // asked for.
    for (HighScoreRecord& r : game.highScores.entries) {
        r.score = 1e9;
    }
    game.state.score = 1234;
    drawGameScreen(game);
    redrawPlayfield(game);
    if (before != nullptr) {
        *before = platform.screen().page(0);
    }
    // Typed before the box: dropped.
    platform.pushKey("Y");

    GameOverRun run;
    bool typed = false;
    // This box is drawn on page 0 itself, so its text tells when the question is up. Keys pushed
    // sooner would be dropped like the Y above, and the picture is taken before they can change
    // anything.
    platform.setPollHook([&](HeadlessPlatform& p) {
        if (!typed && test::textAt(p.screen().page(0), 14, 33, 16) == "PLAY AGAIN?[Y/N]") {
            typed = true;
            run.asked = p.screen().page(0);
            for (const std::string& key : keys) {
                p.pushKey(key);
            }
        }
        // Ends a run whose question never appears, which would otherwise wait for a key without
        // end.
        if (p.elapsed() > 600) {
            p.requestQuit();
        }
    });
    run.playAgain = gameOver(game) == AfterGameOver::PlayAgain;
    run.tones = platform.tones();
    run.keysLeft = platform.bufferedKeys();
    return run;
}

TEST(GameOver, AnswersYesNoAndEscapeIgnoringOtherKeys) {
    struct Case {
        std::vector<std::string> keys;
        bool playAgain;
        std::size_t keysLeft;
    };
    // In the last case A and Enter are ignored, N answers, and the Y behind it stays in the
    // buffer, hence one key left. The cases answered with no also prove that the Y typed before
    // the box was dropped.
    for (const Case& c : {Case{{"y"}, true, 0}, Case{{"Y"}, true, 0}, Case{{"n"}, false, 0}, Case{{"\x1b"}, false, 0},
                          Case{{"A", "\r", "N", "Y"}, false, 1}}) {
        const GameOverRun run = runGameOver(1, c.keys);
        EXPECT_EQ(run.playAgain, c.playAgain) << c.keys.front();
        EXPECT_EQ(run.keysLeft, c.keysLeft) << c.keys.front();
    }
}

// The window closed as the game ended, while the box shows: the score is
// still entered, then the program leaves without asking to play again.
TEST(GameOver, AWindowClosedAtTheBoxStillEntersTheScoreThenLeaves) {
    const test::TempDir dir;
    HeadlessPlatform::Config config;
    config.directory = dir.path();
    HeadlessPlatform platform(config);
    Game game(platform);
    test::fillTestSprites(game.sprites);
    game.state.score = 10;
    drawGameScreen(game);
    bool asked = false;
    bool named = false;
    int tableShownPolls = 0;
    // What the visible page shows decides the next step: the name is typed once, the score table
    // gets a key to leave it, and the play-again question is only recorded, since it must not
    // appear.
    platform.setPollHook([&](HeadlessPlatform& p) {
        const Page& shown = p.screen().page(p.screen().visiblePage());
        if (!named && test::textAt(shown, 9, 30, 21) == "YOU GOT A HIGH SCORE!") {
            named = true;
            p.typeText("ZED\r");
        } else if (test::textAt(shown, 23, 24, 35) == " PRESS ANY KEY TO EXIT HIGH SCORES ") {
            // Once the table has dropped the keys typed ahead.
            if (++tableShownPolls == 10) {
                // The counter equals ten on just one poll, so a single key is pushed.
                p.pushKey(" ");
            }
        } else if (test::textAt(shown, 14, 33, 16) == "PLAY AGAIN?[Y/N]") {
            asked = true;
        }
        if (p.elapsed() > 60) {
            p.requestQuit();
        }
    });
    // The guard must exist before the quit request and live until gameOver returns, so that the
    // request waits until the score has been entered.
    const QuitRequestsDeferred inGame(platform, true);
    platform.requestQuit();
    EXPECT_EQ(gameOver(game), AfterGameOver::LeaveProgram);
    EXPECT_FALSE(asked);
    EXPECT_EQ(game.highScores.entries[0].name, "ZED");
}

TEST(GameOver, BoxOverTheFrozenScreenWithARandomMessage) {
    // The order matters, because the test uses the random fraction as an index into this list.
    const std::vector<std::string> messages = {"YOU'VE BEEN ZORBED!", "BAD LUCK!", "GAME OVER MAN!",
                                               "BETTER LUCK NEXT TIME!"};
    std::set<std::string> seen;
    // The seeds are fixed, and 24 of them are enough for all four messages to turn up, as the
    // check after the loop demands.
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        Page before{};
        const GameOverRun run = runGameOver(seed, {"N"}, &before);
        const Page& p = run.asked;
        EXPECT_EQ(test::textAt(p, 11, 22, 38), std::string(kTop));
        for (int row = 12; row <= 14; ++row) {
            EXPECT_EQ(test::textAt(p, row, 22, 1), std::string("\xb3"));
            EXPECT_EQ(test::textAt(p, row, 59, 1), std::string("\xb3"));
        }
        EXPECT_EQ(test::textAt(p, 15, 22, 38), std::string(kBottom));
        EXPECT_EQ(test::textColourAt(p, 15, 22), 4);
        EXPECT_EQ(test::textColourAt(p, 14, 33), 15);
        EXPECT_TRUE(sameOutsideBox(p, before, 11, 15));

        // The message the seed's first random fraction picks, centred on 12.
        HeadlessPlatform::Config config;
        config.seed = seed;
        // A second platform with the same seed repeats the first fraction: 0.6 * 4 is 2.4, cut to
        // index 2, "GAME OVER MAN!". This holds only while nothing in runGameOver draws a random
        // number before the message is picked.
        HeadlessPlatform twin(config);
        const std::string& expected = messages[static_cast<std::size_t>(twin.rnd() * 4)];
        EXPECT_EQ(test::textAt(p, 12, centreColumn(expected.size()), static_cast<int>(expected.size())), expected);
        EXPECT_EQ(test::textColourAt(p, 12, centreColumn(expected.size())), 15);
        seen.insert(expected);

        // Effect 5 before the question.
        ASSERT_EQ(run.tones.size(), 190u);
        // The tones cover the whole run, so the exact count also rules out any other sound. It is
        // asserted first because front and back need a non-empty vector.
        EXPECT_EQ(run.tones.front(), (Tone{1200, 0.1}));
        EXPECT_EQ(run.tones.back(), (Tone{40, 0.1}));
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Dialogs, EyeRestBlanksToItsTwoLinesAndRestoresPage0) {
    const Page before = page0();
    Page shown{};
    int polls = 0;
    platform.setPollHook([&](HeadlessPlatform& p) {
        // Page 1 is tested first, so only polls with the rest screen showing are counted; the
        // third takes the picture and pushes the one key that ends it.
        if (p.screen().visiblePage() == 1 && ++polls == 3) {
            shown = p.screen().page(1);
            p.pushKey(" ");
        }
    });
    eyeRest(game);
    EXPECT_EQ(page0(), before);
    EXPECT_EQ(platform.screen().visiblePage(), 0);
    EXPECT_EQ(platform.screen().activePage(), 0);
    EXPECT_EQ(test::textAt(shown, 5, 31, 21), " Eye-resting screen. ");
    EXPECT_EQ(test::textAt(shown, 23, 24, 34), "Press any key to return to game...");
    EXPECT_EQ(test::textColourAt(shown, 23, 24), 7);
    // Column 31 holds the leading blank, which has no lit pixels to read a colour from, so the
    // first letter at 32 is used.
    EXPECT_EQ(test::textColourAt(shown, 5, 32), 7);
    int lit = 0;
    for (std::uint8_t v : shown) {
        lit += v != 0;
    }
    // Only the glyphs of the two lines are lit.
    EXPECT_GT(lit, 0);
    // The lines have 21 and 34 characters; without the blanks at both ends of the first, 53 cells
    // remain, or 5936 pixels if each were fully lit. Game graphics left on the page would push the
    // count past that.
    EXPECT_LT(lit, 53 * 8 * 14);
}

}  // namespace
}  // namespace gz

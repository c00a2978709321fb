// The game in a real SDL window (the dummy video driver): what the window
// manager and the player do to the window reaches the game through host
// events, pushed here into SDL's queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game.h"
#include "highscores.h"
#include "sdl_fixture.h"
#include "settings_file.h"

namespace gz {
namespace {

using test::pushText;
using test::pushWindowEvent;

class SdlWindowGame : public test::DummySdlTest {
protected:
    void SetUp() override {
        startSdl();
        if (IsSkipped()) {
            return;
        }
        game_ = std::make_unique<Game>(*platform_);
    }
    void TearDown() override {
        game_.reset();
        DummySdlTest::TearDown();
    }

    std::unique_ptr<Game> game_;
};

TEST_F(SdlWindowGame, HidingOrMinimisingMakesTheProgramUnseenUntilShownAgain) {
    struct Case {
        Uint8 event;
        bool hidden;
    };
    // One platform goes through the cases in order, so each result builds on the one before:
    // EXPOSED after HIDDEN still reads hidden, and FOCUS_LOST after MAXIMIZED still reads visible.
    for (const Case& c : {Case{SDL_WINDOWEVENT_MINIMIZED, true}, Case{SDL_WINDOWEVENT_RESTORED, false},
                          Case{SDL_WINDOWEVENT_HIDDEN, true}, Case{SDL_WINDOWEVENT_EXPOSED, true},
                          Case{SDL_WINDOWEVENT_SHOWN, false}, Case{SDL_WINDOWEVENT_MINIMIZED, true},
                          Case{SDL_WINDOWEVENT_MAXIMIZED, false}, Case{SDL_WINDOWEVENT_FOCUS_LOST, false}}) {
        pushWindowEvent(c.event);
        platform_->pumpEvents();
        EXPECT_EQ(platform_->hidden(), c.hidden) << int(c.event);
    }
}

TEST_F(SdlWindowGame, ClosingAtTheNameEntryKeepsTheTypedNameAndLeaves) {
    Game& game = *game_;
    game.settings.soundsOn = 0;
    // With every stored score at 0, the 120 set below takes first place, entries[0].
    for (HighScoreRecord& r : game.highScores.entries) {
        r.score = 0;
    }
    game.state.score = 120;
    game.state.lines = 3;
    // Typed before the close: the letters still count.
    pushText("A");
    // The queue keeps the order of the pushes, so both letters come out ahead of the close.
    pushText("L");
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_THROW(enterHighScore(game), ProgramEnd);
    EXPECT_EQ(game.highScores.entries[0].name, "AL");
    const Bytes file = test::readFileBytes("GZORB.DAT");
    ASSERT_EQ(file.size(), 768u);
    // The first entry's record starts at byte 128 and its name 4 bytes in; the third character is
    // padding.
    EXPECT_EQ(std::string(file.begin() + 132, file.begin() + 135), "AL ");
}

}  // namespace
}  // namespace gz

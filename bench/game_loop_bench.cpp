// The game loop on the real window backend (dummy video driver, no sound):
// how long a piece really waits before it falls at level 1, how fast held
// arrows repeat, and what a play
// pass costs against a calibration pass (waiting_screens_bench.cpp has the
// processor use). The benchmark runs once and reports its figures as
// counters.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "../tests/host_environment.h"
#include "game.h"
#include "host_key.h"
#include "platform/sdl/sdl_platform.h"
#include "play.h"
#include "sprite_loading.h"
#include "startup.h"

namespace gz {
namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::unique_ptr<SdlPlatform> openPlatform() {
    test::setEnv("SDL_VIDEODRIVER", "dummy");
    PlatformOptions options;
    options.mute = true;
    return std::make_unique<SdlPlatform>(options);
}

// The speed test exactly as start-up runs it; returns the wall time of one
// calibration pass (the test's window is 0.99 to 1.04 s, not exactly one).
double calibrate(Game& game) {
    game.calibrating = true;
    const auto start = Clock::now();
    game.stepsPerSecond = countStepsInOneSecond(game.platform, [&game] { gameStep(game); });
    const double window = seconds(Clock::now() - start);
    game.calibrating = false;
    game.speedBase = game.stepsPerSecond;
    return window / game.stepsPerSecond;
}

struct MoveTiming {
    double intervalSeconds = 0;
    double passSeconds = 0;
};

// Starts a game and times the two moves of the piece after its first one
// by the wall clock. With no key held only gravity moves it; a held arrow
// (its press pushed as the host would send it) repeats far sooner.
MoveTiming timeMoves(Game& game, SDL_Scancode held = SDL_SCANCODE_UNKNOWN) {
    startGame(game);
    if (held != SDL_SCANCODE_UNKNOWN) {
        pushHostKey(held, true);
    }
    Clock::time_point moved[3];
    int moves = 0;
    long passes = 0;
    int lastX = game.piece.anchorX;
    int lastY = game.piece.anchorY;
    long passesAtFirstMove = 0;
    while (moves < 3) {
        gameStep(game);
        ++passes;
        if (game.piece.anchorX != lastX || game.piece.anchorY != lastY) {
            lastX = game.piece.anchorX;
            lastY = game.piece.anchorY;
            moved[moves] = Clock::now();
            if (moves == 0) {
                passesAtFirstMove = passes;
            }
            ++moves;
        }
    }
    if (held != SDL_SCANCODE_UNKNOWN) {
        pushHostKey(held, false);
    }
    MoveTiming t;
    t.intervalSeconds = seconds(moved[2] - moved[0]) / 2;
    t.passSeconds = seconds(moved[2] - moved[0]) / static_cast<double>(passes - passesAtFirstMove);
    return t;
}

void BM_FallIntervalAtLevelOne(benchmark::State& state) {
    auto platform = openPlatform();
    Game game(*platform);
    switchSpriteSet(game, "");
    const double calibrationPassSeconds = calibrate(game);
    // Sounds off: a move's beep would add its own length to each interval.
    game.settings.soundsOn = 0;
    for (auto _ : state) {
        game.settings.fast = 0;
        const MoveTiming slow = timeMoves(game);
        const MoveTiming right = timeMoves(game, SDL_SCANCODE_RIGHT);
        const MoveTiming down = timeMoves(game, SDL_SCANCODE_DOWN);
        game.settings.fast = 1;
        const MoveTiming fast = timeMoves(game);
        state.counters["steps_per_second"] = game.stepsPerSecond;
        state.counters["fall_slow_s"] = slow.intervalSeconds;
        state.counters["fall_fast_s"] = fast.intervalSeconds;
        state.counters["held_right_slow_s"] = right.intervalSeconds;
        state.counters["held_down_slow_s"] = down.intervalSeconds;
        state.counters["play_pass_vs_calibration"] = slow.passSeconds / calibrationPassSeconds;
    }
}
BENCHMARK(BM_FallIntervalAtLevelOne)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace gz

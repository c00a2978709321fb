// The game loop on the real window backend (dummy video driver, no sound):
// how long a piece really waits before it falls at level 1, what a play
// pass costs against a calibration pass, and how much of a core the menu
// and a game take. Each benchmark runs once and reports its figures as
// counters.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "game.h"
#include "platform/sdl/sdl_platform.h"
#include "play.h"
#include "sprite_loading.h"
#include "startup.h"

namespace gz {
namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::unique_ptr<SdlPlatform> openPlatform() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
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

struct FallTiming {
    double intervalSeconds = 0;
    double passSeconds = 0;
};

// Starts a game and times the two falls after the first one by the wall
// clock: the piece's anchor row changes only through gravity, as no key
// is pressed.
FallTiming timeFalls(Game& game) {
    startGame(game);
    Clock::time_point fall[3];
    int falls = 0;
    long passes = 0;
    int lastRow = game.piece.anchorY;
    long passesAtFirstFall = 0;
    while (falls < 3) {
        gameStep(game);
        ++passes;
        if (game.piece.anchorY != lastRow) {
            lastRow = game.piece.anchorY;
            fall[falls] = Clock::now();
            if (falls == 0) {
                passesAtFirstFall = passes;
            }
            ++falls;
        }
    }
    FallTiming t;
    t.intervalSeconds = seconds(fall[2] - fall[0]) / 2;
    t.passSeconds = seconds(fall[2] - fall[0]) / static_cast<double>(passes - passesAtFirstFall);
    return t;
}

void BM_FallIntervalAtLevelOne(benchmark::State& state) {
    auto platform = openPlatform();
    Game game(*platform);
    switchSpriteSet(game, "");
    const double calibrationPassSeconds = calibrate(game);
    for (auto _ : state) {
        game.settings.fast = 0;
        const FallTiming slow = timeFalls(game);
        game.settings.fast = 1;
        const FallTiming fast = timeFalls(game);
        state.counters["steps_per_second"] = game.stepsPerSecond;
        state.counters["fall_slow_s"] = slow.intervalSeconds;
        state.counters["fall_fast_s"] = fast.intervalSeconds;
        state.counters["play_pass_vs_calibration"] = slow.passSeconds / calibrationPassSeconds;
    }
}
BENCHMARK(BM_FallIntervalAtLevelOne)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The menu's key loop and a game each run for four seconds of wall time.
void BM_ProcessorUseMenuAndPlay(benchmark::State& state) {
    auto platform = openPlatform();
    Game game(*platform);
    switchSpriteSet(game, "");
    calibrate(game);
    for (auto _ : state) {
        auto measure = [&](auto&& run) {
            const auto wall0 = Clock::now();
            const double cpu0 = processCpuSeconds();
            run();
            return (processCpuSeconds() - cpu0) / seconds(Clock::now() - wall0);
        };
        const double menu = measure([&] {
            const auto until = Clock::now() + std::chrono::seconds(4);
            // mainMenu only returns on a choice, so the loop it runs is
            // reproduced here: a key read and a clock read per pass.
            while (Clock::now() < until) {
                platform->inkey();
                platform->timer();
            }
        });
        const double play = measure([&] {
            startGame(game);
            const auto until = Clock::now() + std::chrono::seconds(4);
            while (Clock::now() < until) {
                gameStep(game);
            }
        });
        state.counters["cpu_menu_cores"] = menu;
        state.counters["cpu_play_cores"] = play;
    }
}
BENCHMARK(BM_ProcessorUseMenuAndPlay)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace gz

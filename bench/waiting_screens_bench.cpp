// How much of a core each screen that waits for the player takes on the
// real window backend (SDL's dummy video driver, sound muted), and how long
// the game takes from the end of its speed test to the main menu. Muted and
// without a window system this is the program's own code and drawing only;
// scripts/measure-waiting measures the real programs in a real window with
// the sound on, and the sound server beside them.
//
// Each benchmark runs the screens themselves. A player thread pushes host
// key events into SDL's queue on a timetable and, in between, samples the
// process's processor time over a few seconds of wall time while a screen
// waits: the share is processor seconds per wall second (1.0 = one core).
// The machine may be loaded by other work; a waiting loop's share is still
// meaningful, its absolute wall figures less so.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../tests/host_environment.h"
#include "chooser.h"
#include "designer.h"
#include "game.h"
#include "highscores.h"
#include "host_key.h"
#include "info.h"
#include "menu.h"
#include "options.h"
#include "platform/sdl/sdl_platform.h"
#include "play.h"
#include "sprite_loading.h"
#include "startup.h"

namespace gz {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kSettle = std::chrono::milliseconds(400);
constexpr auto kSample = std::chrono::seconds(3);

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A fresh current directory for one benchmark, so nothing the screens
// write lands in the work tree.
class ScratchDirectory {
public:
    ScratchDirectory() {
        static int serial = 0;
        dir_ =
            fs::temp_directory_path() / ("gzorb-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(dir_);
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    ~ScratchDirectory() {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

private:
    fs::path dir_;
    fs::path previous_;
};

// Twice the width, as the largest window that fits a 1920x1080 desktop is:
// a present costs what it would on such a desktop. SDL_VIDEODRIVER=x11
// with a DISPLAY measures a real window instead of the dummy driver.
std::unique_ptr<SdlPlatform> openPlatform(benchmark::State& state) {
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
        test::setEnv("SDL_VIDEODRIVER", "dummy");
    }
    test::setEnv("SDL_AUDIODRIVER", "dummy");
    PlatformOptions options;
    options.mute = true;
    options.scale = 2;
    try {
        return std::make_unique<SdlPlatform>(options);
    } catch (const std::runtime_error& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

// The player: a timetable of host key events and of samples of the
// processor share, run on its own thread while the screens run on the
// program's. SDL_PushEvent may be called from any thread.
class Player {
public:
    // Waits for the screen to settle, then samples for kSample.
    Player& measure(const std::string& name) {
        steps_.push_back([this, name] {
            std::this_thread::sleep_for(kSettle);
            const double cpu0 = processCpuSeconds();
            const auto wall0 = Clock::now();
            std::this_thread::sleep_for(kSample);
            shares_[name] = (processCpuSeconds() - cpu0) / seconds(Clock::now() - wall0);
        });
        return *this;
    }
    // A printable key: its press and its text.
    Player& type(char c) {
        steps_.push_back([c] {
            const char text[2] = {c, 0};
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            SDL_strlcpy(e.text.text, text, sizeof e.text.text);
            SDL_PushEvent(&e);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        });
        return *this;
    }
    Player& typeText(const std::string& text) {
        for (char c : text) {
            type(c);
        }
        return *this;
    }
    // A special key pressed and let go.
    Player& press(SDL_Scancode code) {
        steps_.push_back([code] {
            pushHostKey(code, true);
            pushHostKey(code, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        });
        return *this;
    }

    // Runs the timetable beside `screens` and reports each sample as a
    // counter "<name>_cores".
    void run(benchmark::State& state, const std::function<void()>& screens) {
        std::thread player([this] {
            for (const auto& step : steps_) {
                step();
            }
        });
        screens();
        player.join();
        for (const auto& [name, share] : shares_) {
            state.counters[name + "_cores"] = share;
        }
    }

private:
    std::vector<std::function<void()>> steps_;
    std::map<std::string, double> shares_;
};

// A game ready for its menu: the standard set, a fresh speed test, and a
// table no score can enter, so a game ends without asking for a name.
void prepare(Game& game) {
    switchSpriteSet(game, "");
    game.calibrating = true;
    game.stepsPerSecond = countStepsInOneSecond(game.platform, [&game] { gameStep(game); });
    game.calibrating = false;
    game.speedBase = game.stepsPerSecond;
    for (HighScoreRecord& r : game.highScores.entries) {
        r.score = 1e12;
    }
}

void BM_WaitingScreensOfTheGame(benchmark::State& state) {
    const ScratchDirectory scratch;
    auto platform = openPlatform(state);
    if (!platform) {
        return;
    }
    Game game(*platform);
    prepare(game);
    for (auto _ : state) {
        Player menu;
        menu.measure("menu").press(SDL_SCANCODE_ESCAPE);
        menu.run(state, [&] { mainMenu(game, true); });

        Player credits;
        credits.measure("credits").type('x');
        credits.run(state, [&] { creditsRoll(game); });

        Player table;
        table.measure("high_scores").type('x');
        table.run(state, [&] { showHighScores(game); });

        Player help;
        help.measure("how_to_play").type('x');
        help.run(state, [&] { howToPlay(game); });

        Player options;
        options.measure("options").press(SDL_SCANCODE_ESCAPE);
        options.run(state, [&] { optionsScreen(game); });

        Player chooser;
        chooser.measure("chooser").press(SDL_SCANCODE_ESCAPE);
        chooser.run(state, [&] { changeSprites(game); });

        // A game left alone, paused, and asked to exit.
        Player play;
        play.measure("game").type('p').measure("paused").type('p');
        play.press(SDL_SCANCODE_ESCAPE).measure("question").type('y');
        play.run(state, [&] { playGame(game); });
    }
}
BENCHMARK(BM_WaitingScreensOfTheGame)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_WaitingScreensOfTheDesigner(benchmark::State& state) {
    const ScratchDirectory scratch;
    auto platform = openPlatform(state);
    if (!platform) {
        return;
    }
    for (auto _ : state) {
        // The files prompt; a new file's question; the editor; a dot drawn,
        // then the leave question; back at the files prompt, Escape.
        Player player;
        player.measure("files_prompt").typeText("bench").press(SDL_SCANCODE_RETURN);
        player.measure("create_question").type('y');
        player.measure("editor").type(' ').press(SDL_SCANCODE_ESCAPE);
        player.measure("leave_question").type('n');
        player.press(SDL_SCANCODE_ESCAPE);
        player.run(state, [&] { runDesigner(*platform); });
    }
}
BENCHMARK(BM_WaitingScreensOfTheDesigner)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// What the game does between printing "DONE." after its speed test and
// entering the main menu: loading the sprite set, the standard one or one
// from a file, each drawn pixel by pixel with a keyboard check per pixel,
// then the loading box held on screen so it can be read, which is nearly
// all of the time. It leaves out drawing the menu and showing it.
void BM_SpeedTestDoneToMenu(benchmark::State& state) {
    const ScratchDirectory scratch;
    auto platform = openPlatform(state);
    if (!platform) {
        return;
    }
    Game game(*platform);
    const bool fromFile = state.range(0) == 1;
    if (fromFile) {
        // Every picture see-through: no pixel drawn between two checks.
        std::ofstream("SEE.GZB", std::ios::binary) << "Gzorb" << std::string(3401, '\x10');
    }
    for (auto _ : state) {
        switchSpriteSet(game, fromFile ? "SEE" : "");
        platform->pumpEvents();
    }
}
BENCHMARK(BM_SpeedTestDoneToMenu)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gz

// The built programs ended by a real signal, as a logout, a shutdown or
// Ctrl+C ends them: sent to the running binary, in a game or on the menu.
// Signals are POSIX; a Windows console sends control events instead
// (common/platform/windows/termination.cpp).
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host_environment.h"
#include "platform/files.h"
#include "settings_file.h"
#include "temp_dir.h"

namespace gz {
namespace {

using Clock = std::chrono::steady_clock;

// Starts a built program in `dir` with its output thrown away, and the
// signals `ignored` ignored, as nohup starts it.
pid_t start(const std::string& program, std::vector<std::string> args, const std::string& dir,
            const std::vector<int>& ignored = {}) {
    const std::string path = std::string(GZORB_BINARY_DIR) + "/" + program;
    args.insert(args.begin(), path);
    const pid_t pid = fork();
    if (pid == 0) {
        for (int signal : ignored) {
            ::signal(signal, SIG_IGN);
        }
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (std::string& word : args) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Waits up to `seconds` for the child to end; false when it did not (it is
// then killed).
bool ended(pid_t pid, double seconds, int& status) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// GZORB.DAT holding only its settings record: a save that writes the whole
// file makes it six records long.
Bytes settingsOnly(std::int16_t saveSettings) {
    Bytes file = encodeSettingsFile(SettingsRecord{0, 0, saveSettings}, defaultHighScores());
    file.resize(128);
    return file;
}

TEST(Signals, EndEitherProgramFromAnyScreenWithoutAskingSavingWhatItsExitSaves) {
    // In a game the program would ask before leaving; a signal leaves all
    // the same. "in-game.png" is written once the game shows.
    const std::string inAGame = "wait 2\nkey ENTER\nwait 1\npng in-game.png\nwait 86400\n";
    struct Case {
        const char* what;
        const char* program;
        std::vector<std::string> args;
        int signal;
        int saveSettings;       // -1: no GZORB.DAT
        std::size_t savedSize;  // GZORB.DAT's size after
    };
    const std::vector<Case> cases = {
        {"a headless game, SIGTERM", "gzorb", {"--headless", "--script", "steps"}, SIGTERM, 1, 768},
        {"a headless game, SIGHUP, save setting off", "gzorb", {"--headless", "--script", "steps"}, SIGHUP, 0, 128},
        {"the window's menu, SIGINT", "gzorb", {"--mute"}, SIGINT, 1, 768},
        {"the designer's window, SIGTERM", "gzorbd", {"--mute"}, SIGTERM, -1, 0},
        {"the designer headless, SIGHUP", "gzorbd", {"--headless", "--script", "steps"}, SIGHUP, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dir;
        // The designer is left waiting on its files screen.
        const std::string steps = std::string(c.program) == "gzorb" ? inAGame : "wait 86400\n";
        test::writeFileBytes(dir.path() + "/steps", Bytes(steps.begin(), steps.end()));
        if (c.saveSettings >= 0) {
            test::writeFileBytes(dir.path() + "/GZORB.DAT", settingsOnly(static_cast<std::int16_t>(c.saveSettings)));
        }
        const bool headlessGame = std::string(c.program) == "gzorb" && c.args[0] == "--headless";
        const pid_t pid = start(c.program, c.args, dir.path());
        ASSERT_GT(pid, 0);
        // A window's program is on its menu (or the designer's files
        // screen) well within two seconds; the headless game says when it
        // shows.
        const auto deadline = Clock::now() + std::chrono::seconds(headlessGame ? 30 : 2);
        while (Clock::now() < deadline && !(headlessGame && std::filesystem::exists(dir.path() + "/in-game.png"))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended before the signal";
        kill(pid, c.signal);
        // Well within a second on an idle machine; the bound only tells an
        // ending from a hang on a loaded one.
        ASSERT_TRUE(ended(pid, 5, status)) << "still running after the signal";
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal);
        if (c.saveSettings >= 0) {
            const Bytes after = test::readFileBytes(dir.path() + "/GZORB.DAT");
            EXPECT_EQ(after.size(), c.savedSize);
            EXPECT_EQ(after[4], c.saveSettings);
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            EXPECT_NE(entry.path().filename().string().rfind(".gzorb-", 0), 0u) << "a temporary was left behind";
        }
    }
}

// A headless game on its menu, in `dir`, once it has said so.
pid_t startOnTheMenu(const test::TempDir& dir, const std::vector<int>& ignored = {}) {
    // The menu shows a virtual second after the start, past the speed test.
    const std::string steps = "wait 2\npng up.png\nwait 86400\n";
    test::writeFileBytes(dir.path() + "/steps", Bytes(steps.begin(), steps.end()));
    const pid_t pid = start("gzorb", {"--headless", "--script", "steps"}, dir.path(), ignored);
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline && !std::filesystem::exists(dir.path() + "/up.png")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pid;
}

// nohup starts a program with SIGHUP ignored, so that it outlives the
// terminal: the program must not take that back.
TEST(Signals, OneIgnoredAtStartStaysIgnored) {
    const test::TempDir dir;
    const pid_t pid = startOnTheMenu(dir, {SIGHUP});
    ASSERT_GT(pid, 0);
    kill(pid, SIGHUP);
    // An ending it took the signal for comes within a poll.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended by the ignored SIGHUP";
    kill(pid, SIGTERM);
    ASSERT_TRUE(ended(pid, 5, status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "ended by " << WTERMSIG(status);
}

// The save at the end waits for another copy of the player's that holds the
// folder, up to Files::kHoldWaitMs; a signal that asks the program to end
// must not wait that long: it goes on without the hold at once.
TEST(Signals, EndTheWaitForTheFoldersHoldAtOnce) {
    const test::TempDir dir;
    const test::TempDir cache;
    test::Environment env;
    env.set("XDG_CACHE_HOME", cache.path().c_str());  // the program's hold is kept here too
    test::writeFileBytes(dir.path() + "/GZORB.DAT", settingsOnly(1));
    const pid_t pid = startOnTheMenu(dir);
    ASSERT_GT(pid, 0);
    Files otherCopy(dir.path());
    const FolderHold hold = otherCopy.hold();
    ASSERT_TRUE(hold.held());
    kill(pid, SIGTERM);
    const auto signalled = Clock::now();
    int status = 0;
    ASSERT_TRUE(ended(pid, 10, status));
    // Well under the wait's 3 s on an idle machine; the bound only tells an
    // ending at once from one after the wait ran out on a loaded one.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - signalled).count(), 2.0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(test::readFileBytes(dir.path() + "/GZORB.DAT").size(), 768u) << "saved without the hold";
}

}  // namespace
}  // namespace gz
#endif

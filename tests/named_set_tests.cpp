// A sprite set named on the game's command line, as a player types it into
// a shell: a bare name is a file in the folder in use, a name with a folder
// part is opened as given, from where the program was started.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/png.h"
#include "run_program.h"
#include "screen_text.h"
#include "temp_dir.h"

namespace gz {
namespace {

namespace fs = std::filesystem;
using test::runProgram;
using test::TempDir;

Bytes solidSpriteFile(std::uint8_t colour) {
    Bytes file = {'G', 'z', 'o', 'r', 'b'};
    file.resize(5 + 3400 + 1, colour);
    return file;
}

// What the menu shows after "--=" on row 21: the set's name, then "=--".
std::string menuSetName(const std::string& png, std::size_t length) {
    const std::optional<Page> page = readPagePng(png);
    return page ? test::textAt(*page, 21, 8, static_cast<int>(length)) : "no picture";
}

// Working in another folder than the one it was started in, the game finds
// a path where the player typed it, and says why one is not loaded.
TEST(NamedSet, APathIsOpenedFromWhereTheGameWasStarted) {
    const TempDir dir;
    fs::create_directories(dir.path() + "/sets");
    dir.writeBytes("sets/x.gzb", solidSpriteFile(11));
    dir.write("menu.script", "wait 4\npng menu.png\nend\n");
    const char separator = static_cast<char>(fs::path::preferred_separator);
    const std::string sets = dir.path() + separator + "sets";
    struct Case {
        std::string name;
        std::string shown;  // on the menu
        std::string told;   // on stderr
    };
    const Case cases[] = {
        {"sets/x", "X=--", ""},
        {dir.path() + "/sets/x.gzb", "X=--", ""},
        {"sets/nosuch", "Default=--", "gzorb: sprite set sets/NOSUCH.GZB NOT loaded: no such file in " + sets + "\n"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir.path() + "/data");
        const test::ProgramRun run =
            runProgram("gzorb", {"--headless", "--script", "menu.script", "--data-dir", "data", c.name}, dir.path());
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.err, c.told) << c.name;
        EXPECT_EQ(menuSetName(dir.path() + "/data/menu.png", c.shown.size()), c.shown) << c.name;
    }
}

// An installed copy keeps its files in the user's data folder; there a bare
// name is looked for, while a path still starts where the player is.
TEST(NamedSet, AnInstalledCopyLooksForBareNamesInTheUserFolderAndPathsAsGiven) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: XDG folders and /proc";
#else
    const TempDir dir;
    const std::string installed = test::installedCopy(dir.path(), "gzorb");
    const std::string xdg = dir.path() + "/xdg";
    fs::create_directories(xdg + "/gzorb");
    fs::create_directories(dir.path() + "/somewhere");
    test::writeFileBytes(xdg + "/gzorb/BARE.GZB", solidSpriteFile(3));
    test::writeFileBytes(dir.path() + "/somewhere/HERE.GZB", solidSpriteFile(3));
    dir.writeBytes("x.gzb", solidSpriteFile(3));
    // A window on SDL's dummy display, which nothing ends: each run is
    // stopped after a while. The sets not loaded are told last, after the
    // loading box has held its note for 2 s, so once they have been told the
    // others are past their loading too.
    struct Case {
        std::string name;
        std::string told;
    };
    const Case cases[] = {
        {"../x", ""},
        {"BARE", ""},
        {"HERE", "gzorb: sprite set HERE.GZB NOT loaded: no such file in " + xdg + "/gzorb\n"},
        {"../nosuch", "gzorb: sprite set ../NOSUCH.GZB NOT loaded: no such file in " + dir.path() + "\n"},
    };
    std::vector<std::future<test::ProgramRun> > runs;
    for (const Case& c : cases) {
        runs.push_back(std::async(std::launch::async, [&, name = c.name] {
            return runProgram(installed, {"--mute", name}, dir.path() + "/somewhere",
                              {{"XDG_DATA_HOME", xdg}, {"SDL_VIDEODRIVER", "dummy"}}, 6);
        }));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const test::ProgramRun run = runs[i].get();
        EXPECT_TRUE(run.timedOut) << cases[i].name << ": " << run.err;
        EXPECT_EQ(run.err, cases[i].told) << cases[i].name;
    }
#endif
}

}  // namespace
}  // namespace gz

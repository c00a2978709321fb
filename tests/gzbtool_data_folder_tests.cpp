// Where gzbtool keeps a sprite set named without a folder: where the game
// and the designer look for it, by the same rule, so that a set made with
// it is found by an installed designer as by one run from the source tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "standard_sprites.h"
#include "temp_dir.h"

namespace gz {
namespace {

namespace fs = std::filesystem;
using test::runProgram;
using test::TempDir;

// One run of the tool and what it must give. The status and err must match exactly, while out is
// only the start of standard output, so an empty out accepts whatever was printed there.
struct Case {
    std::vector<std::string> words;
    int status;
    std::string out;
    std::string err;
};

// Runs the cases in order in one directory with one environment, so a case may use files that an
// earlier one left. Each case needs at least one word, since the label reads the last.
void runCases(const std::string& program, const std::string& cwd, const std::vector<Case>& cases,
              const std::vector<std::pair<std::string, std::optional<std::string>>>& env) {
    for (const Case& c : cases) {
        const test::ProgramRun run = runProgram(program, c.words, cwd, env);
        // The label is the last two words, such as "info myset.gzb"; a single word is shown twice,
        // as "--help --help".
        const std::string what = c.words[c.words.size() > 1 ? c.words.size() - 2 : 0] + " " + c.words.back();
        EXPECT_EQ(run.status, c.status) << what << ": " << run.err;
        // substr stops at the end of a shorter output, which then fails the comparison instead of
        // throwing.
        EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << what;
        EXPECT_EQ(run.err, c.err) << what;
    }
}

TEST(GzbtoolDataFolder, AnInstalledCopyKeepsBareSetNamesInTheUserFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: XDG folders (Windows: windows/program_location.cpp)";
#else
    const TempDir dir;
    const std::string installed = test::installedCopy(dir.path(), "gzbtool");
    const std::string here = dir.path() + "/here";
    fs::create_directories(here);
    const std::string sets = dir.path() + "/xdg/gzorb";
    // The order matters: the first case makes the set, the second finds it in other letter case,
    // and the third turns it into the sheet that the fourth imports. "./" counts as a folder, so
    // LOCAL.GZB lands in the current directory, where its bare name is found only with --data-dir.
    const std::vector<Case> cases = {
        // The folder is made for the player alone, as the programs make it.
        {{"standard", "MYSET.GZB"}, 0, "wrote " + sets + "/MYSET.GZB\n", ""},
        {{"info", "myset.gzb"}, 0, "size: 3406 bytes\n", ""},
        // Sheets are named as spelt, from where the tool runs.
        {{"export", "MYSET.GZB", "sheet.png"}, 0, "", ""},
        {{"import", "sheet.png", "./LOCAL.GZB"}, 0, "wrote " + here + "/LOCAL.GZB\n", ""},
        {{"--data-dir", ".", "info", "LOCAL.GZB"}, 0, "size: 3406 bytes\n", ""},
        {{"export", "LOCAL.GZB", "x.png"},
         1,
         "",
         "gzbtool: LOCAL.GZB: no such file in " + sets +
             ", where the game and the designer keep sprite sets (see gzbtool --help)\n"},
        {{"--help"}, 0, "usage: gzbtool ", ""},
    };
    runCases(installed, here, cases, {{"XDG_DATA_HOME", dir.path() + "/xdg"}});
    EXPECT_EQ(test::readFileBytes(sets + "/MYSET.GZB"), standardSpriteFile());
    // The mask drops the set-id and sticky bits, leaving a mode that must be exactly 0700.
    EXPECT_EQ(fs::status(sets).permissions() & fs::perms::all, fs::perms::owner_all);
    // This set went through a sheet and back, so equal bytes also show that the round trip lost
    // nothing.
    EXPECT_EQ(test::readFileBytes(here + "/LOCAL.GZB"), standardSpriteFile());
    EXPECT_TRUE(fs::exists(here + "/sheet.png"));
    EXPECT_FALSE(fs::exists(here + "/MYSET.GZB"));
    const std::string help = runProgram(installed, {"--help"}, here, {{"XDG_DATA_HOME", dir.path() + "/xdg"}}).out;
    EXPECT_NE(help.find("A set named without a folder (SET.GZB) is in " + sets + ",\n"), std::string::npos) << help;
#endif
}

TEST(GzbtoolDataFolder, TheBuildsCopyKeepsThemInTheCurrentDirectory) {
    const TempDir dir;
#ifdef _WIN32
    const char* const kUserDataVariable = "APPDATA";
#else
    const char* const kUserDataVariable = "XDG_DATA_HOME";
#endif
    // The preferred separator is a wide character on Windows; the cast lets it join narrow
    // strings.
    const char separator = static_cast<char>(fs::path::preferred_separator);
    const std::string xdg = dir.path() + separator + "xdg";
    // The same name can be written three times because each run picks a different folder. The
    // expected text stops before the line end.
    const std::vector<Case> cases = {
        {{"standard", "MYSET.GZB"}, 0, "wrote " + dir.path() + separator + "MYSET.GZB", ""},
        {{"--user-data", "standard", "MYSET.GZB"},
         0,
         "wrote " + xdg + separator + "gzorb" + separator + "MYSET.GZB",
         ""},
        {{"--data-dir", "sets", "standard", "MYSET.GZB"},
         0,
         "wrote " + dir.path() + separator + "sets" + separator + "MYSET.GZB",
         ""},
        {{"--data-dir", "", "standard", "X.GZB"}, 2, "", "gzbtool: --data-dir needs a folder\n"},
    };
    runCases("gzbtool", dir.path(), cases, {{kUserDataVariable, xdg}});
    EXPECT_EQ(dir.readBytes("MYSET.GZB"), standardSpriteFile());
    EXPECT_EQ(dir.readBytes("sets/MYSET.GZB"), standardSpriteFile());
    const std::string help = runProgram("gzbtool", {"--help"}, dir.path()).out;
    EXPECT_NE(help.find("A set named without a folder (SET.GZB) is in the current directory, " + dir.path() + ",\n"),
              std::string::npos)
        << help;
}

}  // namespace
}  // namespace gz

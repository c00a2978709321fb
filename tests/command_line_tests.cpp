// The command line both programs share: what parseCommandLine makes of it,
// the data folder, and what the real programs answer from a shell.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host_environment.h"
#include "platform/command_line.h"
#include "platform/data_folder.h"
#include "platform/png.h"
#include "run_program.h"
#include "screen_text.h"
#include "temp_dir.h"

namespace gz {
namespace {

namespace fs = std::filesystem;
using test::runProgram;
using test::Environment;
using test::TempDir;

// Puts the program's name in front, since a real argument list starts with it, and counts it in
// the length passed on.
ParsedCommandLine parse(std::vector<const char*> words) {
    words.insert(words.begin(), "gzorb");
    return parseCommandLine(static_cast<int>(words.size()), words.data(), "gzorb");
}

TEST(CommandLine, OptionsValuesAndTheWordsLeft) {
    struct Case {
        std::vector<const char*> words;
        std::string rest;
        int scale;
        bool mute;
        ScaleFilter filter;
    };
    // Each case states all the options, so it also checks that those not given keep their
    // defaults. A scale of 0 means none was given, as the option itself accepts only 1 to 16.
    // Words that are no options are joined with single blanks: MY and SET become "MY SET".
    const std::vector<Case> cases = {
        {{"--scale=2"}, "", 2, false, ScaleFilter::Sharp},
        {{"--scale", "3", "MY", "SET"}, "MY SET", 3, false, ScaleFilter::Sharp},
        // Options may follow the name, as they could before.
        {{"MYSET", "--mute"}, "MYSET", 0, true, ScaleFilter::Sharp},
        // "--" ends the options: a set whose name starts with "-".
        {{"--", "-ODD"}, "-ODD", 0, false, ScaleFilter::Sharp},
        {{"--mute", "--", "--mute", "-x"}, "--mute -x", 0, true, ScaleFilter::Sharp},
        {{"--filter", "nearest"}, "", 0, false, ScaleFilter::Nearest},
        {{"--filter=linear", "--scale", "16"}, "", 16, false, ScaleFilter::Linear},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine cl = parse(c.words);
        // Only the first word labels a failure, so a case needs at least one word.
        const std::string what = c.words.front();
        EXPECT_EQ(cl.error, "") << what;
        EXPECT_EQ(cl.rest, c.rest) << what;
        EXPECT_EQ(cl.options.scale, c.scale) << what;
        EXPECT_EQ(cl.options.mute, c.mute) << what;
        EXPECT_EQ(cl.options.filter, c.filter) << what;
        EXPECT_EQ(cl.options.title, "gzorb");
    }
    // These two only set a flag in the result. Printing the answer is left to the programs, which
    // are tested further down.
    EXPECT_TRUE(parse({"--version"}).wantsVersion);
    EXPECT_TRUE(parse({"-h"}).wantsHelp);
    // A value may be the next word or follow an equals sign, for --data-dir as for --scale and
    // --filter above.
    EXPECT_EQ(parse({"--data-dir", "saves"}).dataDir, "saves");
    EXPECT_EQ(parse({"--data-dir=/x/y"}).dataDir, "/x/y");
}

TEST(CommandLine, RefusedWordsAreNamed) {
    struct Case {
        std::vector<const char*> words;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--fulscreen"}, "unknown option '--fulscreen' (see gzorb --help)"},
        {{"MYSET", "-x"}, "unknown option '-x' (see gzorb --help)"},
        // A short option is named by the word it came in.
        {{"-hq"}, "unknown option '-hq' (see gzorb --help)"},
        {{"-qh"}, "unknown option '-qh' (see gzorb --help)"},
        {{"-ODD"}, "unknown option '-ODD' (see gzorb --help)"},
        {{"--mute", "-\x1b[1m"}, "unknown option '-\\x1B[1m' (see gzorb --help)"},
        {{"--scale"}, "--scale needs a value (see gzorb --help)"},
        {{"--scale", "0"}, "--scale takes a whole number from 1 to 16, not '0'"},
        {{"--scale=17"}, "--scale takes a whole number from 1 to 16, not '17'"},
        {{"--scale", "2x"}, "--scale takes a whole number from 1 to 16, not '2x'"},
        {{"--mute=1"}, "--mute takes no value (see gzorb --help)"},
        {{"--filter", "blur"}, "--filter takes sharp, nearest or linear, not 'blur'"},
        {{"--data-dir="}, "--data-dir needs a folder"},
        {{"--script", "steps"}, "--script goes with --headless"},
        {{"--headless", "--script="}, "--script needs a file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.words).error, c.error) << c.words.back();
    }
}

TEST(CommandLine, UserDataFolderFollowsXdgDataHome) {
#ifdef _WIN32
    GTEST_SKIP() << "XDG_DATA_HOME is POSIX's; Windows uses %APPDATA% (tested with the Windows layer)";
#endif
    struct Case {
        const char* xdg;
        const char* home;
        std::string folder;
    };
    for (Case c :
         {Case{"/data/me", "/home/me", "/data/me/gzorb"}, Case{nullptr, "/home/me", "/home/me/.local/share/gzorb"},
          Case{"", "/home/me", "/home/me/.local/share/gzorb"},
          // A relative XDG_DATA_HOME is to be ignored.
          Case{"data", "/home/me", "/home/me/.local/share/gzorb"}}) {
        // Made afresh in each round, so its destructor restores both variables before the next
        // case saves them.
        Environment env;
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(userDataDirectory(), c.folder) << (c.xdg != nullptr ? c.xdg : "(unset)");
        // The option must lead to the same folder as the direct call, and has to be parsed while
        // the changed variables are still in place.
        EXPECT_EQ(parse({"--user-data"}).dataDir, c.folder);
    }
}

// The current directory belongs to the whole process. Each test therefore notes where it started
// and goes back there at the end, or later tests would resolve relative paths in the wrong place.
class DataFolder : public testing::Test {
protected:
    void TearDown() override { fs::current_path(start_); }
    const fs::path start_ = fs::current_path();
    TempDir dir_;
};

TEST_F(DataFolder, MissingFoldersAreMadeForTheOwnerAlone) {
    // Neither a nor b exists yet, and the closing slash must not lead to a further, nameless
    // folder.
    const std::string target = dir_.path() + "/a/b/";
    enterDataDirectory(target);
    EXPECT_EQ(fs::current_path(), fs::path(dir_.path() + "/a/b"));
#ifndef _WIN32  // a folder under the profile takes the profile's access rules
    // The folder in between must be as private as the last one.
    for (const char* made : {"/a", "/a/b"}) {
        struct stat st {};
        ASSERT_EQ(stat((dir_.path() + made).c_str(), &st), 0);
        // 0077 picks out the rights of group and others. Mode 0700 leaves 0, while 0755 would
        // leave 055 and fail.
        EXPECT_EQ(st.st_mode & 0077, 0u) << made;
    }
#endif
    // An existing folder is entered as it is.
    fs::current_path(start_);
    enterDataDirectory(dir_.path());
    EXPECT_EQ(fs::current_path(), fs::path(dir_.path()));
}

TEST_F(DataFolder, AFolderThatCannotBeEnteredIsAnError) {
    dir_.write("file", "x");
    EXPECT_THROW(enterDataDirectory(dir_.path() + "/file"), std::runtime_error);
    EXPECT_THROW(enterDataDirectory(dir_.path() + "/file/sub"), std::runtime_error);
    try {
        enterDataDirectory(dir_.path() + "/file/sub");
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot use the data folder " + dir_.path() + "/file/sub: Not a directory");
    }
    // A name too long for any folder is quoted by its start.
    try {
        enterDataDirectory(std::string(120 * 1024, 'x'));
        ADD_FAILURE() << "a 120 KB name was entered";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot use the data folder " + std::string(200, 'x') + "...: ", 0), 0u);
        EXPECT_LT(std::string(e.what()).size(), 300u);
    }
    EXPECT_EQ(fs::current_path(), start_);
}

// ---- The programs themselves -------------------------------------------

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    // Goes into subfolders and lists folders as well as files, so even an empty folder left behind
    // is noticed.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        names.push_back(fs::relative(entry.path(), dir).string());
    }
    // The iterator promises no order, so the names are sorted to give a stable result.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Programs, AnswerTheirCommandLines) {
    struct Case {
        std::string program;
        std::vector<std::string> args;
        int status;
        std::string out;  // the start of stdout
        std::string err;  // all of stderr
    };
    const std::vector<Case> cases = {
        {"gzorb", {"--version"}, 0, "gzorb " GZORB_VERSION "\n", ""},
        {"gzorbd", {"--version"}, 0, "gzorbd " GZORB_VERSION "\n", ""},
        {"gzorb", {"--help"}, 0, "usage: gzorb [options] [--] [SPRITEFILE]\n", ""},
        {"gzorbd", {"-h"}, 0, "usage: gzorbd [options]\n", ""},
        {"gzorb", {"--fulscreen"}, 2, "", "gzorb: unknown option '--fulscreen' (see gzorb --help)\n"},
        {"gzorbd", {"--mute", "-x"}, 2, "", "gzorbd: unknown option '-x' (see gzorbd --help)\n"},
        {"gzorb",
         {"-ODD"},
         2,
         "",
         "gzorb: unknown option '-ODD'; a sprite set whose name starts with '-' goes after '--', as in: gzorb -- "
         "-ODD\n"},
        {"gzorbd", {"-ODD"}, 2, "", "gzorbd: unknown option '-ODD' (see gzorbd --help)\n"},
        {"gzorb", {"--scale", "99"}, 2, "", "gzorb: --scale takes a whole number from 1 to 16, not '99'\n"},
    };
    for (const Case& c : cases) {
        const TempDir dir;
        // A refused word must never reach the window or the files.
        const test::ProgramRun run = runProgram(c.program, c.args, dir.path(), {{"SDL_VIDEODRIVER", "dummy"}});
        const std::string what = c.program + " " + c.args.back();
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << what;
        EXPECT_EQ(run.err, c.err) << what;
        EXPECT_TRUE(filesIn(dir.path()).empty()) << what;
    }
}

// The designer always starts at its files screen; a set named after it is
// left for that screen, with a word to whoever typed it.
TEST(Programs, TheDesignerStartsAtItsFilesScreenWhateverFollowsItsOptions) {
    const TempDir dir;
    dir.write("shot.script", "wait 1\npng shot.png\nend\n");
    const test::ProgramRun run =
        runProgram("gzorbd", {"--headless", "--script", "shot.script", "--", "MYSET"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "gzorbd: takes no file name; 'MYSET' ignored (open a set on the files screen)\n");
    const std::optional<Page> shot = readPagePng(dir.path() + "/shot.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(test::textAt(*shot, 10, 1, 34), "Gzorb sprites in the directory of ");
}

TEST(Programs, RefuseToRunUnseenWithoutADisplay) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows always has a display to open a window on";
#endif
    const TempDir runtime;
    // With a runtime folder SDL reaches its invisible fallback; without one
    // only a console display is left to try.
    for (const std::optional<std::string>& xdgRuntime :
         {std::optional<std::string>(runtime.path()), std::optional<std::string>()}) {
        for (const std::string program : {"gzorb", "gzorbd"}) {
            const TempDir dir;
            const test::ProgramRun run = runProgram(
                program, {"--mute"}, dir.path(),
                {{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}, {"SDL_VIDEODRIVER", {}}, {"XDG_RUNTIME_DIR", xdgRuntime}},
                5);
            const std::string what = program + (xdgRuntime ? " with" : " without") + " XDG_RUNTIME_DIR";
            EXPECT_FALSE(run.timedOut) << what;
            EXPECT_EQ(run.status, 1) << what;
            EXPECT_EQ(run.err.rfind(program + ": no display: ", 0), 0u) << what << ": " << run.err;
            // --headless alone would end at once: the advice says what it needs.
            EXPECT_NE(run.err.find("--headless plays no game, it runs the timed steps of --script FILE"),
                      std::string::npos)
                << what << ": " << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what << ": " << run.err;
        }
    }
}

// A machine without a sound card: the sound libraries' own complaints stay
// off the terminal, the program says so in one line and plays on silently.
TEST(Programs, WithoutASoundDeviceSayOneLineAndPlayOn) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: ALSA and a sound server";
#else
    for (const std::string program : {"gzorb", "gzorbd"}) {
        const TempDir dir;
        // ALSA's own configuration pointed at card 31, which no machine
        // here has: the path of a machine with no card at all, on which
        // ALSA prints eight lines of its own. No sound server to reach.
        const test::ProgramRun run = runProgram(
            program, {}, dir.path(),
            {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CARD", "31"}, {"PULSE_SERVER", {}}}, 2);
        // Here the time limit is the expected end. Nobody quits the program, so being stopped by
        // the limit shows that it went on without sound.
        EXPECT_TRUE(run.timedOut) << program << ": " << run.err;
        EXPECT_EQ(run.err.rfind(program + ": no sound device, playing silently", 0), 0u) << program << ": " << run.err;
        // ALSA's own lines would raise this count.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << program << ": " << run.err;
    }
#endif
}

TEST(Programs, WorkInTheDataFolder) {
    const TempDir dir;
    dir.write("shot.script", "png shot.png\nend\n");
    // The script is named relative to where the program was started; the
    // page it writes lands in the data folder.
    test::ProgramRun run =
        runProgram("gzorb", {"--headless", "--script", "shot.script", "--data-dir", "saves/gzorb"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir.path() + "/saves/gzorb/shot.png"));

#ifdef _WIN32
    // Only the variable's name differs between the systems. On both, the folder gzorb is added to
    // its value.
    const char* const kUserDataVariable = "APPDATA";
#else
    const char* const kUserDataVariable = "XDG_DATA_HOME";
#endif
    // The script is given with its full path this time. gzorbd also ends up in the folder named
    // gzorb, so both programs find the same files.
    run = runProgram("gzorbd", {"--user-data", "--headless", "--script", dir.path() + "/shot.script"}, dir.path(),
                     {{kUserDataVariable, dir.path() + "/xdg"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir.path() + "/xdg/gzorb/shot.png"));

    // An empty file called taken makes taken/sub impossible to create.
    dir.write("taken", "");
    run = runProgram("gzorb", {"--headless", "--data-dir", "taken/sub"}, dir.path());
    // The command line itself was in order, so this is status 1 and not the 2 of a refused word.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "gzorb: cannot use the data folder taken/sub: Not a directory\n");
}

// What a run that went wrong after it started tells, and its exit status.
TEST(Programs, ASaveOrAPictureThatFailsFailsTheRun) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: mode bits and the messages' paths";
#else
    const TempDir dir;
    dir.write("end.script", "wait 0.5\n");
    Bytes saveOn(768, 0);
    saveOn[4] = 1;  // the save flag: the exit writes GZORB.DAT
    dir.writeBytes("GZORB.DAT", saveOn);
    ASSERT_EQ(chmod((dir.path() + "/GZORB.DAT").c_str(), 0444), 0);
    test::ProgramRun run = runProgram("gzorb", {"--headless", "--script", "end.script"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "gzorb: GZORB.DAT not saved in " + dir.path() +
                           " (you may not write the file): this run's settings are lost\n");
    EXPECT_EQ(dir.readBytes("GZORB.DAT"), saveOn);

    // The steps after a picture that could not be written never run.
    dir.write("shot.script", "wait 0.5\npng nowhere/shot.png\nwait 60\npng late.png\n");
    for (const char* program : {"gzorb", "gzorbd"}) {
        run = runProgram(program, {"--headless", "--data-dir", "run", "--script", "shot.script"}, dir.path());
        EXPECT_EQ(run.status, 1) << program;
        EXPECT_EQ(run.err, std::string(program) + ": " + dir.path() +
                               "/shot.script line 2: png nowhere/shot.png not written (No such file or directory)\n")
            << program;
        EXPECT_FALSE(fs::exists(dir.path() + "/run/late.png")) << program;
    }
#endif
}

// Under a file size limit (ulimit -f) a write past it kills the program
// with SIGXFSZ unless the program asks otherwise: the save must fail as
// any other does, with its message, the old file kept.
TEST(Programs, ASaveBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: RLIMIT_FSIZE";
#else
    const TempDir dir;
    dir.write("end.script", "wait 0.5\n");
    Bytes saveOn(200, 0);
    saveOn[4] = 1;  // the save flag: the exit writes GZORB.DAT, 768 bytes
    dir.writeBytes("GZORB.DAT", saveOn);
    const std::string gzorb = std::string(GZORB_BINARY_DIR) + "/gzorb";
    const test::ProgramRun run =
        runProgram("/usr/bin/prlimit", {"--fsize=500", gzorb, "--headless", "--script", "end.script"}, dir.path());
    EXPECT_EQ(run.status, 1) << "killed by a signal, or no failure";
    EXPECT_EQ(run.err, "gzorb: GZORB.DAT not saved in " + dir.path() +
                           " (larger than the file size limit set for the program, ulimit -f): this run's settings "
                           "are lost\n");
    EXPECT_EQ(dir.readBytes("GZORB.DAT"), saveOn);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"GZORB.DAT", "end.script"}));
#endif
}

TEST(Programs, RefuseAScriptThatWouldNeverEndBeforeMakingTheirFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: FIFOs and /dev/zero";
#else
    const TempDir dir;
    ASSERT_EQ(mkfifo((dir.path() + "/pipe").c_str(), 0600), 0);
    {
        std::ofstream sparse(dir.path() + "/huge.script");
        sparse << "wait 1\n";
    }
    fs::resize_file(dir.path() + "/huge.script", (1 << 20) + 1);
    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"/dev/zero", "/dev/zero: is not a regular file, not a script"},
        {dir.path() + "/pipe", dir.path() + "/pipe: is not a regular file, not a script"},
        {dir.path() + "/huge.script", dir.path() + "/huge.script: is 1048577 bytes long; a script has at most 1048576"},
        {dir.path() + "/missing.script", dir.path() + "/missing.script: no such file"},
    };
    for (const Case& c : cases) {
        const test::ProgramRun run =
            runProgram("gzorb", {"--headless", "--data-dir", "new/folder", "--script", c.script}, dir.path());
        EXPECT_FALSE(run.timedOut) << c.script;
        EXPECT_EQ(run.status, 2) << c.script;
        EXPECT_EQ(run.err, "gzorb: " + c.message + "\n");
        EXPECT_FALSE(fs::exists(dir.path() + "/new")) << c.script;
    }
#endif
}

// An installed copy keeps the player's files in one folder wherever it is
// started; the build's own copy, run from the source tree, keeps them in
// the current directory.
TEST(Programs, AnInstalledCopyUsesTheUserDataFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: XDG folders and /proc (Windows: windows/program_location.cpp)";
#else
    const TempDir dir;
    fs::create_directories(dir.path() + "/somewhere");
    const std::string installed = test::installedCopy(dir.path(), "gzorb");
    const std::string xdg = dir.path() + "/xdg";
    const std::string somewhere = dir.path() + "/somewhere";
    auto run = [&](const std::string& program, std::vector<std::string> args, bool withDisplay = false) {
        std::vector<std::pair<std::string, std::optional<std::string>>> env = {{"XDG_DATA_HOME", xdg}};
        if (!withDisplay) {
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
                env.emplace_back(name, std::nullopt);
            }
        }
        const std::string inBuild = program == "gzorb" ? program : fs::relative(program, GZORB_BINARY_DIR).string();
        return runProgram(inBuild, args, somewhere, env, 5);
    };
    const std::string keptIn = "Files (GZORB.DAT, sprite sets) are kept in ";
    EXPECT_NE(run(installed, {"--help"}).out.find(keptIn + xdg + "/gzorb;"), std::string::npos);
    EXPECT_NE(run(installed, {"--help", "--data-dir", "."}).out.find(keptIn + somewhere + ";"), std::string::npos);
    EXPECT_NE(run("gzorb", {"--help"}).out.find(keptIn + "the current directory, " + somewhere + ";"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(xdg)) << "--help only tells";
#ifdef __SANITIZE_ADDRESS__
    const bool sanitized = true;  // the sanitizers' runtime cannot start without /proc
#else
    const bool sanitized = false;
#endif
    if (geteuid() == 0 && fs::exists("/usr/bin/unshare") && !sanitized) {
        // A chroot may have no /proc: the program still knows where it is.
        const std::string command = "cd '" + somewhere + "' && XDG_DATA_HOME='" + xdg +
                                    "' unshare --mount --propagation private sh -c 'umount -l /proc && exec " +
                                    installed + " --help' >'" + dir.path() + "/noproc.txt' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_NE(dir.read("noproc.txt").find(keptIn + xdg + "/gzorb;"), std::string::npos) << dir.read("noproc.txt");
    }

    // Without a display the run ends at once, but in its folder.
    const test::ProgramRun real = run(installed, {"--mute"});
    EXPECT_EQ(real.status, 1) << real.err;
    EXPECT_TRUE(fs::is_directory(xdg + "/gzorb"));
    // A headless run is a test or a recording: never the player's files.
    const TempDir here;
    here.write("shot.script", "png shot.png\n");
    EXPECT_EQ(runProgram(fs::relative(installed, GZORB_BINARY_DIR).string(), {"--headless", "--script", "shot.script"},
                         here.path())
                  .status,
              0);
    EXPECT_TRUE(fs::exists(here.path() + "/shot.png"));
#endif
}

}  // namespace
}  // namespace gz

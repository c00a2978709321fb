// Key maps end to end: the programs run with GZKEYS.TXT (or --keys FILE)
// in force, a refused one told and left unused, and the key setup screen
// that writes the file, driven by a headless script's keys as a player's.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "key_setup.h"
#include "platform/headless/headless.h"
#include "platform/host_path.h"
#include "platform/key_map_store.h"
#include "platform/png.h"
#include "run_program.h"
#include "screen_text.h"
#include "temp_dir.h"

namespace gz {
namespace {

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The section of a file that follows its comments.
std::string sections(const std::string& file) { return file.substr(file.find("\n[")); }

class KeyMapRun : public testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.path() + "/" + name; }
    // A file of the folder as the programs name it in their messages.
    std::string shown(const std::string& name) const { return utf8Of(hostPath(dir_.path()) / name); }
    void write(const std::string& name, const std::string& content) {
        test::writeFileBytes(path(name), bytes(content));
    }
    std::string read(const std::string& name) const { return text(test::readFileBytes(path(name))); }
    // The game, headless, from the main menu: `keys` pressed once it shows,
    // then a picture of the menu, then Esc; extra command-line words first.
    test::ProgramRun playMenu(const std::string& keys, std::vector<std::string> words = {}) {
        write("menu.script", "wait 3\n" + keys + "wait 0.5\npng menu.png\nkey ESC\n");
        words.insert(words.end(), {"--headless", "--script", "menu.script"});
        return test::runProgram("gzorb", words, dir_.path());
    }
    // The colour of the menu's first line in the picture: 15 while it is
    // highlighted.
    int firstLineColour() const {
        const std::optional<Page> menu = readPagePng(path("menu.png"));
        return menu ? test::textColourAt(*menu, 12, 33) : -1;
    }

    test::TempDir dir_;
};

TEST_F(KeyMapRun, TheGameTypesThroughTheMapAndNeverWritesItIntoItsFiles) {
    write("GZORB.DAT", std::string(4, '\0') + std::string(1, '\1') + std::string(763, '\0'));
    const test::ProgramRun plain = playMenu("key J\n");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(firstLineColour(), 15);
    const Bytes savedWithout = test::readFileBytes(path("GZORB.DAT"));

    const std::string map = "[gzorb]\nKeyJ = Down\n[gzorbd]\nKeyJ = Up\n";
    write("GZKEYS.TXT", map);
    write("GZORB.DAT", std::string(4, '\0') + std::string(1, '\1') + std::string(763, '\0'));
    const test::ProgramRun mapped = playMenu("key J\n");
    ASSERT_EQ(mapped.status, 0) << mapped.err;
    EXPECT_EQ(mapped.err, "");
    EXPECT_EQ(firstLineColour(), 8) << "J is Down: the highlight moved on";
    EXPECT_EQ(test::readFileBytes(path("GZORB.DAT")), savedWithout);
    EXPECT_EQ(read("GZKEYS.TXT"), map);

    // --keys names another file, found where the program was started.
    write("mine.txt", "[gzorb]\nKeyK = Down\n");
    const test::ProgramRun named = playMenu("key K\n", {"--keys", dir_.path() + "/mine.txt"});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(firstLineColour(), 8);
}

TEST_F(KeyMapRun, ARefusedMapIsToldWithItsLineAndTheUsualKeysPlay) {
    write("GZKEYS.TXT", "[gzorb]\nKeyJ = Down\nKeyJ = Up\n");
    const test::ProgramRun run = playMenu("key J\nkey DOWN\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "gzorb: key map " + utf8Of(std::filesystem::canonical(hostPath(dir_.path())) / "GZKEYS.TXT") +
                           " refused, line 3: KeyJ stands for Down on line 2 already, not also for Up "
                           "(the usual keys are used)\n");
    // Down moved the highlight once, J not at all: the second line is lit.
    const std::optional<Page> menu = readPagePng(path("menu.png"));
    ASSERT_TRUE(menu);
    ASSERT_EQ(test::textAt(*menu, 14, 36, 11), "HOW TO PLAY");
    EXPECT_EQ(test::textColourAt(*menu, 14, 36), 15);

    const test::ProgramRun missing = playMenu("", {"--keys", "none.txt"});
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.err, "gzorb: key map none.txt refused: no such file (the usual keys are used)\n");
}

// The setup, run on the headless backend with a script's keys.
class KeySetup : public KeyMapRun {
protected:
    // Runs the game's setup on the script; the screen as it ended.
    Page setUp(const std::string& script, const std::string& program = "gzorb") {
        platform_ = std::make_unique<HeadlessPlatform>(HeadlessHost::Config{.directory = dir_.path()});
        platform_->setProgramName(program);
        platform_->setScript(parseScript("wait 0.5\n" + script));
        KeyMapStore store(platform_->files(), "");
        testing::internal::CaptureStderr();
        runKeySetup(*platform_, store, program);
        err_ = testing::internal::GetCapturedStderr();
        return platform_->screen().page(platform_->screen().visiblePage());
    }
    std::unique_ptr<HeadlessPlatform> platform_;
    std::string err_;
};

// A script's presses of `keys`, one a poll apart as a player's come.
std::string presses(const std::vector<std::string>& keys) {
    std::string steps;
    for (const std::string& key : keys) {
        steps += "key " + key + "\nwait 0.01\n";
    }
    return steps;
}

// After `chosen` of the program's `count` keys: the rest kept, and saved.
std::string keepTheRestAndSave(int chosen, int count = 16) {
    return presses(std::vector<std::string>(static_cast<std::size_t>(count - chosen), "F2")) + "key ENTER\nwait 0.2\n";
}

TEST_F(KeySetup, AsksForEachKeyInTurnAndWritesTheProgramsSectionKeepingTheOthers) {
    write("GZKEYS.TXT", "[gzorbd]\nKeyZ = Space\n[gzorb]\nKeyW = Up\n");
    // A for Left, D for Right, then A again for Down: refused, as A is
    // Left's now; F3 goes back to Right, which takes L; then K for Down.
    const Page screen = setUp(presses({"A", "D", "A"}) + "png " + path("refused.png") + "\n" +
                              presses({"F3", "L", "K"}) + keepTheRestAndSave(3));
    EXPECT_EQ(sections(read("GZKEYS.TXT")),
              "\n[gzorb]\nKeyW = Up\nKeyA = Left\nKeyL = Right\nKeyK = Down\n\n[gzorbd]\nKeyZ = Space\n");
    EXPECT_EQ(err_, "gzorb: keys written to " + shown("GZKEYS.TXT") + "\n");
    EXPECT_EQ(test::textAt(screen, 22, 2, 20), "Saved. Any key ends.");
    // Each key's line shows what types it; the one asked for is lit.
    EXPECT_EQ(test::textAt(screen, 5, 3, 49), "Left      MOVE LEFT                KeyA ArrowLeft");
    const std::optional<Page> refused = readPagePng(path("refused.png"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(test::textAt(*refused, 22, 2, 36), "KeyA is chosen for MOVE LEFT already");
    EXPECT_EQ(test::textAt(*refused, 23, 2, 46), "PRESS THE KEY OR BUTTON FOR DROP, MENU DOWN   ");
    EXPECT_EQ(test::textColourAt(*refused, 7, 3), 15);
    EXPECT_EQ(test::textColourAt(*refused, 6, 3), 8);
}

TEST_F(KeySetup, LeavingWritesNothingAndARefusedFileIsReplacedOnlyBySaving) {
    const std::string damaged = "[gzorb]\nKeyA = Lft\n";
    write("GZKEYS.TXT", damaged);
    setUp("png " + path("refusal.png") + "\n" + presses({"A", "F10"}));
    EXPECT_EQ(read("GZKEYS.TXT"), damaged);
    EXPECT_EQ(err_, "gzorb: key setup left; " + shown("GZKEYS.TXT") + " not written\n");
    // The refusal shows until the first key.
    const std::optional<Page> refusal = readPagePng(path("refusal.png"));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(test::textAt(*refusal, 22, 2, 69),
              "The file is refused, line 2: unknown PC key 'Lft'; saving replaces it");
    EXPECT_EQ(test::textColourAt(*refusal, 22, 2), 12);

    setUp(keepTheRestAndSave(0));
    EXPECT_EQ(sections(read("GZKEYS.TXT")), "\n[gzorb]\n\n[gzorbd]\n");
}

TEST_F(KeySetup, ASaveThatFailsIsToldAndMayBeTriedAgain) {
    // A folder where the file would go: no write can replace it.
    std::filesystem::create_directory(path("GZKEYS.TXT"));
    const Page screen = setUp(presses({"A"}) + keepTheRestAndSave(1));
    EXPECT_TRUE(std::filesystem::is_directory(path("GZKEYS.TXT")));
    EXPECT_TRUE(platform_->failed());
    EXPECT_EQ(test::textAt(screen, 22, 2, 10), "Not saved:");
    EXPECT_EQ(test::textAt(screen, 23, 2, 22), "ENTER SAVES THESE KEYS");
    EXPECT_NE(err_.find("gzorb: key map " + shown("GZKEYS.TXT") + " not written: "), std::string::npos) << err_;
}

TEST_F(KeySetup, TheCommandLineRunsItForEitherProgramAndWritesTheNamedFile) {
    write("setup.script", "wait 0.5\n" + presses({"1"}) + keepTheRestAndSave(1, 27));
    const test::ProgramRun run = test::runProgram(
        "gzorbd", {"--headless", "--keys-setup", "--keys", "designer.txt", "--script", "setup.script"}, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sections(read("designer.txt")), "\n[gzorb]\n\n[gzorbd]\nDigit1 = Up\n");
}

}  // namespace
}  // namespace gz

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "highscores.h"
#include "host_environment.h"
#include "other_user.h"
#include "saving_fixture.h"
#include "settings_file.h"
#include "shell_fixture.h"

namespace gz {
namespace {

class SettingsFileTest : public test::ShellTest {
protected:
    // No folder of the player's own to keep the hold in, as where neither
    // the home nor a temporary folder can take one: no save has a hold.
    void withoutAHold(test::Environment& env) {
        writeFile("not-a-folder", Bytes{1});
        env.set("XDG_CACHE_HOME", nullptr);
        env.set("HOME", path("not-a-folder").string().c_str());
        env.set("TMPDIR", path("not-a-folder").string().c_str());
        ASSERT_FALSE(platform().files().hold().held());
    }
#ifndef _WIN32
    int pairsLosingAScore(int pairs, const std::function<void(int)>& become);
#endif
};

// Builds a full-size file whose first record holds three 16-bit values, low byte first, and whose
// score records are all zero. A negative value goes in as two's complement: -5 is 0xFFFB, stored
// as FB FF.
Bytes settingsBytes(std::int16_t sounds, std::int16_t view, std::int16_t save) {
    Bytes b(kSettingsFileBytes, 0);
    b[0] = static_cast<std::uint8_t>(sounds & 0xFF);
    b[1] = static_cast<std::uint8_t>((sounds >> 8) & 0xFF);
    b[2] = static_cast<std::uint8_t>(view & 0xFF);
    b[3] = static_cast<std::uint8_t>((view >> 8) & 0xFF);
    b[4] = static_cast<std::uint8_t>(save & 0xFF);
    b[5] = static_cast<std::uint8_t>((save >> 8) & 0xFF);
    return b;
}

// Does no bounds check: pos + length must not pass the end of b, so check the file's size first
// where it may be short.
std::string textOf(const Bytes& b, std::size_t pos, std::size_t length) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(pos),
                       b.begin() + static_cast<std::ptrdiff_t>(pos + length));
}

void expectDefaults(const Game& game) {
    EXPECT_EQ(game.settings.soundsOn, 0);
    EXPECT_EQ(game.settings.hideNext, 0);
    EXPECT_EQ(game.settings.fast, 0);
    EXPECT_EQ(game.settings.saveSettings, 0);
    EXPECT_EQ(game.highScores.entries[0].name, "Glomba The King!    ");
    EXPECT_EQ(game.highScores.entries[0].score, 20000);
    EXPECT_EQ(game.highScores.entries[4].name, "Mudger the NOT cool ");
    EXPECT_EQ(game.highScores.entries[4].lines, 30);
    EXPECT_EQ(game.highScores.entries[2].spriteSet, "Default ");
}

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndCreatesNothing) {
    loadSettingsFile(game());
    expectDefaults(game());
    EXPECT_FALSE(std::filesystem::exists(path("GZORB.DAT")));
}

TEST_F(SettingsFileTest, ADirectoryOrDanglingLinkNamedLikeTheFileGivesDefaultsAndIsNeverReplaced) {
    std::filesystem::create_directory(path("GZORB.DAT"));
    loadSettingsFile(game());
    expectDefaults(game());
    game().settings.saveSettings = 1;
    // The directory holds the name, so both saves must report failure rather than clear it away.
    EXPECT_FALSE(saveAtExit(game()));
    EXPECT_FALSE(saveHighScores(game()));
    EXPECT_TRUE(std::filesystem::is_directory(path("GZORB.DAT")));
    std::filesystem::remove(path("GZORB.DAT"));

#ifndef _WIN32  // making a symbolic link takes a privilege on Windows
    // A link to nothing reads as no file; saving creates its target.
    std::filesystem::create_symlink("nowhere", path("gzorb.dat"));
    // The link's lower-case name also shows that the file is looked up without regard to case.
    loadSettingsFile(game());
    expectDefaults(game());
    // The load has put saveSettings back to 0, so this save is expected to go through with the
    // flag off.
    EXPECT_TRUE(saveAtExit(game()));
    EXPECT_TRUE(std::filesystem::is_symlink(path("gzorb.dat")));
    EXPECT_EQ(readFile("nowhere").size(), kSettingsFileBytes);
#endif
}

TEST_F(SettingsFileTest, RecordsAreReadAtTheirByteOffsetsAndTheFileNameIgnoresCase) {
    Bytes b = settingsBytes(1, 3, 1);
    // Entry n lies in record n + 1, at byte n * 128: score in 4 bytes, name in 20 from +4, lines
    // in 2 from +24, sprite set in 8 from +26.
    const std::size_t r2 = 128;
    b[r2 + 0] = 0x39;  // 12345 = 0x3039
    b[r2 + 1] = 0x30;
    const std::string name = "Zed with a long name";
    std::copy(name.begin(), name.end(), b.begin() + r2 + 4);
    b[r2 + 24] = 0xFF;  // lines -1
    b[r2 + 25] = 0xFF;
    const std::string set = "MYSET   ";
    std::copy(set.begin(), set.end(), b.begin() + r2 + 26);
    b[5 * 128 + 0] = 0xFF;  // entry 5 score -1
    b[5 * 128 + 1] = 0xFF;
    b[5 * 128 + 2] = 0xFF;
    b[5 * 128 + 3] = 0xFF;
    writeFile("gzorb.dat", b);

    loadSettingsFile(game());
    EXPECT_EQ(game().settings.soundsOn, 1);
    EXPECT_EQ(game().settings.hideNext, 1);
    EXPECT_EQ(game().settings.fast, 1);
    EXPECT_EQ(game().settings.saveSettings, 1);
    const HighScoreRecord& first = game().highScores.entries[0];
    EXPECT_EQ(first.score, 12345);
    EXPECT_EQ(first.name, name);
    EXPECT_EQ(first.lines, -1);
    EXPECT_EQ(first.spriteSet, set);
    EXPECT_EQ(game().highScores.entries[4].score, -1);
}

// A sounds value other than 0 or 1 becomes 1, a view value outside 0 to 3 becomes 0, and a save
// value other than 0 or 1 becomes 0. In the view value, bit 0 hides the next piece and bit 1 is
// FAST, so 3 sets both.
TEST_F(SettingsFileTest, SettingsRangeChecksAndViewFlags) {
    struct Case {
        std::int16_t sounds, view, save;
        double soundsOn, hideNext, fast, saveSettings;
    };
    const Case cases[] = {
        {7, -1, 2, 1, 0, 0, 0},                          // every value out of range
        {-1, 4, -5, 1, 0, 0, 0}, {0, 3, 1, 0, 1, 1, 1},  // both view bits
        {1, 2, 0, 1, 0, 1, 0},                           // FAST only
        {0, 1, 0, 0, 1, 0, 0},                           // next hidden only
    };
    for (const Case& c : cases) {
        writeFile("GZORB.DAT", settingsBytes(c.sounds, c.view, c.save));
        loadSettingsFile(game());
        const Settings& s = game().settings;
        EXPECT_EQ(s.soundsOn, c.soundsOn) << c.sounds;
        EXPECT_EQ(s.hideNext, c.hideNext) << c.view;
        EXPECT_EQ(s.fast, c.fast) << c.view;
        EXPECT_EQ(s.saveSettings, c.saveSettings) << c.save;
    }
    // The corrected values are what the record holds from then on.
    writeFile("GZORB.DAT", settingsBytes(7, -1, 2));
    loadSettingsFile(game());
    // The record matters apart from the settings because saveHighScores writes it back, not the
    // working values.
    EXPECT_EQ(game().settingsRecord.sounds, 1);
    EXPECT_EQ(game().settingsRecord.viewFlags, 0);
    EXPECT_EQ(game().settingsRecord.saveFlag, 0);
}

TEST_F(SettingsFileTest, ShortAndEmptyFilesReadTheMissingBytesAsZeros) {
    // Record 1 and half of record 2: the score is there, the rest is not.
    Bytes b = settingsBytes(1, 0, 1);
    // The cut at byte 140 leaves entry 1 its 4 score bytes and the first 8 of its name.
    b.resize(128 + 12);
    b[128] = 100;
    writeFile("GZORB.DAT", b);
    loadSettingsFile(game());
    EXPECT_EQ(game().settings.soundsOn, 1);
    EXPECT_EQ(game().highScores.entries[0].score, 100);
    // Missing text reads as NUL characters, not as the spaces that saving pads with.
    EXPECT_EQ(game().highScores.entries[0].name, std::string(20, '\0'));
    EXPECT_EQ(game().highScores.entries[1].score, 0);
    EXPECT_EQ(game().highScores.entries[4].spriteSet, std::string(8, '\0'));

    writeFile("GZORB.DAT", {});
    loadSettingsFile(game());
    // An empty file counts as a file: its scores are 0, where a missing one would give the default
    // table.
    EXPECT_EQ(game().settings.soundsOn, 0);
    EXPECT_EQ(game().settings.saveSettings, 0);
    EXPECT_EQ(game().highScores.entries[0].score, 0);
}

TEST_F(SettingsFileTest, SaveAtExitWritesTheWorkingSettingsAndTheTableAsSixRecords) {
    loadSettingsFile(game());
    game().settings = Settings{1, 0, 1, 1};
    ASSERT_TRUE(saveAtExit(game()));
    Bytes b = readFile("GZORB.DAT");
    ASSERT_EQ(b.size(), 768u);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[2], 2);  // FAST, next shown
    EXPECT_EQ(b[4], 1);
    // The three values take 6 bytes, which leaves 128 - 6 = 122 zeros in the record.
    EXPECT_EQ(std::count(b.begin() + 6, b.begin() + 128, 0), 122);
    // Entry 1 in record 2: 20000 = 0x4E20, 140 lines, padded name and set.
    EXPECT_EQ(b[128], 0x20);
    EXPECT_EQ(b[129], 0x4E);
    EXPECT_EQ(b[130], 0);
    EXPECT_EQ(textOf(b, 132, 20), "Glomba The King!    ");
    EXPECT_EQ(b[152], 140);
    EXPECT_EQ(textOf(b, 154, 8), "Default ");
    // The sprite set ends at 154 + 8 = 162, so 256 - 162 = 94 bytes of the record are unused.
    EXPECT_EQ(std::count(b.begin() + 162, b.begin() + 256, 0), 94);
    EXPECT_EQ(textOf(b, 5 * 128 + 4, 20), "Mudger the NOT cool ");

    game().settings.hideNext = 1;
    ASSERT_TRUE(saveAtExit(game()));
    EXPECT_EQ(readFile("GZORB.DAT")[2], 3);

    // Read back by a fresh run.
    Game again(platform());
    loadSettingsFile(again);
    EXPECT_EQ(again.settings.fast, 1);
    EXPECT_EQ(again.settings.hideNext, 1);
    EXPECT_EQ(again.highScores.entries[3].name, "Zintar the average  ");
}

TEST_F(SettingsFileTest, SaveHighScoresKeepsTheRecordAsReadAndCutsOrPadsTexts) {
    writeFile("GZORB.DAT", settingsBytes(0, 1, 0));
    loadSettingsFile(game());
    game().settings.soundsOn = 1;  // changed during the run: not saved here
    game().settings.fast = 1;
    HighScoreRecord& e = game().highScores.entries[1];
    e.name = "Al";
    e.spriteSet = "VERYLONGNAME";
    e.score = 2.5;  // halves go to the even neighbour
    e.lines = 1e9;  // beyond 16 bits: the largest value that fits
    ASSERT_TRUE(saveHighScores(game()));
    Bytes b = readFile("GZORB.DAT");
    EXPECT_EQ(b[0], 0);
    // Still the 1 that was read; had the working FAST setting been saved too, this would be 3.
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(textOf(b, 256 + 4, 20), "Al" + std::string(18, ' '));
    EXPECT_EQ(textOf(b, 256 + 26, 8), "VERYLONG");
    // Entry 2 stays in record 3 although its score now beats entry 1's 0: saving does not sort the
    // table again.
    EXPECT_EQ(b[256], 2);
    // 32767 is 0x7FFF, low byte first.
    EXPECT_EQ(b[256 + 24], 0xFF);
    EXPECT_EQ(b[256 + 25], 0x7F);
}

TEST_F(SettingsFileTest, RewritingKeepsBytesPastTheSixthRecordAndZerosTheUnusedOnes) {
    Bytes b(1000, 0xAB);
    writeFile("GZORB.DAT", b);
    loadSettingsFile(game());
    ASSERT_TRUE(saveHighScores(game()));
    Bytes after = readFile("GZORB.DAT");
    ASSERT_EQ(after.size(), 1000u);
    EXPECT_EQ(std::count(after.begin() + 768, after.end(), 0xAB), 1000 - 768);
    // Byte 10 lies past the three settings, and byte 100 of a score record past its 34 used bytes;
    // neither keeps its 0xAB.
    EXPECT_EQ(after[10], 0);
    EXPECT_EQ(after[128 + 100], 0);
}

TEST_F(SettingsFileTest, AFailedWriteLeavesThePreviousFileWhole) {
    const Bytes before = settingsBytes(1, 2, 1);
    writeFile("GZORB.DAT", before);
    loadSettingsFile(game());
    game().settings.soundsOn = 0;
    // Set only after the file is written and loaded, so that the limit meets the saves alone.
    platform().files().simulateDiskLimit(100);
    EXPECT_FALSE(saveAtExit(game()));
    EXPECT_FALSE(saveHighScores(game()));
    EXPECT_EQ(readFile("GZORB.DAT"), before);
    // No temporary file is left behind either.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path(""))) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// A new entry placed as the name entry places it.
void addEntry(Game& game, const std::string& name, double score) {
    // Places count from 1; anything below means the score did not make the table.
    const int place = highScorePlace(game.highScores, score);
    ASSERT_GT(place, 0) << name;
    auto& entries = game.highScores.entries;
    // Moves the entries from the place on down by one, and the last drops out. For place 2,
    // indexes 1 to 3 go to 2 to 4; for place 5 the range is empty and the last entry is simply
    // overwritten.
    std::move_backward(entries.begin() + place - 1, entries.end() - 1, entries.end());
    entries[static_cast<std::size_t>(place - 1)] = HighScoreRecord{score, name, 1, "Default"};
}

std::vector<std::string> names(const Bytes& b) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i <= 5; ++i) {
        const std::string name = textOf(b, i * 128 + 4, 20);
        // The length 2 is needed: without it the string would end at the NUL and only spaces would
        // be trimmed. A name of nothing but padding gives npos and comes out as "".
        const std::size_t end = name.find_last_not_of(std::string(" \0", 2));
        out.push_back(end == std::string::npos ? "" : name.substr(0, end + 1));
    }
    return out;
}

TEST_F(SettingsFileTest, TwoCopiesOfTheGameInOneFolderKeepEachOthersScoresAndSettings) {
    writeFile("GZORB.DAT", settingsBytes(0, 0, 1));
    Game& a = game();
    Game b(platform());
    // Both games start from the same file, so what each changes later can be told from what it
    // merely read.
    loadSettingsFile(a);
    loadSettingsFile(b);

    // B enters a score; A, idle but for a setting, leaves later.
    addEntry(b, "Bee", 30);
    ASSERT_TRUE(saveHighScores(b));
    a.settings.soundsOn = 1;
    ASSERT_TRUE(saveAtExit(a));
    Bytes file = readFile("GZORB.DAT");
    EXPECT_EQ(names(file)[0], "Bee");
    EXPECT_EQ(file[0], 1) << "A's own change";
    EXPECT_EQ(a.highScores.entries[0].score, 30) << "A plays on with B's score";

    // Both enter scores; B also changed a setting, which A leaves alone.
    addEntry(a, "Ay", 50);
    ASSERT_TRUE(saveHighScores(a));
    // B has not seen Ay yet: its own table is Cee, Bee, and the save has to bring Ay in from the
    // file.
    addEntry(b, "Cee", 50);
    b.settings.fast = 1;
    ASSERT_TRUE(saveAtExit(b));
    ASSERT_TRUE(saveAtExit(a));
    file = readFile("GZORB.DAT");
    EXPECT_EQ(names(file), (std::vector<std::string>{"Cee", "Ay", "Bee", "", ""}))
        << "an equal score entered later stands above";
    EXPECT_EQ(file[0], 1) << "sounds: A's change, B left it";
    EXPECT_EQ(file[2], 2) << "FAST: B's change, A left it";
    EXPECT_EQ(a.settings.fast, 1) << "A took up B's setting";

    // A file put in place meanwhile (an import) keeps its entries.
    Bytes imported = settingsBytes(1, 0, 1);
    const std::string name = "Imported";
    std::copy(name.begin(), name.end(), imported.begin() + 128 + 4);
    imported[128] = 200;
    writeFile("GZORB.DAT", imported);
    addEntry(a, "Dee", 40);
    ASSERT_TRUE(saveHighScores(a));
    // A's table still holds Cee, Ay and Bee, but they were saved before and the file no longer has
    // them, so only Dee, new since A's last save, joins the import.
    EXPECT_EQ(names(readFile("GZORB.DAT")), (std::vector<std::string>{"Imported", "Dee", "", "", ""}));
}

// Another copy saving at the same moment holds the folder while it reads,
// merges and writes. A save that starts meanwhile waits for it and joins
// its table; one that read first would write over its score or lose its
// own. A holder that never lets go delays a save, but the save is made.
TEST_F(SettingsFileTest, ASaveWaitsForAnotherWriterHoldingTheFolderAndKeepsItsScore) {
    writeFile("GZORB.DAT", settingsBytes(0, 0, 1));
    Game& a = game();
    Game b(platform());
    loadSettingsFile(a);
    loadSettingsFile(b);
    addEntry(a, "Ay", 50);
    addEntry(b, "Zed", 70);
    // Holds Zed but not Ay, as B knows nothing of A's entry. Written whole after A's save, it
    // would wipe out Ay.
    const Bytes theirs = encodeSettingsFile(b.settingsRecord, b.highScores);

    // The other writer: its own Files on the folder, on a thread of its own.
    Files other(path("").string());
    std::promise<bool> holding;
    std::thread writer([&] {
        // Lives to the end of the lambda, so the folder stays held through the sleep and the
        // write.
        const FolderHold hold = other.hold();
        holding.set_value(hold.held());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(other.writeAtomic("GZORB.DAT", theirs));
    });
    // Blocks until the writer has the folder, so the save below cannot get in first.
    EXPECT_TRUE(holding.get_future().get());
    EXPECT_TRUE(saveHighScores(a));
    writer.join();
    EXPECT_EQ(names(readFile("GZORB.DAT")), (std::vector<std::string>{"Zed", "Ay", "", "", ""}));

    std::promise<bool> stuckHolding;
    std::promise<void> saved;
    std::thread stuck([&] {
        const FolderHold hold = other.hold();
        stuckHolding.set_value(hold.held());
        // Keeps the folder until the main thread has finished saving. The save must therefore give
        // up waiting by itself; if it waited without limit, neither thread would go on.
        saved.get_future().wait();
    });
    EXPECT_TRUE(stuckHolding.get_future().get());
    addEntry(a, "Bea", 60);
    EXPECT_TRUE(saveHighScores(a));
    saved.set_value();
    stuck.join();
    // Bea's 60 falls between Zed's 70 and Ay's 50.
    EXPECT_EQ(names(readFile("GZORB.DAT")), (std::vector<std::string>{"Zed", "Bea", "Ay", "", ""}));
}

// Without the hold (here: no folder of the player's own to keep it in, as
// where neither the home nor a temporary folder can take one), another
// copy's save may land between this save's read and its replace. Where the
// system exchanges, it is found in what the exchange displaced; elsewhere,
// by the look just before the rename. Either way it is merged in.
TEST_F(SettingsFileTest, ASaveLandingJustBeforeTheReplaceIsMergedIn) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows' hold is a mutex of the session, which is always had";
#endif
    test::Environment env;
    withoutAHold(env);
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "exchanging" : "renaming");
        platform().files().simulateNoExchange(!exchange);
        writeFile("GZORB.DAT", settingsBytes(0, 0, 1));
        Game a(platform());
        HeadlessPlatform::Config config;
        config.directory = path("").string();
        HeadlessPlatform otherCopy(config);
        Game b(otherCopy);
        loadSettingsFile(a);
        loadSettingsFile(b);
        addEntry(a, "Ay", 50);
        addEntry(b, "Bee", 60);
        bool landed = false;
        platform().files().runBeforeReplace([&] {
            if (!std::exchange(landed, true)) {
                EXPECT_TRUE(saveHighScores(b));
            }
        });
        EXPECT_TRUE(saveHighScores(a));
        EXPECT_TRUE(landed);
        EXPECT_EQ(names(readFile("GZORB.DAT")), (std::vector<std::string>{"Bee", "Ay", "", "", ""}));
        EXPECT_EQ(names(encodeSettingsFile(a.settingsRecord, a.highScores)), names(readFile("GZORB.DAT")))
            << "A plays on with what it saved";
        EXPECT_EQ(test::temporariesIn(path("").string()), std::vector<std::string>{});
    }
}

// Saves of two more copies land during one save: the first before its
// replace, the second (which finds the first save's file and merges it)
// before it replaces again. Each file displaced goes into the next one,
// and an entry that two of them hold is kept once.
TEST_F(SettingsFileTest, SavesLandingOneAfterAnotherAreAllKeptOnce) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows' hold is a mutex of the session, which is always had";
#endif
    test::Environment env;
    withoutAHold(env);
    writeFile("GZORB.DAT", settingsBytes(0, 0, 1));
    HeadlessPlatform::Config config;
    config.directory = path("").string();
    HeadlessPlatform bPlatform(config);
    HeadlessPlatform cPlatform(config);
    Game a(platform());
    Game b(bPlatform);
    Game c(cPlatform);
    for (auto [game, name, score] : {std::tuple{&a, "Ay", 50}, {&b, "Bee", 60}, {&c, "Cee", 70}}) {
        loadSettingsFile(*game);
        addEntry(*game, name, score);
    }
    int replaces = 0;
    platform().files().runBeforeReplace([&] {
        ++replaces;
        if (replaces <= 2) {
            EXPECT_TRUE(saveHighScores(replaces == 1 ? b : c));
        }
    });
    EXPECT_TRUE(saveHighScores(a));
    EXPECT_GE(replaces, 3);
    EXPECT_EQ(names(readFile("GZORB.DAT")), (std::vector<std::string>{"Cee", "Bee", "Ay", "", ""}));
}

#ifndef _WIN32
// A save killed at any step, while it merges another copy's save that
// landed meanwhile, leaves a whole file that one of the saves made, and
// the next save leaves no temporary behind.
TEST_F(SettingsFileTest, ASaveKilledWhileItMergesLeavesAWholeFileAndNoTemporary) {
    test::Environment env;
    withoutAHold(env);
    const std::vector<std::vector<std::string>> whole = {
        {"", "", "", "", ""}, {"Bee", "", "", "", ""}, {"Ay", "", "", "", ""}, {"Bee", "Ay", "", "", ""}};
    bool finished = false;
    int killed = 0;
    for (std::uint64_t call = 1; call < 500 && !finished; ++call) {
        writeFile("GZORB.DAT", settingsBytes(0, 0, 1));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            HeadlessPlatform::Config config;
            config.directory = path("").string();
            HeadlessPlatform otherCopy(config);
            Game a(platform());
            Game b(otherCopy);
            loadSettingsFile(a);
            loadSettingsFile(b);
            addEntry(a, "Ay", 50);
            addEntry(b, "Bee", 60);
            bool landed = false;
            platform().files().runBeforeReplace([&] {
                if (!std::exchange(landed, true) && !saveHighScores(b)) {
                    ::_exit(2);
                }
            });
            platform().files().simulateKillAtCall(call);
            ::_exit(saveHighScores(a) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const Bytes now = readFile("GZORB.DAT");
        ASSERT_EQ(now.size(), kSettingsFileBytes) << "at call " << call;
        ASSERT_NE(std::find(whole.begin(), whole.end(), names(now)), whole.end()) << "torn at call " << call;
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the save failed without a kill at call " << call;
            EXPECT_EQ(names(now), whole.back());
            finished = true;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << call;
            ++killed;
        }
        Game next(platform());
        loadSettingsFile(next);
        ASSERT_TRUE(saveHighScores(next));
        ASSERT_EQ(test::temporariesIn(path("").string()), std::vector<std::string>{})
            << "after a kill at call " << call;
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(killed, 20);
}

// Two copies of the game, each in a process of its own, load GZORB.DAT,
// each enter a score and save at the same moment, `pairs` times over;
// `become(copy)` makes copy 0 or 1 what it is before it loads (another
// user, say). The pairs in which one score was lost.
int SettingsFileTest::pairsLosingAScore(int pairs, const std::function<void(int)>& become) {
    int lost = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        writeFile("GZORB.DAT", settingsBytes(0, 0, 1));
        ::chmod(path("GZORB.DAT").c_str(), 0666);
        int go[2];
        EXPECT_EQ(::pipe(go), 0);
        std::vector<pid_t> copies;
        for (const char* name : {"Ay", "Bee"}) {
            const pid_t copy = ::fork();
            if (copy == 0) {
                ::close(go[1]);
                become(static_cast<int>(copies.size()));
                Game copyGame(platform());
                loadSettingsFile(copyGame);
                addEntry(copyGame, name, name[0] == 'A' ? 50 : 60);
                char byte = 0;
                [[maybe_unused]] const ssize_t n = ::read(go[0], &byte, 1);  // both at once
                ::_exit(saveHighScores(copyGame) ? 0 : 1);
            }
            copies.push_back(copy);
        }
        ::close(go[0]);
        ::close(go[1]);
        for (const pid_t copy : copies) {
            int status = 0;
            EXPECT_EQ(::waitpid(copy, &status, 0), copy);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy's save failed";
        }
        lost += names(readFile("GZORB.DAT")) != std::vector<std::string>{"Bee", "Ay", "", "", ""} ? 1 : 0;
    }
    return lost;
}

// Where the copies share no hold, both saves read the same file and replace
// it within the same moment. Two users sharing a group folder have a hold
// each; a player's copies may find none to take (no folder of their own for
// it). The copy that replaces second displaces the other's save, finds it
// is not the file it read, and merges it in: no score is lost.
TEST_F(SettingsFileTest, CopiesSavingAtOnceWithoutASharedHoldKeepEveryScore) {
    const test::TempDir caches;
    test::Environment env;
    const std::string folder = path("").string();
    struct Case {
        const char* label;
        bool twoUsers;
        std::function<void(int)> become;
    };
    withoutAHold(env);
    const Case cases[] = {
        {"one user, no hold to be had", false, [](int) {}},
        {"two users, a hold each", true,
         [&](int copy) {
             const std::string cache = caches.path() + "/" + std::to_string(copy);
             ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
             if (copy == 1 &&
                 (::setgroups(0, nullptr) != 0 || ::setgid(test::kOtherUser) != 0 || ::setuid(test::kOtherUser) != 0)) {
                 ::_exit(3);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.twoUsers) {
            if (::geteuid() != 0) {
                GTEST_SKIP() << "needs root to act as a second user";
            }
            ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
            ASSERT_EQ(::chmod(caches.path().c_str(), 0755), 0);
            for (const char* copy : {"0", "1"}) {
                const std::string cache = caches.path() + "/" + copy;
                ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
                ASSERT_EQ(::chown(cache.c_str(), copy[0] == '1' ? test::kOtherUser : 0, 0), 0);
            }
        }
        EXPECT_EQ(pairsLosingAScore(300, c.become), 0) << "of 300 pairs";
    }
}

// Anyone who may read the folder could lock the folder itself: a hold taken
// there would make every save wait for them. The player's hold is one only
// the player's programs can take; with another user holding the folder, it
// is had at once, and copies saving at the same moment keep every score.
TEST_F(SettingsFileTest, AnotherUsersLockOnTheFolderHoldsNoSaveUp) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as a second user";
    }
    const test::TempDir cache;
    test::Environment env;
    env.set("XDG_CACHE_HOME", cache.path().c_str());
    const std::string folder = path("").string();
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::setpgid(0, 0);  // flock and the sleep it starts end together
        ::execl("/usr/bin/setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "flock",
                folder.c_str(), "sleep", "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(holder, 0);
    // Until the other user has the folder locked.
    const int probe = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    for (int tries = 0; tries < 1000 && ::flock(probe, LOCK_EX | LOCK_NB) == 0; ++tries) {
        ::flock(probe, LOCK_UN);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << "the other user never locked the folder";
    ::close(probe);

    EXPECT_TRUE(platform().files().hold().held());
    EXPECT_EQ(pairsLosingAScore(30, [](int) {}), 0);
    ::kill(-holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
}
#endif

}  // namespace
}  // namespace gz

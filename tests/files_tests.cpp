// Saving GZORB.DAT and sprite files the way a careful editor does: through
// links, keeping mode and owner, refusing read-only files, carrying tails,
// and never leaving a torn file or a temporary behind, not even when killed.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "designer_state.h"
#include "fileio.h"
#include "platform/headless/headless.h"
#include "platform/png.h"
#include "saving_fixture.h"
#include "screen_text.h"
#include "settings_file.h"
#include "spritefile.h"
#include "other_user.h"
#include "temp_dir.h"

namespace gz {
namespace {

namespace fs = std::filesystem;
using namespace test;

#ifndef _WIN32
struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}
#endif

TEST_P(Saving, KeepsTheModeOwnerAndGroupOfTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: modes, owners and groups (Windows: the read-only attribute, in windows/)";
#else
    const Bytes old = oldContent(kind().headBytes + 100);
    const bool root = ::geteuid() == 0;
    for (mode_t mode : {0600, 0640, 0604}) {
        temp_.writeBytes("work/" + kind().name, old);
        ASSERT_EQ(::chmod(target().c_str(), mode), 0);
        if (root) {
            // Only the super-user may give a file away; a save must give
            // the new content back to the same owner.
            ASSERT_EQ(::chown(target().c_str(), 65534, 65534), 0);
        }
        ASSERT_TRUE(save()) << std::oct << mode;
        const struct stat st = statOf(target());
        EXPECT_EQ(st.st_mode & 07777, mode);
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
        EXPECT_EQ(temp_.readBytes("work/" + kind().name), savedOver(old));
    }
    EXPECT_EQ(entriesOf(work_), std::vector<std::string>{kind().name}) << "no temporary left";
#endif
}

TEST_P(Saving, FollowsASymbolicLinkAndReplacesItsTarget) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: symbolic links";
#else
    const Bytes old = oldContent(kind().headBytes + 10);
    temp_.writeBytes("elsewhere/real", old);
    ASSERT_EQ(::chmod(inElsewhere("real").c_str(), 0600), 0);
    fs::create_symlink("../elsewhere/real", inWork("step"));
    fs::create_symlink("step", target());  // a chain of two links
    ASSERT_TRUE(save());
    EXPECT_TRUE(fs::is_symlink(target()));
    EXPECT_EQ(fs::read_symlink(target()), "step");
    EXPECT_EQ(temp_.readBytes("elsewhere/real"), savedOver(old));
    EXPECT_EQ(statOf(inElsewhere("real")).st_mode & 07777, 0600u);
    EXPECT_EQ(entriesOf(work_), (std::vector<std::string>{kind().name, "step"}));
    EXPECT_EQ(entriesOf(elsewhere_), std::vector<std::string>{"real"}) << "the temporary sat beside the target";
#endif
}

#ifndef _WIN32  // owners, uids and link rules are POSIX only
// Where a link to the player's file lies and who made it, and whether the
// programs may follow it, for reading as for writing.
struct LinkCase {
    const char* what;
    mode_t folderMode;
    bool folderOwnedByOther;
    bool linkByOther;
    bool dangling;
    bool followed;
};
const LinkCase kLinkCases[] = {
    {"another user's link in a sticky shared folder", 01777, false, true, false, false},
    {"another user's dangling link there", 01777, false, true, true, false},
    {"the player's own link there", 01777, false, false, false, true},
    {"a link by the folder's owner", 01777, true, true, false, true},
    {"another user's link in a shared folder without the sticky bit", 0777, false, true, false, false},
    {"another user's link in a folder its group may write", 0775, false, true, false, false},
    {"another user's link in a folder only its owner may write", 0755, false, true, false, true},
};

class PlantedLinks : public Saving {
protected:
    // The folder as the case has it, with the link to "elsewhere/real"
    // (holding `content` unless dangling) in place of the file.
    void plant(const LinkCase& c, const Bytes& content) {
        fs::remove_all(work_);
        fs::remove_all(elsewhere_);
        SetUp();
        ASSERT_EQ(::chmod(temp_.path().c_str(), 0755), 0);  // the other user must reach the folder
        ASSERT_EQ(::chown(work_.c_str(), c.folderOwnedByOther ? kOtherUser : 0, 0), 0);
        // Planted while anyone could, then the folder as the case has it.
        ASSERT_EQ(::chmod(work_.c_str(), 0777), 0);
        if (!c.dangling) {
            temp_.writeBytes("elsewhere/real", content);
            ASSERT_EQ(::chmod(inElsewhere("real").c_str(), 0600), 0);
        }
        const std::string link = target();
        if (c.linkByOther) {
            ASSERT_EQ(asOtherUser([&] { return ::symlink("../elsewhere/real", link.c_str()); }), 0);
        } else {
            fs::create_symlink("../elsewhere/real", link);
        }
        ASSERT_EQ(::chmod(work_.c_str(), c.folderMode), 0);
    }
};

// In a folder others may write to, a link planted by someone else must not
// turn the player's save into a write of the player's own file (or a new
// file wherever it points); links the player made still work, and so do
// links in a folder only its owner can write.
TEST_P(PlantedLinks, AreNotSavedThrough) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as a second user";
    }
    for (const LinkCase& c : kLinkCases) {
        SCOPED_TRACE(c.what);
        const Bytes old = oldContent(kind().headBytes);
        plant(c, old);
        EXPECT_EQ(save(), c.followed);
        EXPECT_TRUE(fs::is_symlink(target())) << "the link stays either way";
        if (c.dangling) {
            EXPECT_TRUE(entriesOf(elsewhere_).empty()) << "nothing was created where it points";
        } else {
            EXPECT_EQ(temp_.readBytes("elsewhere/real"), c.followed ? savedOver(old) : old);
        }
        EXPECT_TRUE(temporariesIn(work_).empty());
    }
}

// The same link read at the program's start would put the player's private
// file into the program's memory, and the next save (once the link is gone)
// into a new file that everyone may read. A link that may not be written
// through is not read through either, and the player is told.
TEST_P(PlantedLinks, AreNotReadThroughAndThePlayerIsTold) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as a second user";
    }
    for (const LinkCase& c : kLinkCases) {
        SCOPED_TRACE(c.what);
        // Bytes the program keeps as they are (names, pixels), behind a
        // sprite file's signature.
        Bytes secret = oldContent(kind().headBytes);
        for (std::uint8_t& b : secret) {
            b &= 0x0F;
        }
        std::copy_n("Gzorb", 5, secret.begin());
        plant(c, secret);
        const std::string link = target();
        // The link is taken away again before the save.
        const LoadThenSave run = loadThenSave(kind(), work_, [&] {
            if (!c.followed) {
                fs::remove(link);
            }
        });
        EXPECT_EQ(run.loaded, c.followed && !c.dangling);
        if (c.followed) {
            EXPECT_EQ(run.told.find("link"), std::string::npos) << run.told;
            continue;
        }
        EXPECT_NE(run.told.find(kind().name + " in " + work_ + " cannot be read (a link another user made there, not followed)"),
                  std::string::npos)
            << run.told;
        // The save made a new file, of nothing the link led to.
        ASSERT_FALSE(fs::is_symlink(target()));
        const Bytes saved = temp_.readBytes("work/" + kind().name);
        EXPECT_EQ(std::search(saved.begin(), saved.end(), secret.begin() + 130, secret.begin() + 150), saved.end());
        if (!c.dangling) {
            EXPECT_EQ(temp_.readBytes("elsewhere/real"), secret);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothFileKinds, PlantedLinks, ::testing::Values(kSettingsKind, kSpritesKind),
                         [](const ::testing::TestParamInfo<FileKind>& info) { return info.param.label; });
#endif

// The name saved gets the new content; other hard links keep the old, whole.
TEST_P(Saving, AHardLinkedFileGetsAnEntryOfItsOwn) {
    const Bytes old = oldContent(kind().headBytes);
    temp_.writeBytes("work/" + kind().name, old);
    fs::create_hard_link(target(), inWork("backup"));
    ASSERT_TRUE(save());
    EXPECT_EQ(temp_.readBytes("work/" + kind().name), newHead());
    EXPECT_EQ(temp_.readBytes("work/backup"), old);
}

TEST_P(Saving, RefusesAReadOnlyFileAndChangesNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: mode bits (Windows: the read-only attribute, in windows/)";
#else
    // The kernel refuses a user; for the super-user, whom no permission
    // binds, the missing write bits decide. Either way the save must fail.
    const Bytes old = oldContent(kind().headBytes + 50);
    temp_.writeBytes("work/" + kind().name, old);
    ASSERT_EQ(::chmod(target().c_str(), 0444), 0);
    EXPECT_FALSE(save());
    EXPECT_EQ(temp_.readBytes("work/" + kind().name), old);
    EXPECT_EQ(statOf(target()).st_mode & 07777, 0444u);
    EXPECT_EQ(entriesOf(work_), std::vector<std::string>{kind().name});

    // One write bit is enough for the super-user, as the owner's is for a user.
    ASSERT_EQ(::chmod(target().c_str(), 0644), 0);
    EXPECT_TRUE(save());
#endif
}

TEST_P(Saving, ATailThatCannotBeCarriedFailsTheSave) {
    const Bytes old = oldContent(kind().headBytes + 20000);
    temp_.writeBytes("work/" + kind().name, old);
    for (std::uint64_t room : {std::uint64_t{0}, std::uint64_t{kind().headBytes + 100}}) {
        EXPECT_FALSE(save(room)) << room;
        EXPECT_EQ(temp_.readBytes("work/" + kind().name), old);
        EXPECT_EQ(entriesOf(work_), std::vector<std::string>{kind().name}) << room;
    }
}

TEST_P(Saving, TheNextSaveRemovesTemporariesThatNoLiveWriteHolds) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: flock (Windows: a temporary held open, in windows/)";
#else
    temp_.write("work/.gzorb-Stale1", "left by a killed save");
    temp_.write("work/.gzorb-Live22", "a save still running");
    temp_.write("work/.gzorb-notes.txt", "not a name a save makes");
    // What exchanges displaced, named after their temporaries: the running
    // save's is still to be read; the others' saves were killed.
    temp_.write("work/.gzorb-Live22~", "displaced by the running save");
    temp_.write("work/.gzorb-Stale1~", "displaced by a killed save");
    temp_.write("work/.gzorb-Gone33~", "its temporary already swept");
    const int held = ::open(inWork(".gzorb-Live22").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(save());
    ::close(held);
    EXPECT_EQ(entriesOf(work_),
              (std::vector<std::string>{".gzorb-Live22", ".gzorb-Live22~", ".gzorb-notes.txt", kind().name}));
#endif
}

// A save killed after each of its system calls in turn: the file is always
// the old content or the new, and the save after it leaves no temporary;
// so too where the system has no unnamed temporaries.
TEST_P(Saving, AKilledSaveLeavesTheOldFileOrTheNewAndNoTemporary) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: fork and SIGKILL (Windows: a child process ended at each call, in windows/)";
#else
    const Bytes old = oldContent(kind().headBytes + 3000);
    const Bytes saved = savedOver(old);
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporaries" : "unnamed temporaries");
        bool finished = false;
        int keptOld = 0;
        bool leftATemporary = false;
        for (std::uint64_t call = 1; call < 500 && !finished; ++call) {
            temp_.writeBytes("work/" + kind().name, old);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::_exit(save(std::nullopt, call, named) ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            const Bytes now = temp_.readBytes("work/" + kind().name);
            ASSERT_TRUE(now == old || now == saved) << "torn by a kill at call " << call;
            if (WIFEXITED(status)) {
                ASSERT_EQ(WEXITSTATUS(status), 0) << "the save failed without a kill at call " << call;
                EXPECT_TRUE(now == saved);
                finished = true;
            } else {
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << call;
                keptOld += now == old ? 1 : 0;
            }
            leftATemporary = leftATemporary || !temporariesIn(work_).empty();
            ASSERT_TRUE(save(std::nullopt, std::nullopt, named));
            ASSERT_EQ(temporariesIn(work_), std::vector<std::string>{}) << "after a kill at call " << call;
        }
        EXPECT_TRUE(finished);
        EXPECT_GT(keptOld, 5);
        EXPECT_TRUE(leftATemporary) << "some kill point lies between naming the temporary and the rename";
    }
#endif
}

#ifndef _WIN32
// Where the temporary must have a name from the start, another user must
// not be able to open it while it is written: one who did could lock it
// before the save does, or read what is not yet meant for them. Only the
// complete temporary takes the file's mode, a new file the umask's.
TEST_P(Saving, ANamedTemporaryIsThePlayersAloneUntilItIsComplete) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as a second user";
    }
    ASSERT_EQ(::chmod(temp_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(work_.c_str(), 0755), 0);
    const Bytes old = oldContent(kind().headBytes + 100);
    for (const bool oldFile : {true, false}) {
        SCOPED_TRACE(oldFile ? "over an old file of mode 0644" : "a new file");
        int privateOnes = 0;
        bool finished = false;
        for (std::uint64_t call = 1; call < 500 && !finished; ++call) {
            fs::remove(target());
            if (oldFile) {
                temp_.writeBytes("work/" + kind().name, old);
                ASSERT_EQ(::chmod(target().c_str(), 0644), 0);
            }
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::_exit(save(std::nullopt, call, true) ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            finished = WIFEXITED(status);
            for (const std::string& name : temporariesIn(work_)) {
                const std::string path = inWork(name);
                const Bytes content = temp_.readBytes("work/" + name);
                if (content == (oldFile ? savedOver(old) : newHead())) {
                    continue;  // complete: about to become the file
                }
                if (oldFile && content == old) {
                    continue;  // the old file, displaced by an exchange: as readable as it was
                }
                EXPECT_EQ(statOf(path).st_mode & 07777, 0600u) << "at call " << call;
                EXPECT_EQ(asOtherUser([&] { return ::open(path.c_str(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1; }), 0)
                    << "another user opened the temporary at call " << call;
                ++privateOnes;
                fs::remove(path);
            }
        }
        EXPECT_TRUE(finished);
        EXPECT_GT(privateOnes, 2);
        EXPECT_EQ(statOf(target()).st_mode & 07777, 0644u) << "the file's mode, or the umask's";
    }
}
#endif

// A 3 GiB file, nearly all hole: only its head is read, and a save carries
// the tail without filling the hole.
TEST_P(Saving, AHugeSparseFileIsReadByItsHeadAndStaysSparse) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: holes through pwrite and st_blocks";
#else
    constexpr std::uint64_t kSize = std::uint64_t{3} << 30;
    Bytes head = savedOver(oldContent(kind().headBytes));
    head[kind().headBytes - 1] ^= 0x55;
    temp_.writeBytes("work/" + kind().name, head);
    const int fd = ::open(target().c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::uint8_t marker = 0xA7;
    ASSERT_EQ(::pwrite(fd, &marker, 1, static_cast<off_t>(kSize - 1)), 1);
    ::close(fd);
    if (static_cast<std::uint64_t>(statOf(target()).st_blocks) * 512 > (std::uint64_t{16} << 20)) {
        GTEST_SKIP() << "this file system does not keep holes";
    }

    HeadlessPlatform::Config config;
    config.directory = work_;
    HeadlessPlatform platform(config);
    if (kind().name == kSettingsKind.name) {
        Game game(platform);
        loadSettingsFile(game);
        EXPECT_EQ(encodeSettingsFile(game.settingsRecord, game.highScores), newHead());
    } else {
        DesignerState state(platform);
        state.sheet = freshSpriteSheet();
        state.fileName = kind().name;
        ASSERT_EQ(loadSpriteFile(state), DesignerNext::Editor);
        EXPECT_EQ(spriteFileBytes(state.sheet), newHead());
    }

    ASSERT_TRUE(save());
    const struct stat st = statOf(target());
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), kSize);
    EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, std::uint64_t{16} << 20) << "the hole was filled";
    const int back = ::open(target().c_str(), O_RDONLY);
    ASSERT_GE(back, 0);
    Bytes start(kind().headBytes + 1);
    std::uint8_t last = 0;
    EXPECT_EQ(::pread(back, start.data(), start.size(), 0), static_cast<ssize_t>(start.size()));
    EXPECT_EQ(::pread(back, &last, 1, static_cast<off_t>(kSize - 1)), 1);
    ::close(back);
    EXPECT_EQ(Bytes(start.begin(), start.end() - 1), newHead());
    EXPECT_EQ(start.back(), 0) << "the hole after the head";
    EXPECT_EQ(last, marker);
#endif
}

INSTANTIATE_TEST_SUITE_P(BothFileKinds, Saving, ::testing::Values(kSettingsKind, kSpritesKind),
                         [](const ::testing::TestParamInfo<FileKind>& info) { return info.param.label; });

// ---- The file layer itself ------------------------------------------------

TEST(FileLayer, OnlyThePatternsWildcardsAreWildcards) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    for (const Case& c : std::vector<Case>{
             {"*X.GZB", "*.GZB", true},
             {"A*B.GZB", "a*.gzb", true},
             {"?.GZB", "?.GZB", true},
             {"*X.GZB", "X*.GZB", false},
             {"**", "*", true},
             {"A.GZB", "*X.GZB", false},
             {"GZORB.DAT", "g*.d?t", true},
             {"GZORB.DA", "*.DAT", false},
         }) {
        EXPECT_EQ(Files::matchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
    }
}

TEST(FileLayer, AScreenshotOnAFullDiskSaysSoAndLeavesNothing) {
    test::TempDir dir;
    Files files(dir.path());
    Screen screen;
    screen.fillBox(10, 10, 100, 100, 12);
    files.simulateDiskLimit(100);
    const WriteOutcome failed = writeScreenshot(files, "gzorb-shot", screen.page(0));
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.reason(), "no room on the disk");
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{});

    files.simulateDiskLimit(std::nullopt);
    dir.write("GZORB-SHOT-1.PNG", "another spelling of the first name");
    const WriteOutcome written = writeScreenshot(files, "gzorb-shot", screen.page(0));
    ASSERT_TRUE(written);
    EXPECT_EQ(written.name, "gzorb-shot-2.png");
    EXPECT_EQ(readPagePng(dir.path() + "/gzorb-shot-2.png"), screen.page(0));
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"GZORB-SHOT-1.PNG", "gzorb-shot-2.png"}));
}

#ifndef _WIN32
// A folder or a pipe that takes the file's name while a merging save is
// being written is no file to merge, nor one a save may replace: the save
// fails, and it stays, whether the save exchanges or renames.
TEST(FileLayer, AMergingSaveLeavesWhatTookTheNameMeanwhile) {
    struct Case {
        const char* label;
        bool folder;
        const char* reason;
    };
    for (const Case& c :
         {Case{"a folder", true, "a directory has that name"}, Case{"a pipe", false, "it is not a regular file"}}) {
        for (const bool exchange : {true, false}) {
            SCOPED_TRACE(std::string(c.label) + (exchange ? ", exchanging" : ", renaming"));
            test::TempDir dir;
            const std::string name = dir.path() + "/GZORB.DAT";
            dir.write("GZORB.DAT", "the old file");
            Files files(dir.path());
            files.simulateNoExchange(!exchange);
            files.runBeforeReplace([&] {
                fs::remove(name);
                ASSERT_EQ(c.folder ? ::mkdir(name.c_str(), 0755) : ::mkfifo(name.c_str(), 0644), 0);
            });
            const WriteOutcome outcome = files.replaceMerging(
                "GZORB.DAT", 8, [](const std::optional<Bytes>&) { return Bytes(8, 1); },
                [](const Bytes&) { return Bytes(8, 2); });
            EXPECT_FALSE(outcome);
            EXPECT_EQ(outcome.reason(), c.reason);
            EXPECT_EQ(fs::is_directory(name), c.folder);
            EXPECT_EQ(fs::is_fifo(name), !c.folder);
            EXPECT_EQ(temporariesIn(dir.path()), std::vector<std::string>{});
        }
    }
}

// A failed save's reason names what refused it (the file, the folder, a
// pipe, a planted link), as seen by the player: root, or a user whom no
// privilege hides a refusal from.
TEST(FileLayer, AFailedSaveSaysWhatRefusedIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to set the cases up and act as a second user";
    }
    struct Case {
        const char* what;
        bool playerIsUser;  // else root
        std::function<void(const std::string& work)> setUp;
        const char* reason;
    };
    auto file = [](const std::string& work, mode_t mode) {
        test::writeFileBytes(work + "/GZORB.DAT", Bytes(kSettingsFileBytes, 1));
        ASSERT_EQ(::chown((work + "/GZORB.DAT").c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chmod((work + "/GZORB.DAT").c_str(), mode), 0);
    };
    auto folder = [](const std::string& work, uid_t owner, mode_t mode) {
        ASSERT_EQ(::chown(work.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(work.c_str(), mode), 0);
    };
    const std::vector<Case> cases = {
        {"a pipe has the name", false,
         [](const std::string& work) { ASSERT_EQ(::mkfifo((work + "/GZORB.DAT").c_str(), 0600), 0); },
         "it is not a regular file"},
        {"another user's dangling link in a sticky folder", false,
         [](const std::string& work) {
             ASSERT_EQ(::chmod(work.c_str(), 01777), 0);
             const std::string link = work + "/GZORB.DAT";
             ASSERT_EQ(asOtherUser([&] { return ::symlink("nowhere", link.c_str()); }), 0);
         },
         "a link another user made there, not followed"},
        {"a read-only file, for root", false, [&](const std::string& work) { file(work, 0444); },
         "you may not write the file"},
        {"a read-only file", true,
         [&](const std::string& work) {
             folder(work, kOtherUser, 0755);
             file(work, 0444);
         },
         "you may not write the file"},
        {"a file the player may write but not read, whose tail is kept", true,
         [&](const std::string& work) {
             folder(work, kOtherUser, 0755);
             file(work, 0200);
         },
         "you may not read the file"},
        {"a folder the player may write but not read", true,
         [&](const std::string& work) {
             file(work, 0644);
             folder(work, kOtherUser, 0300);
         },
         "you may not read the folder"},
        {"a folder the player may not write", true,
         [&](const std::string& work) {
             folder(work, 0, 0755);
             file(work, 0644);
         },
         "you may not write in the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const std::string work = dir.path() + "/work";
        fs::create_directory(work);
        c.setUp(work);
        auto save = [&work] {
            Files files(work);
            return files.writeAtomic("GZORB.DAT", Bytes(kSettingsFileBytes, 2), kSettingsFileBytes).reason();
        };
        std::string reason;
        if (c.playerIsUser) {
            // The reason comes back from the user's process through a pipe.
            int pipeEnds[2];
            ASSERT_EQ(::pipe(pipeEnds), 0);
            EXPECT_EQ(asOtherUser([&] {
                          const std::string text = save();
                          return ::write(pipeEnds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
                      }),
                      0);
            ::close(pipeEnds[1]);
            char buffer[256];
            for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
                reason.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(pipeEnds[0]);
        } else {
            reason = save();
        }
        EXPECT_EQ(reason, c.reason);
    }
}
#endif

// F12 among many names like its own (planted, or a long session's): a
// read of the folder for every number tried froze the program for minutes
// with 20,000 of them. The names are read once, and the first free number
// is taken, whatever the letter case of the others.
TEST(FileLayer, AScreenshotReadsTheFolderOnceHoweverManyNamesLookAlike) {
    test::TempDir dir;
    for (int n = 1; n <= 2000; ++n) {
        if (n != 7) {
            dir.write("GZORB-SHOT-" + std::to_string(n) + ".PNG", "");
        }
    }
    dir.write("gzorb-shot-07.png", "not the seventh");
    Files files(dir.path());
    Screen screen;
    for (const char* expected : {"gzorb-shot-7.png", "gzorb-shot-2001.png"}) {
        const std::uint64_t before = files.folderReads();
        const WriteOutcome written = writeScreenshot(files, "gzorb-shot", screen.page(0));
        EXPECT_EQ(written.name, expected);
        EXPECT_EQ(files.folderReads() - before, 1u) << expected;
    }
}

}  // namespace
}  // namespace gz

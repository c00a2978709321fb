// What a save promises, the Windows way: a read-only attribute refuses it,
// another program holding the file makes it wait and then give up, a
// process ended at any of its calls leaves the old file or the new, and
// names Windows cannot store are refused as files that cannot be written.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "designer_fixture.h"
#include "host_environment.h"
#include "platform/data_folder.h"
#include "platform/platform.h"
#include "platform/windows/windows_files.h"
#include "run_program.h"
#include "saving_fixture.h"

namespace gz {
namespace {

using namespace test;
using windows::UniqueHandle;
using windows::widen;

// The test program is its own child: with this variable set, it does one
// thing named by the variable instead of running the tests, and exits.
//   save KIND-NAME FOLDER CALL   saves, ended at that system call
//   hold PATH MILLISECONDS       holds the file open, shared with no one
constexpr const char* kChildVariable = "GZORB_TEST_CHILD";

[[noreturn]] void runAsChild(const std::string& job) {
    std::istringstream in(job);
    std::string what;
    in >> what;
    if (what == "save") {
        std::string kindName, folder;
        std::uint64_t call = 0;
        in >> kindName >> folder >> call;
        const FileKind& kind = kindName == kSettingsKind.name ? kSettingsKind : kSpritesKind;
        std::exit(saveKind(kind, folder, std::nullopt, call) ? 0 : 1);
    }
    std::string path;
    int milliseconds = 0;
    in >> path >> milliseconds;
    // The parent's probe for the hold opens the file for a moment, and an
    // open shared with no one fails while it does: that is tried again.
    UniqueHandle held;
    for (int tries = 0; tries < 3000 && !held; ++tries) {
        held.reset(::CreateFileW(widen(path).value().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!held && ::GetLastError() != ERROR_SHARING_VIOLATION) {
            break;
        }
        if (!held) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    std::exit(held ? 0 : 3);
}

// Before any test runs, once the whole program is initialised.
class ChildJob : public ::testing::Environment {
public:
    void SetUp() override {
        if (const char* job = std::getenv(kChildVariable); job != nullptr && *job != '\0') {
            runAsChild(job);
        }
    }
};
const auto* const kChildJob = ::testing::AddGlobalTestEnvironment(new ChildJob);

// This test program, started as a child doing `job`; not waited for.
class Child {
public:
    explicit Child(const std::string& job) {
        wchar_t self[MAX_PATH];
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        setEnv(kChildVariable, job.c_str());
        // GoogleTest's own report of the child goes nowhere.
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const UniqueHandle nowhere(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere.get();
        // A busy machine may refuse a start now and then (Wine fails
        // CreateProcessW when the new process ends before it has started):
        // a start refused is tried again, as it has tested nothing.
        for (int attempt = 0; attempt < kStartAttempts && !started_; ++attempt) {
            if (attempt > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
            }
            std::wstring commandLine = L"child";
            started_ = ::CreateProcessW(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                        &process_) != 0;
            startError_ = started_ ? 0 : ::GetLastError();
        }
        unsetEnv(kChildVariable);
        if (started_) {
            ::CloseHandle(process_.hThread);
        }
    }
    // Why the child could not be started, for a test's message.
    std::string startFailure() const {
        return started_ ? ""
                        : "Windows refused to start the child " + std::to_string(kStartAttempts) + " times (error " +
                              std::to_string(startError_) + ")";
    }
    // A test that ended early ends its child too.
    ~Child() { stop(); }
    // Ends the child now, for one that would hold on for longer.
    void stop() {
        if (started_ && status_ < 0) {
            ::TerminateProcess(process_.hProcess, 0);
        }
        wait();
    }
    // The exit status, or -1 when it could not be started.
    int wait() {
        if (!started_) {
            return -1;
        }
        if (status_ < 0) {
            ::WaitForSingleObject(process_.hProcess, INFINITE);
            DWORD code = 0;
            ::GetExitCodeProcess(process_.hProcess, &code);
            ::CloseHandle(process_.hProcess);
            status_ = static_cast<int>(code);
        }
        return status_;
    }

private:
    static constexpr int kStartAttempts = 5;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
    DWORD startError_ = 0;
    int status_ = -1;
};

// True once the file is held by another process (opening it for writing is
// refused as a sharing violation).
bool heldElsewhere(const std::string& path) {
    const UniqueHandle probe(::CreateFileW(widen(path).value().c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    return !probe && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// Waits for a child started to hold `path` to have it open: true once it
// has. Under Wine on a loaded machine a child may take seconds to start.
bool waitUntilHeldElsewhere(const std::string& path) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!heldElsewhere(path)) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void setReadOnly(const std::string& path, bool readOnly) {
    const std::wstring wide = widen(path).value();
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    ::SetFileAttributesW(wide.c_str(), readOnly ? attributes | FILE_ATTRIBUTE_READONLY
                                                : attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

class WindowsSaving : public Saving {};

TEST_P(WindowsSaving, AReadOnlyFileIsRefusedAndKeptAsItWas) {
    const Bytes old = oldContent(kind().headBytes + 50);
    temp_.writeBytes("work/" + kind().name, old);
    setReadOnly(target(), true);
    EXPECT_FALSE(save());
    EXPECT_EQ(temp_.readBytes("work/" + kind().name), old);
    EXPECT_NE(::GetFileAttributesW(widen(target()).value().c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(entriesOf(work_), std::vector<std::string>{kind().name});

    setReadOnly(target(), false);
    EXPECT_TRUE(save());
    EXPECT_EQ(temp_.readBytes("work/" + kind().name), savedOver(old));
}

// A scanner or an editor that lets go within a second is waited for; one
// that keeps the file fails the save, which leaves the file as it was.
TEST_P(WindowsSaving, AFileHeldByAnotherProgramIsWaitedForThenRefused) {
    const Bytes old = oldContent(kind().headBytes);
    for (const int holdMilliseconds : {400, 2500}) {
        temp_.writeBytes("work/" + kind().name, old);
        Child holder("hold " + target() + " " + std::to_string(holdMilliseconds));
        ASSERT_EQ(holder.startFailure(), "");
        ASSERT_TRUE(waitUntilHeldElsewhere(target()));
        const bool saved = save();
        EXPECT_EQ(saved, holdMilliseconds < 1000) << holdMilliseconds;
        EXPECT_EQ(holder.wait(), 0);
        EXPECT_EQ(temp_.readBytes("work/" + kind().name), saved ? newHead() : old) << holdMilliseconds;
        EXPECT_EQ(temporariesIn(work_), std::vector<std::string>{}) << holdMilliseconds;
    }
}

// Read at start while another program holds it: the game plays on the
// defaults and tells the player so.
TEST(WindowsSettingsFile, AFileHeldAtStartIsToldOf) {
    TempDir dir;
    dir.write("GZORB.DAT", std::string(768, 'x'));
    dir.write("end.script", "wait 1\nend\n");
    Child holder("hold " + dir.path() + "/GZORB.DAT 60000");
    ASSERT_EQ(holder.startFailure(), "");
    ASSERT_TRUE(waitUntilHeldElsewhere(dir.path() + "/GZORB.DAT"));
    const ProgramRun run = runProgram("gzorb", {"--headless", "--script", "end.script"}, dir.path());
    holder.stop();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("gzorb: GZORB.DAT in "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" cannot be read (another program has the file open): this run starts from the default "
                           "settings and high scores\n"),
              std::string::npos)
        << run.err;
}

TEST_P(WindowsSaving, TheNextSaveRemovesTemporariesThatNoLiveWriteHolds) {
    temp_.write("work/.gzorb-Stale1", "left by a killed save");
    temp_.write("work/.gzorb-Live22", "a save still running");
    temp_.write("work/.gzorb-notes.txt", "not a name a save makes");
    {
        // Held for longer than any save takes on a loaded machine, then ended.
        Child live("hold " + inWork(".gzorb-Live22") + " 60000");
        ASSERT_EQ(live.startFailure(), "");
        ASSERT_TRUE(waitUntilHeldElsewhere(inWork(".gzorb-Live22")));
        EXPECT_TRUE(save());
        EXPECT_EQ(entriesOf(work_), (std::vector<std::string>{".gzorb-Live22", ".gzorb-notes.txt", kind().name}));
        live.stop();
    }
}

// A save ended at each of its system calls in turn, in a child process: the
// file is always the old content or the new, and the save after it leaves
// no temporary.
TEST_P(WindowsSaving, ASaveEndedAtAnyCallLeavesTheOldFileOrTheNewAndNoTemporary) {
    const Bytes old = oldContent(kind().headBytes + 3000);
    const Bytes saved = savedOver(old);
    bool finished = false;
    int keptOld = 0;
    bool leftATemporary = false;
    for (std::uint64_t call = 1; call < 200 && !finished; ++call) {
        temp_.writeBytes("work/" + kind().name, old);
        Child child("save " + kind().name + " " + work_ + " " + std::to_string(call));
        ASSERT_EQ(child.startFailure(), "") << "at call " << call;
        const int status = child.wait();
        const Bytes now = temp_.readBytes("work/" + kind().name);
        ASSERT_TRUE(now == old || now == saved) << "torn by an end at call " << call;
        if (status == 0) {
            EXPECT_TRUE(now == saved);
            finished = true;
        } else {
            ASSERT_EQ(status, static_cast<int>(windows::kKilledStatus)) << "the save failed at call " << call;
            keptOld += now == old ? 1 : 0;
        }
        leftATemporary = leftATemporary || !temporariesIn(work_).empty();
        ASSERT_TRUE(save());
        ASSERT_EQ(temporariesIn(work_), std::vector<std::string>{}) << "after an end at call " << call;
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(keptOld, 3);
    EXPECT_TRUE(leftATemporary) << "some end lies between making the temporary and the move";
}

INSTANTIATE_TEST_SUITE_P(BothFileKinds, WindowsSaving, ::testing::Values(kSettingsKind, kSpritesKind),
                         [](const ::testing::TestParamInfo<FileKind>& info) { return info.param.label; });

TEST(WindowsNames, NamesWindowsCannotStoreNameNoFile) {
    for (const char* bad : {"A:B.GZB", "A*.GZB", "WHAT?.GZB", "A<B", "A>B", "A|B", "\"Q\".GZB", "TAB\t.GZB", "CON",
                            "con.gzb", "NUL.DAT", "Aux", "COM1.GZB", "lpt9", "CONIN$", "DOT.", "SPACE ", "\xff.GZB"}) {
        EXPECT_FALSE(Files::isPlainName(bad)) << bad;
    }
    for (const char* good : {"CONSOLE.GZB", "COM10.GZB", "A.B.GZB", "NULL", "MY SET.GZB", "\xc3\xa9t\xc3\xa9.GZB"}) {
        EXPECT_TRUE(Files::isPlainName(good)) << good;
    }
    // No stream of another file is written, no device opened.
    TempDir dir;
    dir.write("A", "old");
    Files files(dir.path());
    EXPECT_FALSE(files.writeAtomic("A:B", Bytes{'x'}));
    EXPECT_FALSE(files.exists("CON"));
    EXPECT_EQ(files.list("*").value(), std::vector<std::string>{"A"});
    EXPECT_EQ(dir.read("A"), "old");
    // A name outside ASCII is a UTF-16 name on the disk.
    ASSERT_TRUE(files.writeAtomic("\xc3\xa9t\xc3\xa9.GZB", Bytes{'e'}));
    EXPECT_TRUE(::GetFileAttributesW((widen(dir.path()).value() + L"\\\u00e9t\u00e9.GZB").c_str()) !=
                INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(files.list("*.GZB").value(), std::vector<std::string>{"\xc3\xa9t\xc3\xa9.GZB"});
}

// A name typed in the designer that Windows cannot store is a file that
// cannot be opened: the missing-file question, then the failed save.
class WindowsDesignerNames : public DesignerTest {};

TEST_F(WindowsDesignerNames, ANameWindowsCannotStoreIsAFileThatCannotBeMade) {
    writeFile("A", spriteFileBytes(freshSpriteSheet()));
    std::vector<std::pair<std::size_t, std::size_t>> questionAndFailure;
    for (const char* typed : {"a:b", "con", "what?"}) {
        openFile(typed);
        const std::size_t missing = snap();
        key("Y", kSlowGap);
        questionAndFailure.emplace_back(missing, snap());
        key("N", kSlowGap);
        key("ESC", kSlowGap);
    }
    key("ESC");
    run();
    for (const auto& [missing, failed] : questionAndFailure) {
        // Row 14: no sprite file is listed above it.
        EXPECT_EQ(shot(missing).text(14, 1, 40), "ERROR: File not found!  Create it?[Y/N] ");
        EXPECT_EQ(shot(failed).text(16, 45, 18), "Saving [ERROR: Cou");
    }
    EXPECT_EQ(Files(dir_.string()).list("*").value(), std::vector<std::string>{"A"}) << "no stream, no device, no file";
}

TEST(WindowsDataFolder, UserDataIsTheRoamingApplicationDataFolder) {
    const char* old = std::getenv("APPDATA");
    const std::string saved = old != nullptr ? old : "";
    setEnv("APPDATA", "D:\\Users\\me\\AppData\\Roaming");
    EXPECT_EQ(userDataDirectory(), "D:\\Users\\me\\AppData\\Roaming\\gzorb");
    // A relative one is not trusted: the system's own known folder is asked.
    setEnv("APPDATA", "Roaming");
    const std::string known = userDataDirectory();
    EXPECT_EQ(known.substr(known.size() - 6), "\\gzorb");
    EXPECT_EQ(known.substr(1, 2), ":\\") << known;
    setEnv("APPDATA", saved.c_str());
}

// Folder and script names outside the ANSI code page reach the program
// whole: its words are taken from the UTF-16 command line.
TEST(WindowsCommandLine, NamesOutsideTheCodePageArriveWhole) {
    TempDir dir;
    const std::string name = "\xce\xb6\xe2\x98\x85";  // a Greek zeta and a star
    ASSERT_TRUE(Files(dir.path()).writeAtomic(name + ".script", Bytes{'e', 'n', 'd', '\n'}));
    const ProgramRun run =
        runProgram("gzorb", {"--headless", "--script", name + ".script", "--data-dir", name}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(::GetFileAttributesW((widen(dir.path()).value() + L"\\\u03b6\u2605").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace gz

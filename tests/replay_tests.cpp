// The replay file (what it holds, what it refuses), where replays are kept,
// and the viewer's controls of a player.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "platform/platform.h"
#include "platform/replay/player.h"
#include "platform/replay/replay.h"
#include "platform/replay/replay_shelf.h"
#include "temp_dir.h"

namespace gz {
namespace {

namespace fs = std::filesystem;

// Checks replays from their bytes to their playback. A sample replay goes through encodeReplay and
// decodeReplay, and copies of it, changed as bytes or as fields, must draw exact refusals. The
// shelf tests put small byte strings through keepReplay in a temporary directory and compare the
// names left there. For playback, a fake backend sits under a ReplayPlayer inside a Platform: it
// types the viewer's keys and counts polls, waits and tones, while a loop on inkey stands for the
// program until the player throws.
Replay everyKindOfAnswer() {
    Replay r;
    r.recordedBy = "gzorb 3.0";
    r.playRevision = 7;
    r.start = {1, 2, 3};
    r.end = {9};
    // The length is given because the string begins with a NUL byte, at which a plain literal
    // would end.
    r.front = {{"a", std::string("\0H", 2)}, 0xCB, true, true};
    r.polls = 400000;
    // Polls must rise from answer to answer. The refusals below quote distances between them, so
    // changing 301 or the total of 400000 changes their expected numbers.
    r.answers = {{1, {"x"}, std::nullopt, false, std::nullopt},
                 {300, {}, 75, false, std::nullopt},
                 {301, {std::string("\0K", 2), "\r"}, 75 | 0x80, true, true},
                 {399999, {}, std::nullopt, false, false}};
    r.clock = {0, 43200.0549, 86399.9};
    // The last value is the largest double below 1, the highest chance accepted, as 1 itself is
    // refused.
    r.chance = {0, 0.5, 0x1.fffffffffffffp-1};
    r.endedBySystem = true;
    // All eight bytes differ and the top bit is set, so a lost, swapped or sign-extended byte
    // would show in the round trip.
    r.pictures = 0xFEDCBA9876543210ULL;
    r.tones = 3;
    return r;
}

// Puts the checksum right again after a change, as a maker of a file that
// means harm would.
Bytes signed_(Bytes bytes) {
    // The sum covers everything but the last four bytes, which hold it. Input shorter than four
    // bytes would make the subtraction wrap.
    const std::uint32_t sum = replayChecksum(bytes, bytes.size() - 4);
    for (int i = 0; i < 4; ++i) {
        // The lowest byte goes first: i = 0 stores bits 0 to 7, i = 3 stores bits 24 to 31.
        bytes[bytes.size() - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (8 * i));
    }
    return bytes;
}

// Gives the text of the ReplayError, or an empty string when the bytes are accepted. An exception
// of another type passes through and fails the test.
std::string refusalOf(const Bytes& bytes) {
    try {
        decodeReplay(bytes);
    } catch (const ReplayError& e) {
        return e.what();
    }
    return "";
}

TEST(ReplayFile, HoldsEveryAnswerExactly) {
    const Replay replay = everyKindOfAnswer();
    EXPECT_EQ(decodeReplay(encodeReplay(replay)), replay);
    EXPECT_EQ(decodeReplay(encodeReplay(Replay{})), Replay{});
}

TEST(ReplayFile, RefusesWhatIsNoReplayOrDamaged) {
    const Bytes good = encodeReplay(everyKindOfAnswer());
    const std::size_t formatAt = 16;
    // With the three lists empty, the encoding ends in three one-byte counts and the four-byte
    // checksum. Stepping back seven bytes finds the first count, at the same offset as in the full
    // replay because what comes before it is unchanged.
    const std::size_t answersAt = [&] {
        // The answers' count sits right after the start's keys and flags.
        Replay bare = everyKindOfAnswer();
        bare.answers.clear();
        bare.clock.clear();
        bare.chance.clear();
        return encodeReplay(bare).size() - 4 - 3;
    }();
    struct Case {
        const char* what;
        std::function<Bytes()> bytes;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"a picture", [] { return Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}; },
         "not a gzorb replay (it does not start as one)"},
        {"line ends changed on the way",
         [&] {
             Bytes b = good;
             // The byte is taken from the opening, ahead of the format at 16. The checksum is left
             // wrong too, so the expected refusal shows that the start is checked first.
             b.erase(b.begin() + 12);
             return b;
         },
         "not a gzorb replay (it does not start as one)"},
        {"a newer format",
         [&] {
             Bytes b = good;
             // Signed again afterwards, so that the format is what gets refused and not the
             // checksum.
             b[formatAt] = 2;
             return signed_(b);
         },
         "the replay is of format 2, made by a newer gzorb; this one reads format 1"},
        {"one byte changed",
         [&] {
             Bytes b = good;
             // Flips a single bit and leaves the old checksum in place.
             b[b.size() / 2] ^= 0x10;
             return b;
         },
         "the replay is damaged: its checksum does not match its contents"},
        {"cut short", [&] { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)); },
         "the replay is damaged: its checksum does not match its contents"},
        {"more answers than it holds",
         [&] {
             Bytes b = good;
             // Claims 127 answers where the file holds four. The new checksum lets the bytes
             // through to the code that reads the answers.
             b[answersAt] = 0x7f;
             return signed_(b);
         },
         "the replay is damaged: the answers: the number of answers names more than the file holds"},
        {"bytes after its end",
         [&] {
             Bytes b = good;
             // The extra byte goes in before the checksum, which has to stay the last four bytes
             // for signed_ to replace it.
             b.insert(b.end() - 4, 0);
             return signed_(b);
         },
         "the replay is damaged: the clock and chance: its end has bytes after it"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusalOf(c.bytes()), c.refusal) << c.what;
    }
}

TEST(ReplayFile, RefusesValuesOutOfTheirBounds) {
    struct Case {
        const char* what;
        std::function<void(Replay&)> change;
        std::string refusal;
    };
    // The distances are counted from the answer before. The last answer follows poll 301, so at
    // most 400000 - 301 = 399699 is allowed, and moving it to poll 400001 gives 399700.
    const std::vector<Case> cases = {
        {"an answer after the end", [](Replay& r) { r.answers.back().poll = r.polls + 1; },
         "the answers: a poll's distance is 399700, more than 399699"},
        {"two answers at one poll", [](Replay& r) { r.answers[1].poll = r.answers[0].poll; },
         "the answers: a poll's distance is 0"},
        {"a key no keyboard types", [](Replay& r) { r.answers[0].keys = {"ab"}; },
         "the answers: a key is no key the keyboard types"},
        {"a clock past midnight", [](Replay& r) { r.clock[1] = 86401; },
         "the clock and chance: the clock readings is out of range"},
        {"a chance of 1", [](Replay& r) { r.chance[0] = 1; }, "the clock and chance: the chances is out of range"},
        {"a chance that is no number", [](Replay& r) { r.chance[0] = std::nan(""); },
         "the clock and chance: the chances is out of range"},
    };
    for (const Case& c : cases) {
        Replay replay = everyKindOfAnswer();
        c.change(replay);
        // encodeReplay has to write these bad values without complaint, as it runs outside the try
        // of refusalOf; the refusal must come from decoding.
        EXPECT_EQ(refusalOf(encodeReplay(replay)), "the replay is damaged: " + c.refusal) << c.what;
    }
}

TEST(ReplayFile, AFileNamedIsReadWithItsNameInTheRefusal) {
    const test::TempDir dir;
    dir.writeBytes("ok.gzr", encodeReplay(everyKindOfAnswer()));
    EXPECT_EQ(readReplayFile(dir.path() + "/ok.gzr"), everyKindOfAnswer());
    dir.writeBytes("bad.gzr", Bytes{1, 2, 3});
    for (const auto& [path, refusal] : std::vector<std::pair<std::string, std::string>>{
             {dir.path() + "/bad.gzr", ": not a gzorb replay"}, {dir.path(), ": is a directory, not a replay"}}) {
        try {
            readReplayFile(path);
            ADD_FAILURE() << path << " was read";
        } catch (const ReplayError& e) {
            // Finding the text at position 0 means the message starts with the path and the
            // refusal; what follows is left open.
            EXPECT_EQ(std::string(e.what()).rfind(path + refusal, 0), 0u) << e.what();
        }
    }
}

// ---- Where replays are kept --------------------------------------------------

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no set order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// A fixed base time makes the file names repeatable, and the minutes set the order of the games.
ReplayLabel at(int minute, double score, bool best) {
    using namespace std::chrono;
    return {system_clock::from_time_t(1700000000) + minutes(minute), score, best};
}

TEST(ReplayShelf, KeepsTheLastGameAndTheRecentBestOnes) {
    const test::TempDir dir;
    Files files(dir.path());
    dir.writeBytes("mine.gzr", {1});
    // Starts like a best replay's name but is the player's own file, so cleaning up must not go by
    // the prefix alone.
    dir.writeBytes("best-of-mine.gzr", {2});
    const Bytes replay{7, 7};
    ASSERT_TRUE(keepReplay(files, replay, at(0, 10, false)));
    const WriteOutcome second = keepReplay(files, replay, at(1, 20, false));
    ASSERT_TRUE(second);
    EXPECT_EQ(second.name, replayStem(at(1, 20, false)) + "-1.gzr");
    // The list is compared as written, so it relies on the kept name sorting between the two
    // others. The first game is gone, replaced by the second.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"best-of-mine.gzr", second.name, "mine.gzr"}));

    std::vector<std::string> best;
    // Two more than are kept. The scores run from 1000 up, and the 1021 looked for below is 1000 +
    // 21, which holds for a limit of 20.
    for (int i = 0; i < kBestReplaysKept + 2; ++i) {
        best.push_back(keepReplay(files, replay, at(10 + i, 1000 + i, true)).name);
    }
    // The best stay, the two oldest gone; the last game went, as a best
    // one is the last game now; the player's own files stay.
    std::vector<std::string> expected(best.begin() + 2, best.end());
    expected.insert(expected.begin(), "best-of-mine.gzr");
    expected.push_back("mine.gzr");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir.path()), expected);
    EXPECT_EQ(best.back().rfind("best-", 0), 0u);
    EXPECT_NE(best.back().find("-score-1021-"), std::string::npos) << best.back();
}

TEST(ReplayShelf, AWriteThatFailsRemovesNothing) {
    const test::TempDir dir;
    Files files(dir.path());
    ASSERT_TRUE(keepReplay(files, Bytes{1}, at(0, 5, false)));
    const std::vector<std::string> before = namesIn(dir.path());
    files.simulateDiskLimit(0);
    EXPECT_FALSE(keepReplay(files, Bytes{1}, at(1, 6, false)));
    // The earlier last game is still there and no partial file was added, so old replays may be
    // removed only once the new one is written.
    EXPECT_EQ(namesIn(dir.path()), before);
}

#ifndef _WIN32
TEST(ReplayShelf, NeverWritesThroughALinkPlantedAtItsName) {
    const test::TempDir dir;
    const test::TempDir elsewhere;
    Files files(dir.path());
    // This is the name keepReplay would take first, as the test above shows with its ending of -1.
    const std::string planted = replayStem(at(0, 5, false)) + "-1.gzr";
    fs::create_symlink(elsewhere.path() + "/target", dir.path() + "/" + planted);
    const WriteOutcome kept = keepReplay(files, Bytes{1, 2}, at(0, 5, false));
    ASSERT_TRUE(kept);
    EXPECT_NE(kept.name, planted);
    // The link's target never existed, so a file there could only come from writing through the
    // link.
    EXPECT_FALSE(fs::exists(elsewhere.path() + "/target"));
}
#endif

// ---- The viewer's controls ------------------------------------------------------

// The backend under a player: keys the viewer types at its polls, and what
// the player passes on to it.
class Backend final : public Host {
public:
    explicit Backend(std::map<int, std::string> typed) : typed_(std::move(typed)) {}
    // Has to run before the first poll, since startPoll uses the pointer. The events are borrowed,
    // not owned.
    void attach(Screen&, HostEvents& events) override { events_ = &events; }
    Files& files() override { return files_; }
    void startPoll(PollKind) override {
        // Counted up first, so polls are numbered from 1 and the -1 of hideAt and showAt matches
        // none.
        ++polls;
        if (const auto key = typed_.find(polls); key != typed_.end()) {
            // Each character is a key press of its own: "2-1" types three keys within one poll.
            for (char c : key->second) {
                events_->keyboard().press(std::string(1, c), 0);
            }
        }
        if (polls == hideAt) {
            events_->setHidden(true);
        }
        if (polls == showAt) {
            events_->setHidden(false);
        }
    }
    void endPoll(const PollEnd& poll) override { waited += poll.waiting ? 1 : 0; }
    double timeOfDay() override { return 0; }
    void sound(double, double durationTicks) override { heard.push_back(durationTicks); }
    void randomize(double) override {}
    double rnd() override { return 0; }
    void useKeyMap(std::shared_ptr<const KeyMap>) override {}
    std::string takePressedInput() override { return ""; }

    int polls = 0;
    int waited = 0;
    int hideAt = -1;
    int showAt = -1;
    std::vector<double> heard;

private:
    std::map<int, std::string> typed_;
    Files files_{"."};
    HostEvents* events_ = nullptr;
};

// A program that waits on the keyboard for every poll the replay holds,
// with a tone now and then; returns its key reads by the backend's polls.
struct Watching {
    std::vector<int> programPollsAt;  // the backend's poll count at each of the program's
    bool left = false;
    bool outOfStep = false;
    int backendPolls = 0;
    int waited = 0;
    std::vector<double> heard;
};

Watching watchReplay(std::map<int, std::string> typed, int hideAt = -1, int showAt = -1) {
    Replay replay;
    replay.polls = 800;
    replay.answers = {{400, {"k"}, std::nullopt, false, std::nullopt}};
    auto inner = std::make_unique<Backend>(std::move(typed));
    inner->hideAt = hideAt;
    inner->showAt = showAt;
    // Taken before the pointer is moved into the player. The counts are read through it while the
    // platform, declared outside the try, still exists.
    Backend* backend = inner.get();
    Platform platform(std::make_unique<ReplayPlayer>(std::move(inner), replay, true));
    Watching watching;
    try {
        // Ends only by an exception: out of step when the program polls past the replay's end, or
        // left when the viewer quits.
        for (;;) {
            const std::string key = platform.inkey();
            watching.programPollsAt.push_back(backend->polls);
            EXPECT_EQ(key, watching.programPollsAt.size() == 400 ? "k" : "") << "the viewer's keys reach no program";
            // Sounds after polls 100, 200 and so on to 800, which makes the eight tones expected
            // below.
            if (watching.programPollsAt.size() % 100 == 0) {
                platform.sound(440, 1);
            }
        }
    } catch (const ReplayOutOfStep&) {
        watching.outOfStep = true;
    } catch (const ReplayLeft&) {
        watching.left = true;
    }
    watching.backendPolls = backend->polls;
    watching.waited = backend->waited;
    watching.heard = backend->heard;
    return watching;
}

TEST(ReplayControls, FasterWaitsAndSoundsLessAndGivesTheSameAnswers) {
    struct Case {
        std::string typed;
        // Divides waits and tone lengths. The division of waits is a whole one: at speed 8, 799 /
        // 8 gives 99.
        int speed;
    };
    // Keys 1 to 4 choose speeds 1, 2, 4 and 8; plus and minus go one step up or down and stop at 8
    // and 1.
    for (const Case& c : {Case{"", 1}, Case{"2", 2}, Case{"3", 4}, Case{"4", 8}, Case{"4+", 8}, Case{"4-", 4},
                          Case{"2-1", 1}, Case{"-", 1}}) {
        const Watching w = watchReplay({{1, c.typed}});
        EXPECT_TRUE(w.outOfStep) << c.typed << ": the program went on past the end";
        // A higher speed leaves out waits, not polls, so the program still gets its 800 answers.
        EXPECT_EQ(w.programPollsAt.size(), 800u) << c.typed;
        // Of the 800 polls, the one that found the recorded key was no wait.
        EXPECT_EQ(w.waited, 799 / c.speed) << c.typed;
        ASSERT_EQ(w.heard.size(), 8u) << c.typed;
        EXPECT_EQ(w.heard.back(), 1.0 / c.speed) << c.typed;
    }
}

TEST(ReplayControls, PausedOrHiddenTheProgramGetsNoPoll) {
    struct Case {
        const char* what;
        std::map<int, std::string> typed;
        int hideAt;
        int showAt;
        // The backend's polls at which the hold begins and ends. Nothing is held before it, so the
        // program's poll of the same number is the one kept waiting.
        int heldFrom;
        int heldTo;
    };
    for (const Case& c : {Case{"P and P", {{100, "P"}, {150, "p"}}, -1, -1, 100, 150},
                          Case{"Space and Space", {{100, " "}, {150, " "}}, -1, -1, 100, 150},
                          Case{"hidden and shown", {}, 300, 340, 300, 340}}) {
        const Watching w = watchReplay(c.typed, c.hideAt, c.showAt);
        EXPECT_EQ(w.programPollsAt.size(), 800u) << c.what;
        // The program's poll waited while the backend polled on; then the
        // program's 801st poll found the replay over.
        EXPECT_EQ(w.programPollsAt[static_cast<std::size_t>(c.heldFrom - 1)], c.heldTo) << c.what;
        // Held from 100 to 150, the program's 100th poll returns at backend poll 150 and its 801st
        // comes at 801 + 50 = 851.
        EXPECT_EQ(w.backendPolls, 801 + c.heldTo - c.heldFrom) << c.what;
    }
}

TEST(ReplayControls, EscapeLeavesAtOnce) {
    for (const std::string key : {"\x1b", "q"}) {
        const Watching w = watchReplay({{50, key}});
        EXPECT_TRUE(w.left);
        // The key comes at poll 50, and the exception leaves inkey before that read is recorded,
        // so 49 remain.
        EXPECT_EQ(w.programPollsAt.size(), 49u);
    }
}

}  // namespace
}  // namespace gz

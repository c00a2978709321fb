// Games recorded as a player plays them and played back: the same pictures
// and tones at the same polls, the end checked, and what the command line
// refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/command_line.h"
#include "platform/headless/headless.h"
#include "platform/replay/player.h"
#include "platform/replay/recorder.h"
#include "program.h"
#include "recorded_game.h"
#include "run_program.h"
#include "screen_text.h"
#include "settings_file.h"
#include "temp_dir.h"

namespace gz {
namespace {

namespace fs = std::filesystem;

// What a player sees and hears, each time it changes, by the poll of the
// game it changed at.
struct Moment {
    std::uint64_t poll;
    std::uint64_t picture;  // a hash of the visible page
    std::size_t tones;      // tones heard since the game began
    // Lets the tests compare whole moments, so poll, picture and tone count must all agree.
    bool operator==(const Moment&) const = default;
};

// Filled by the poll hook that watch() sets, which holds a reference to it; it must therefore
// outlive the platform's last poll, which is why the tests declare it before the platform.
struct Watched {
    std::vector<Moment> moments;
    std::vector<Tone> tones;
};

// Folds the page into one number, so a moment stays small however many pictures are kept. Each
// byte is mixed in before the multiplication, so the same bytes in another order give another
// hash; the unsigned product simply wraps on overflow.
std::uint64_t hashOf(const Page& page) {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::uint8_t byte : page) {
        h = (h ^ byte) * 1099511628211ULL;
    }
    return h;
}

// Watches the run's polls while `polls` says a game is on (a value, or
// nothing between games).
void watch(HeadlessPlatform& platform, Watched& watched, std::function<std::optional<std::uint64_t>()> polls) {
    // The tone count at the first watched poll. It is set once and not reset. It sits behind a
    // shared pointer because the hook may be copied and its captures are const inside the lambda,
    // yet the state must last from poll to poll.
    auto base = std::make_shared<std::optional<std::size_t>>();
    auto version = std::make_shared<std::uint64_t>(~std::uint64_t{0});
    platform.setPollHook([&watched, polls, base, version](HeadlessPlatform& p) {
        const std::optional<std::uint64_t> poll = polls();
        // Between games nothing is noted, so pictures and tones of the menu before and after a
        // recorded game stay out of the comparison.
        if (!poll) {
            return;
        }
        if (!*base) {
            *base = p.tones().size();
        }
        // Counting from the base makes a recording, which may have sounded tones in the menu
        // first, comparable with a playback. With 3 tones heard before the game and 5 now, the
        // moment holds 2.
        const std::size_t tones = p.tones().size() - **base;
        const Screen& screen = p.screen();
        // A moment is added when another picture became visible or a tone was added, not at each
        // poll. The check for an empty list makes the first watched poll count whatever is on the
        // screen then.
        if (screen.visibleVersion() != *version || watched.moments.empty() || watched.moments.back().tones != tones) {
            *version = screen.visibleVersion();
            watched.moments.push_back({*poll, hashOf(screen.page(screen.visiblePage())), tones});
        }
        // Copied afresh at each watched poll, so the list ends with what had sounded by the last
        // poll of the game and takes in none of the tones after it.
        watched.tones.assign(p.tones().begin() + static_cast<std::ptrdiff_t>(**base), p.tones().end());
    });
}

// A table any score enters, so a game ends with its name typed.
Bytes lowScores() {
    // Keeps the default entries and zeroes only their scores, so the table still has its full form
    // when encoded.
    HighScoreTable table = defaultHighScores();
    for (HighScoreRecord& entry : table.entries) {
        entry.score = 0;
    }
    return encodeSettingsFile(SettingsRecord{1, 0, 1}, table);
}

// A game played with every kind of key: held arrows, turns, a pause, a
// window hidden and shown, play to the top and a name typed.
const char* const kPlayedGame = R"(wait 2
key ENTER
wait 2
hold LEFT
wait 0.5
release LEFT
key .
key UP
hold DOWN
wait 1.2
release DOWN
key P
wait 0.7
key P
wait 3
hide
wait 0.4
show
wait 0.5
key P
hold RIGHT
wait 0.6
release RIGHT
wait 150
type ACE
key ENTER
wait 2
key SPACE
wait 2
key N
wait 2
key ESC
)";

// Loop passes as long as a window's, as a headless recording makes them.
HeadlessPlatform::Config windowPaced() {
    // One poll costs the program's own waiting interval, converted to seconds as a double.
    // Recording and playback both take this config, so their polls are spaced alike.
    HeadlessPlatform::Config config;
    config.pollCostSeconds = std::chrono::duration<double>(kWaitingPollInterval).count();
    return config;
}

std::vector<fs::path> replaysIn(const std::string& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".gzr") {
            found.push_back(entry.path());
        }
    }
    // A directory is iterated in no fixed order; sorting makes the results and the order of the
    // runs repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

TEST(Replays, PlayBackTheRecordedGamePollForPoll) {
    const test::TempDir recording;
    // Written before the platform runs, so the program finds this table when it starts in that
    // directory.
    recording.writeBytes("GZORB.DAT", lowScores());
    Watched played;
    {
        // The inner scope destroys the platform, and the recorder inside it, before the files it
        // left are read below.
        HeadlessPlatform::Config config = windowPaced();
        config.directory = recording.path();
        HeadlessPlatform platform(
            config, [](std::unique_ptr<Host> host) { return std::make_unique<GameRecorder>(std::move(host)); });
        GameRecorder& recorder = *platform.layer<GameRecorder>();
        platform.setScript(parseScript(kPlayedGame));
        // Yields a poll number only while a game is being recorded, so the watching starts and
        // stops with the game.
        watch(platform, played, [&recorder]() -> std::optional<std::uint64_t> {
            return recorder.recording() ? std::optional(recorder.polls()) : std::nullopt;
        });
        runGzorb(platform, "");
        ASSERT_FALSE(platform.failed());
    }
    // One game, which entered the table under the name typed.
    const std::vector<fs::path> kept = replaysIn(recording.path());
    ASSERT_EQ(kept.size(), 1u);
    // Searching backwards from position 0 can match only there, so this asks whether the name
    // starts with "best-".
    EXPECT_EQ(kept[0].filename().string().rfind("best-", 0), 0u) << kept[0];
    const Bytes table = recording.readBytes("GZORB.DAT");
    // The half-open range covers bytes 132 to 134, the three letters typed.
    EXPECT_EQ(std::string(table.begin() + 132, table.begin() + 135), "ACE");
    const Replay replay = readReplayFile(kept[0].string());
    const GameEndRecord end = decodeGameEnd(replay.end);
    EXPECT_EQ(end.how, GameEnd::Menu);
    EXPECT_GT(end.score, 0);
    // The script hides the window and shows it again; at least one recorded answer must carry
    // that, or playback could not repeat it.
    EXPECT_TRUE(std::any_of(replay.answers.begin(), replay.answers.end(),
                            [](const PollAnswer& a) { return a.hidden.has_value(); }));

    Watched replayed;
    // An empty folder without the recording's GZORB.DAT: the playback must get what it needs from
    // the replay alone, and the folder must still be empty at the end.
    const test::TempDir elsewhere;
    HeadlessPlatform::Config config = windowPaced();
    config.directory = elsewhere.path();
    // The replay is captured by reference and declared before the platform, so it is still there
    // when the player layer is built.
    HeadlessPlatform platform(config, [&replay](std::unique_ptr<Host> host) {
        return std::make_unique<ReplayPlayer>(std::move(host), replay, false);
    });
    ReplayPlayer& player = *platform.layer<ReplayPlayer>();
    // Always gives a value, unlike the recorder's function, so the watching begins with the
    // program's first poll. That is why the first moments may differ.
    watch(platform, replayed, [&player]() -> std::optional<std::uint64_t> { return player.polls(); });
    testing::internal::CaptureStdout();
    runGzorb(platform, "");
    // Taken before the checks, since this call also gives the standard output back.
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(platform.failed());
    EXPECT_EQ(printed, endLine(end) + "\n");
    EXPECT_TRUE(player.usedUp());

    // The first moment is what showed before the game drew (the menu when
    // recorded, nothing when played back); from the game's first picture
    // on, every one is the same.
    ASSERT_GT(played.moments.size(), 50u);
    // Must stop the test on a mismatch: the std::equal below takes its length from the first list
    // alone and would read past the end of a shorter second one.
    ASSERT_EQ(played.moments.size(), replayed.moments.size());
    EXPECT_TRUE(std::equal(played.moments.begin() + 1, played.moments.end(), replayed.moments.begin() + 1));
    // Guards the next comparison, which two empty lists would pass as well.
    EXPECT_GT(played.tones.size(), 100u);
    EXPECT_EQ(played.tones, replayed.tones);
    // Played back, the game touched none of the player's files.
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

// ---- The corpus, and the command line ------------------------------------------

const std::string kCorpus = std::string(GZORB_TEST_DATA) + "/replays";

// The size check does not stop the caller: with too few replays the test is marked as failed but
// still plays those it found.
std::vector<fs::path> corpus() {
    std::vector<fs::path> found = replaysIn(kCorpus);
    EXPECT_GE(found.size(), 5u) << "the replays recorded by scripts/record-replays";
    return found;
}

bool looksLikeAnEnd(const std::string& line) {
    return std::regex_match(line, std::regex("score -?\\d+, lines \\d+, level \\d+\n"));
}

// A change to how the game plays fails here: record the corpus again
// (scripts/record-replays) and raise kPlayRevision with the change.
TEST(ReplayCorpus, EveryReplayPlaysBackHeadlessToItsRecordedEnd) {
    const test::TempDir dir;
    for (const fs::path& replay : corpus()) {
        SCOPED_TRACE(replay.filename().string());
        // Runs the built program as a process of its own, so its exit status and both output
        // streams are checked as a user would get them.
        const test::ProgramRun run = test::runProgram("gzorb", {"--headless", "--replay", replay.string()}, dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(looksLikeAnEnd(run.out)) << run.out;
        EXPECT_EQ(run.err, "");
    }
    // What the corpus is there to hold.
    const GameStart own = decodeGameStart(readReplayFile(kCorpus + "/own-sprites.gzr").start);
    EXPECT_EQ(own.spriteSetName, "OWNSET");
    EXPECT_EQ(own.spriteLoadStatus, SpriteLoadStatus::UserFileLoaded);
    const GameEndRecord cleared = decodeGameEnd(readReplayFile(kCorpus + "/line-clears.gzr").end);
    EXPECT_GE(cleared.lines, 10);
    EXPECT_GE(cleared.level, 2);
    EXPECT_EQ(decodeGameEnd(readReplayFile(kCorpus + "/window-closed.gzr").end).how, GameEnd::LeftProgram);
}

// Reads the replay afresh for each call, so changes do not add up, and encodes it again after the
// change. The result gets past the checksum, and the tests reach the refusals and mismatches that
// lie behind it.
Bytes reencoded(const std::function<void(Replay&)>& change) {
    Replay replay = readReplayFile(kCorpus + "/line-clears.gzr");
    change(replay);
    return encodeReplay(replay);
}

TEST(ReplayCommandLine, RefusesAReplayItCannotPlayBeforeAnythingIsWritten) {
    const test::TempDir dir;
    Bytes damaged = test::readFileBytes(kCorpus + "/game-over.gzr");
    // Flips one bit in the middle of the file without encoding it again, so the contents no longer
    // agree with the stored checksum.
    damaged[damaged.size() / 2] ^= 1;
    struct Case {
        const char* what;
        std::string program;
        Bytes bytes;
        // Only the beginning of the message, after the program and file name; what follows it is
        // not compared.
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"damaged", "gzorb", damaged, "the replay is damaged: its checksum does not match its contents"},
        {"no replay", "gzorb", Bytes{'h', 'i', '\n'}, "not a gzorb replay (it does not start as one)"},
        {"another play revision", "gzorb", reencoded([](Replay& r) { r.playRevision = kPlayRevision + 1; }),
         "recorded by gzorb 3.0, which plays the game another way (play revision " + std::to_string(kPlayRevision + 1) +
             "); this gzorb " GZORB_VERSION " plays revision " + std::to_string(kPlayRevision) +
             " and cannot play it back"},
        {"a start of another program", "gzorb", reencoded([](Replay& r) { r.start.resize(10); }),
         "the replay is damaged: the game's start: "},
        {"the designer", "gzorbd", test::readFileBytes(kCorpus + "/game-over.gzr"),
         "records no games; --replay and --record are gzorb's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.writeBytes("it.gzr", c.bytes);
        // Named on the command line but not created here, so its existence after the run would
        // show that the program wrote before it refused.
        const std::string folder = dir.path() + "/new";
        // Both ways of starting must refuse alike. The run without --headless gets SDL's dummy
        // video driver, so it needs no display.
        for (const bool headless : {true, false}) {
            std::vector<std::string> args = {"--data-dir", folder, "--replay", dir.path() + "/it.gzr"};
            if (headless) {
                args.insert(args.begin(), "--headless");
            }
            const test::ProgramRun run = test::runProgram(c.program, args, dir.path(), {{"SDL_VIDEODRIVER", "dummy"}});
            // Status 2 marks a replay or command line that was refused; a replay that was played
            // but ended otherwise gives 1, as the last test expects.
            EXPECT_EQ(run.status, 2) << run.err;
            // The designer turns down the option itself, so its message names no file; gzorb's
            // names the replay it read.
            const std::string prefix = c.program == "gzorbd" ? "gzorbd: " : "gzorb: " + dir.path() + "/it.gzr: ";
            EXPECT_EQ(run.err.rfind(prefix + c.refusal, 0), 0u) << run.err;
            EXPECT_FALSE(fs::exists(folder)) << "the data folder was made";
        }
    }
}

TEST(ReplayCommandLine, RefusesOptionsThatDoNotGoTogether) {
    struct Case {
        std::vector<const char*> words;
        // Empty when the words are accepted, as in the last case, where --record goes with
        // --headless and a sprite set.
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {{"--record"}, "--record goes with --headless (the window keeps every game)"},
             {{"--headless", "--replay", "r.gzr", "--record"},
              "--replay plays a recorded game: it takes no --record, --script or --keys-setup"},
             {{"--headless", "--script", "s", "--replay", "r.gzr"},
              "--replay plays a recorded game: it takes no --record, --script or --keys-setup"},
             {{"--replay", "r.gzr", "--keys-setup"},
              "--replay plays a recorded game: it takes no --record, --script or --keys-setup"},
             {{"--replay", "r.gzr", "MYSET"},
              "--replay plays a game on its own sprite set; no sprite set goes with it"},
             {{"--replay", ""}, "--replay needs a file"},
             {{"--headless", "--record", "MYSET"}, ""},
         }) {
        // The first word stands for the program's name, as in main's argv. Only the parser is
        // called, so r.gzr need not exist.
        std::vector<const char*> argv{"gzorb"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(parseCommandLine(static_cast<int>(argv.size()), argv.data(), "gzorb").error, c.error) << c.words[0];
    }
}

TEST(ReplayCommandLine, AGameThatDoesNotEndAsRecordedFails) {
    const test::TempDir dir;
    struct Case {
        const char* what;
        std::function<void(Replay&)> change;
        // The start of the reason given; the last case stops just before the poll number.
        std::string why;
    };
    // Each case alters one recorded fact and leaves the others alone, so the message shows which
    // check caught it.
    const std::vector<Case> cases = {
        {"another score",
         [](Replay& r) {
             GameEndRecord end = decodeGameEnd(r.end);
             // The game itself still plays to 1562; only the recorded end becomes 1662, so the
             // message must show both.
             end.score += 100;
             r.end = encodeGameEnd(end);
         },
         "it ended back at the menu with score 1562, lines 10, level 2 (recorded: score 1662, lines 10, level 2)"},
        {"other pictures", [](Replay& r) { r.pictures ^= 1; }, "it showed other pictures"},
        {"other tones", [](Replay& r) { r.tones ^= 1; }, "it played other tones"},
        {"a key fewer",
         [](Replay& r) {
             // The last key of the game: "Y" to the exit question.
             auto yes = std::find_if(r.answers.rbegin(), r.answers.rend(),
                                     [](const PollAnswer& a) { return !a.keys.empty(); });
             // Turns the reverse iterator into a forward one for erase. A reverse iterator's
             // base() lies one past its element: if the last key is at index 7, yes.base() is at 8
             // and std::next(yes).base() at 7. It relies on the replay holding at least one answer
             // with a key.
             r.answers.erase(std::next(yes).base());
         },
         "the game goes on past the recorded end (recorded: score 1562, lines 10, level 2)"},
        {"later", [](Replay& r) { r.polls += 1000; }, "the game ended at poll "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.writeBytes("it.gzr", reencoded(c.change));
        const test::ProgramRun run =
            test::runProgram("gzorb", {"--headless", "--replay", dir.path() + "/it.gzr"}, dir.path());
        EXPECT_EQ(run.status, 1);
        // The end line goes to the standard output only when the replay ends as recorded.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("gzorb: the replay did not end as recorded: " + c.why, 0), 0u) << run.err;
    }
}

}  // namespace
}  // namespace gz

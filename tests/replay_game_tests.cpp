// Games recorded as a player plays them and played back: the same pictures
// and tones at the same polls, the end checked, and what the command line
// refuses.
#include <gtest/gtest.h>

#include <filesystem>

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
    bool operator==(const Moment&) const = default;
};

struct Watched {
    std::vector<Moment> moments;
    std::vector<Tone> tones;
};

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
    auto base = std::make_shared<std::optional<std::size_t>>();
    auto version = std::make_shared<std::uint64_t>(~std::uint64_t{0});
    platform.setPollHook([&watched, polls, base, version](HeadlessPlatform& p) {
        const std::optional<std::uint64_t> poll = polls();
        if (!poll) {
            return;
        }
        if (!*base) {
            *base = p.tones().size();
        }
        const std::size_t tones = p.tones().size() - **base;
        const Screen& screen = p.screen();
        if (screen.visibleVersion() != *version || watched.moments.empty() || watched.moments.back().tones != tones) {
            *version = screen.visibleVersion();
            watched.moments.push_back({*poll, hashOf(screen.page(screen.visiblePage())), tones});
        }
        watched.tones.assign(p.tones().begin() + static_cast<std::ptrdiff_t>(**base), p.tones().end());
    });
}

// A table any score enters, so a game ends with its name typed.
Bytes lowScores() {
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

std::vector<fs::path> replaysIn(const std::string& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".gzr") {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(Replays, PlayBackTheRecordedGamePollForPoll) {
    const test::TempDir recording;
    recording.writeBytes("GZORB.DAT", lowScores());
    Watched played;
    {
        HeadlessPlatform::Config config;
        config.directory = recording.path();
        HeadlessPlatform platform(
            config, [](std::unique_ptr<Host> host) { return std::make_unique<GameRecorder>(std::move(host)); });
        GameRecorder& recorder = *platform.layer<GameRecorder>();
        platform.setScript(parseScript(kPlayedGame));
        watch(platform, played, [&recorder]() -> std::optional<std::uint64_t> {
            return recorder.recording() ? std::optional(recorder.polls()) : std::nullopt;
        });
        runGzorb(platform, "");
        ASSERT_FALSE(platform.failed());
    }
    // One game, which entered the table under the name typed.
    const std::vector<fs::path> kept = replaysIn(recording.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].filename().string().rfind("best-", 0), 0u) << kept[0];
    const Bytes table = recording.readBytes("GZORB.DAT");
    EXPECT_EQ(std::string(table.begin() + 132, table.begin() + 135), "ACE");
    const Replay replay = readReplayFile(kept[0].string());
    const GameEndRecord end = decodeGameEnd(replay.end);
    EXPECT_EQ(end.how, GameEnd::Menu);
    EXPECT_GT(end.score, 0);
    EXPECT_TRUE(std::any_of(replay.answers.begin(), replay.answers.end(),
                            [](const PollAnswer& a) { return a.hidden.has_value(); }));

    Watched replayed;
    const test::TempDir elsewhere;
    HeadlessPlatform::Config config;
    config.directory = elsewhere.path();
    HeadlessPlatform platform(config, [&replay](std::unique_ptr<Host> host) {
        return std::make_unique<ReplayPlayer>(std::move(host), replay, false);
    });
    ReplayPlayer& player = *platform.layer<ReplayPlayer>();
    watch(platform, replayed, [&player]() -> std::optional<std::uint64_t> { return player.polls(); });
    testing::internal::CaptureStdout();
    runGzorb(platform, "");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(platform.failed());
    EXPECT_EQ(printed, endLine(end) + "\n");
    EXPECT_TRUE(player.usedUp());

    // The first moment is what showed before the game drew (the menu when
    // recorded, nothing when played back); from the game's first picture
    // on, every one is the same.
    ASSERT_GT(played.moments.size(), 50u);
    ASSERT_EQ(played.moments.size(), replayed.moments.size());
    EXPECT_TRUE(std::equal(played.moments.begin() + 1, played.moments.end(), replayed.moments.begin() + 1));
    EXPECT_GT(played.tones.size(), 100u);
    EXPECT_EQ(played.tones, replayed.tones);
    // Played back, the game touched none of the player's files.
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

}  // namespace
}  // namespace gz

/*
 * Records a game by running playOneGame between the recorder's begin and finish, and plays a
 * recording back by running the same playOneGame from the restored start state. The start is
 * encoded before play changes it and the end once play is over; playback decodes both and compares
 * its own end with the recorded one. gameReplays picks the host layer that makes either possible:
 * playOnRecord looks for a recorder among the layers, while runReplay is handed the player.
 */
#include "replays.h"

#include <chrono>
#include <cstdio>

#include "platform/command_line.h"
#include "platform/printable.h"
#include "platform/replay/recorder.h"
#include "platform/replay/replay_shelf.h"
#include "platform/termination.h"
#include "play.h"
#include "recorded_game.h"
#include "settings_file.h"

namespace gz {

namespace {

// Names compare exactly, trailing spaces included, so a padded and an unpadded copy of one name
// count as different.
bool sameTable(const HighScoreTable& a, const HighScoreTable& b) {
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        const HighScoreRecord& x = a.entries[i];
        const HighScoreRecord& y = b.entries[i];
        if (x.score != y.score || x.name != y.name || x.lines != y.lines || x.spriteSet != y.spriteSet) {
            return false;
        }
    }
    return true;
}

std::string whereTo(GameEnd how) {
    switch (how) {
        case GameEnd::Menu: return "back at the menu";
        case GameEnd::AnotherGame: return "in another game";
        case GameEnd::LeftProgram: return "leaving the program";
        case GameEnd::ProgramEnded: return "as the program ended";
    }
    return "";
}

GameEndRecord endOf(const Game& game, GameEnd how) {
    return {how, game.state.score, game.state.lines, game.state.level};
}

// A replay that cannot be stored is only told of, not thrown, so the caller's return value or the
// exception it is passing on stays as it was.
void keep(Game& game, GameRecorder& recorder, GameEnd how, bool endedBySystem, const HighScoreTable& before) {
    const GameEndRecord end = endOf(game, how);
    const Replay replay = recorder.finish(encodeGameEnd(end), endedBySystem);
    const ReplayLabel label{std::chrono::system_clock::now(), end.score, !sameTable(before, game.highScores)};
    const WriteOutcome kept = keepReplay(game.platform.replayFiles(), encodeReplay(replay), label);
    if (!kept) {
        game.platform.tell("the game's replay was not kept (" + kept.reason() + ")");
    }
}

}  // namespace

NextScreen playOnRecord(Game& game) {
    GameRecorder* recorder = game.platform.layer<GameRecorder>();
    if (recorder == nullptr) {
        return playOneGame(game);
    }
    // A copy, because play changes game.highScores in place and keep compares the two tables
    // afterwards.
    const HighScoreTable before = game.highScores;
    recorder->begin(versionLine("gzorb"), kPlayRevision, encodeGameStart(gameStartOf(game)));
    try {
        const NextScreen next = playOneGame(game);
        keep(game, *recorder, gameEndOf(next), false, before);
        return next;
    } catch (const ProgramTerminated&) {
        // The replay is kept before the exception goes on to end the program. The two handlers
        // differ only in the endedBySystem flag.
        keep(game, *recorder, GameEnd::ProgramEnded, true, before);
        throw;
    } catch (const ProgramEnd&) {
        keep(game, *recorder, GameEnd::ProgramEnded, false, before);
        throw;
    }
}

void checkReplay(const Replay& replay) {
    // The revision is tested first, so a replay from another revision gets this explanation rather
    // than a decoding error.
    if (replay.playRevision != kPlayRevision) {
        throw ReplayError("recorded by " + replay.recordedBy + ", which plays the game another way (play revision " +
                          std::to_string(replay.playRevision) + "); this " + versionLine("gzorb") + " plays revision " +
                          std::to_string(kPlayRevision) + " and cannot play it back");
    }
    // Decoded only for the ReplayError a bad record throws; the results are dropped and runReplay
    // decodes again.
    decodeGameStart(replay.start);
    decodeGameEnd(replay.end);
}

const ReplaySupport& gameReplays() {
    static const ReplaySupport support{
        [](const std::string& path) {
            // Shared, so that the layering function made below can hold the replay for as long as
            // it exists itself.
            auto replay = std::make_shared<const Replay>(readReplayFile(path));
            try {
                checkReplay(*replay);
            } catch (const ReplayError& e) {
                throw ReplayError(printableForMessage(path, kLongestShownPath) + ": " + e.what());
            }
            return replay;
        },
        [](std::shared_ptr<const Replay> replay, const PlatformOptions& options) -> HostLayering {
            // A replay to play wins over recordGames, so a playback run is not itself recorded.
            if (replay) {
                return [replay, controls = !options.headless](std::unique_ptr<Host> backend) -> std::unique_ptr<Host> {
                    return std::make_unique<ReplayPlayer>(std::move(backend), *replay, controls);
                };
            }
            if (options.recordGames) {
                return [](std::unique_ptr<Host> backend) -> std::unique_ptr<Host> {
                    return std::make_unique<GameRecorder>(std::move(backend));
                };
            }
            return {};
        }};
    return support;
}

void runReplay(Platform& platform, ReplayPlayer& player) {
    const Replay& replay = player.replay();
    const GameStart start = decodeGameStart(replay.start);
    const GameEndRecord recorded = decodeGameEnd(replay.end);
    // GZORB.DAT as the game last saw it, in the player's own folder, where
    // the name entry saves it again.
    if (start.settingsFileSeen.known && !start.settingsFileSeen.head.empty()) {
        // A save during playback compares the file with settingsFileSeen.head. With these bytes in
        // place it finds no change and writes from memory alone; different content would be merged
        // in as another writer's and could alter the table.
        platform.files().writeAtomic(kSettingsFileName, start.settingsFileSeen.head);
    }
    Game game(platform);
    restoreGameStart(game, start);

    GameEnd how = GameEnd::Menu;
    std::string problem;
    try {
        how = gameEndOf(playOneGame(game));
    } catch (const ReplayLeft&) {
        // The viewer left early, so there is no end to compare and nothing is printed.
        return;
    } catch (const ReplayOutOfStep& e) {
        problem = e.what();
    } catch (const ProgramEnd&) {
        if (terminationSignal() != 0) {
            throw;  // the viewer's system, not the replay, ends it
        }
        // A recording may itself end this way, so this counts as an end to compare, not as a
        // failure.
        how = GameEnd::ProgramEnded;
    }
    const GameEndRecord played = endOf(game, how);
    // The checks run in order and the first difference found is the one reported. A game over at
    // poll 850 of a recorded 900 is reported for its polls, even if its score differs too.
    if (problem.empty() && !player.usedUp()) {
        problem = "the game ended at poll " + std::to_string(player.polls()) + " of the recorded " +
                  std::to_string(replay.polls);
    }
    if (problem.empty() && !(played == recorded)) {
        problem = "it ended " + whereTo(played.how) + " with " + endLine(played);
    }
    const GameWitness& seen = player.witnessAtEnd();
    // Pictures and tones can differ even when the score, lines and level agree, so they are
    // compared separately.
    if (problem.empty() && seen.pictures() != replay.pictures) {
        problem = "it showed other pictures";
    }
    if (problem.empty() && seen.tones() != replay.tones) {
        problem = "it played other tones";
    }
    if (!problem.empty()) {
        platform.reportFailure("the replay did not end as recorded: " + problem + " (recorded: " + endLine(recorded) +
                               ")");
        return;
    }
    std::printf("%s\n", endLine(played).c_str());
    // Standard output may be buffered when it is not a terminal; flushing puts the line out before
    // holdEnd shows the end to the viewer.
    std::fflush(stdout);
    player.holdEnd("END OF REPLAY: " + endLine(played));
}

}  // namespace gz

// The game's replays, for the program's dispatcher (runScreens, runGzorb),
// which alone knows where a game begins and ends: no screen knows of them.
// Every game is recorded when the platform has a recorder (see
// platform/replay/recorder.h) and kept in the data folder (see
// platform/replay/replay_shelf.h); a run with a player plays one back.
#pragma once

#include "game.h"
#include "platform/command_line.h"
#include "platform/replay/player.h"
#include "platform/replay/replay.h"

namespace gz {

// Plays one game (playOneGame); on record when the platform records, and
// then kept, however the game ends. A replay that cannot be kept is told
// of; the game goes on.
NextScreen playOnRecord(Game& game);

// Refuses (ReplayError, a message for the player) a replay this program
// cannot play: recorded by a program that plays another way, or whose
// records of the game's start and end are not this program's.
void checkReplay(const Replay& replay);

// What gzorb's command line gives replays: the replay --replay names, read
// and checked, and the layer for the run (the player of that replay, with
// the viewer's controls outside headless runs; else the recorder of the
// games, when they are kept).
const ReplaySupport& gameReplays();

// Plays the player's replay from its start to its end and prints how it
// ended ("score 4560, lines 12, level 2") on the standard output. A game
// that did not end as recorded (another end, another score, lines or
// level, or at another poll) is a failure, reported with what differed.
// Leaving it before its end (Esc, a closed window) is not.
void runReplay(Platform& platform, ReplayPlayer& player);

}  // namespace gz

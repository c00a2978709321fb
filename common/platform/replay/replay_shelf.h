// Where a program keeps the replays of its games: in the folder it works
// in (the player's data folder), beside GZORB.DAT. A game that entered the
// high-score table is kept as
//   best-2025-03-14-153012-score-4560-1.gzr
// and the last game, when it did not, as
//   last-2025-03-14-171244-score-120-1.gzr
// named for when it ended and its score. Each new game replaces the last
// one (after it is safely written); of the best, the kBestReplaysKept most
// recent stay. A file whose name is not one of these forms (a replay the
// player renamed or brought) is never removed.
#pragma once

#include <chrono>
#include <string>

#include "platform/files.h"

namespace gz {

constexpr int kBestReplaysKept = 20;

struct ReplayLabel {
    std::chrono::system_clock::time_point ended;
    double score = 0;
    bool enteredTable = false;
};

// The name's stem (without "-N.gzr").
std::string replayStem(const ReplayLabel& label);

// Writes the replay as a new file (never over another, through no link a
// name holds) and then removes the files it takes the place of. A failed
// write removes nothing. The outcome names the file.
WriteOutcome keepReplay(Files& files, const Bytes& replay, const ReplayLabel& label);

}  // namespace gz

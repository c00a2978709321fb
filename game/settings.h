// The player's settings and the high-score table, in memory and in
// GZORB.DAT (128-byte records: settings, then the five best entries).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/files.h"

namespace gz {

constexpr const char* kSettingsFileName = "GZORB.DAT";

// The three 16-bit integers of record 1 as read and range-checked.
struct SettingsRecord {
    std::int16_t sounds = 1;
    std::int16_t viewFlags = 0;
    std::int16_t saveFlag = 1;
};

// Working values, each 0 or 1.
struct Settings {
    double soundsOn = 1;
    double hideNext = 0;
    double fast = 0;
    // Off until GZORB.DAT says otherwise, so a run ended before the file
    // was read never writes it.
    double saveSettings = 0;
};

struct HighScoreRecord {
    double score = 0;
    std::string name;  // 20 characters as read, trailing spaces kept
    double lines = 0;
    std::string spriteSet;  // 8 characters as read
};

struct HighScoreTable {
    std::array<HighScoreRecord, 5> entries;  // best first
};

// GZORB.DAT as this run last read or wrote it. Another program in the same
// folder (a second window, another browser tab, an import) may write the
// file meanwhile; a save that finds the file changed keeps what that writer
// added instead of writing over it.
struct SettingsFileSeen {
    bool known = false;  // false until the file was first read
    Bytes head;          // the first six records' bytes; empty when there was no file
    SettingsRecord record;
    HighScoreTable table;
};

// What a run wrote to GZORB.DAT ahead of its end (keepWhatLeavingLeaves),
// which the end itself may not leave there.
struct SettingsKeptAhead {
    // The file holds working settings that a run ending now with the save
    // setting off would not have written.
    bool settingsAhead = false;
    // The bytes last tried ahead, stored or refused: not tried again.
    Bytes lastTried;
};

}  // namespace gz

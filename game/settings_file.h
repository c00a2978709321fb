// GZORB.DAT: the player's settings and the five-entry high-score table,
// kept between runs as six 128-byte little-endian records.
//
// Record 1 holds three 16-bit integers (sounds, view flags, save flag);
// records 2 to 6 hold the table, best first: a 32-bit score, a 20-character
// name, 16-bit lines and an 8-character sprite set name. Unused bytes are
// written as zeros; bytes past the sixth record of an existing file are
// carried over when the file is rewritten. Every write replaces the whole
// file atomically, so a failure leaves the previous file exactly as it was.
#pragma once

#include "game.h"
#include "platform/files.h"

namespace gz {

constexpr std::size_t kSettingsRecordBytes = 128;
constexpr std::size_t kSettingsFileRecords = 6;
constexpr std::size_t kSettingsFileBytes = kSettingsRecordBytes * kSettingsFileRecords;
constexpr std::size_t kHighScoreNameLength = 20;
constexpr std::size_t kHighScoreSetLength = 8;

// The table used when GZORB.DAT cannot be read.
HighScoreTable defaultHighScores();

// Corrects out-of-range values: sounds outside 0..1 becomes 1, view flags
// outside 0..3 become 0, a save flag outside 0..1 becomes 0.
void rangeCheck(SettingsRecord& record);
// The working settings a (range-checked) record stands for.
Settings settingsFromRecord(const SettingsRecord& record);
// The record the working settings are saved as.
SettingsRecord recordFromSettings(const Settings& settings);

// Decodes the first six records of a file's bytes. Bytes missing from a
// short file read as zeros; anything past record 6 is ignored. No range
// checks are applied here.
void decodeSettingsFile(const Bytes& bytes, SettingsRecord& record, HighScoreTable& table);
// Encodes the six records (768 bytes). Scores and lines are rounded half to
// even and clamped to their integer widths; names and set names are cut or
// space-padded to 20 and 8 characters.
Bytes encodeSettingsFile(const SettingsRecord& record, const HighScoreTable& table);

// Run once at start-up. Fills game.settingsRecord (range-checked),
// game.settings and game.highScores from the first six records of
// GZORB.DAT; nothing past them is read. When the file is
// missing, not a regular file or unreadable, the table is the default one
// and the record is all zeros (sounds off, next piece shown, SLOW, save
// off); a file that is there but cannot be read (a link another user
// planted, a pipe, another program holding it, no permission) is also told
// of on the standard error stream, with the reason. Never fails and never
// creates the file.
void loadSettingsFile(Game& game);

// Both saves below first look whether another writer (a second copy of the
// game in the same folder, another browser tab, an imported file) changed
// GZORB.DAT since this run read or wrote it. If so, nothing of that writer
// is lost: its table stays and the entries this run added join it in
// their places, and of the settings only those this run changed replace
// its; the run goes on with the merged settings and table. Otherwise the
// file is written from memory alone. The look is made again just before
// the file is replaced, and a change found then is merged in the same way.
//
// Run when the program is left with saveSettings 1: rebuilds
// game.settingsRecord from the working settings and writes it with the
// table. Fails (false, with the reason), leaving any old file untouched,
// when the file cannot be written (or exists but cannot be read, so that
// its contents are never lost to a blind rewrite).
WriteOutcome saveAtExit(Game& game);

// Run after a new entry was placed in the table: writes the table with
// game.settingsRecord as it was read at start-up (not the working
// settings), whatever the save flag. Fails as saveAtExit does.
WriteOutcome saveHighScores(Game& game);

// For a host that may end the run without a word (see
// Platform::setSaverBeforeEnd): writes now what the run's end would leave
// in GZORB.DAT if it came now. With saveSettings 1 that is what saveAtExit
// writes; with 0 it is nothing, unless working settings were written ahead
// earlier in the run, which are then taken back to game.settingsRecord.
// game.settingsRecord stays as the run's own saves left it, so a later
// high-score save and the end write what they would have. Writes nothing
// when the file, as this run last saw it, holds that already, or when the
// same bytes were tried before and refused: it may be called at every
// poll. Before the file was read it does nothing. Fails as saveAtExit does.
WriteOutcome keepWhatLeavingLeaves(Game& game);

}  // namespace gz

#include "settings_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "text.h"

namespace gz {

namespace {

constexpr std::size_t kScoreOffset = 0;
constexpr std::size_t kNameOffset = 4;
constexpr std::size_t kLinesOffset = 24;
constexpr std::size_t kSetOffset = 26;

// Reads as zeros past the end, so a short file decodes without special cases.
std::uint8_t byteAt(const Bytes& bytes, std::size_t pos) { return pos < bytes.size() ? bytes[pos] : 0; }

std::int16_t int16At(const Bytes& bytes, std::size_t pos) {
    const auto value = static_cast<std::uint16_t>(byteAt(bytes, pos) | (byteAt(bytes, pos + 1) << 8));
    return static_cast<std::int16_t>(value);
}

std::int32_t int32At(const Bytes& bytes, std::size_t pos) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(byteAt(bytes, pos + i)) << (8 * i);
    }
    return static_cast<std::int32_t>(value);
}

std::string textAt(const Bytes& bytes, std::size_t pos, std::size_t length) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>(byteAt(bytes, pos + i));
    }
    return text;
}

void putInt16(Bytes& bytes, std::size_t pos, std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    bytes[pos] = static_cast<std::uint8_t>(u & 0xFF);
    bytes[pos + 1] = static_cast<std::uint8_t>(u >> 8);
}

void putInt32(Bytes& bytes, std::size_t pos, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[pos + i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
    }
}

void putText(Bytes& bytes, std::size_t pos, const std::string& text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        bytes[pos + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : static_cast<std::uint8_t>(' ');
    }
}

// Rounded and held inside the integer's range: a value beyond it (which a
// real game cannot reach) is stored as the nearest one that fits.
template <typename Int>
Int clampedWhole(double value) {
    constexpr double lo = std::numeric_limits<Int>::min();
    constexpr double hi = std::numeric_limits<Int>::max();
    if (!(value >= lo)) {
        return value != value ? 0 : std::numeric_limits<Int>::min();
    }
    if (value > hi) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(roundHalfEven(value));
}

bool sameEntry(const HighScoreRecord& a, const HighScoreRecord& b) {
    // As the file would hold them: a name typed this run is not yet padded.
    Bytes x(kSettingsRecordBytes, 0);
    Bytes y(kSettingsRecordBytes, 0);
    putInt32(x, kScoreOffset, clampedWhole<std::int32_t>(a.score));
    putInt32(y, kScoreOffset, clampedWhole<std::int32_t>(b.score));
    putText(x, kNameOffset, a.name, kHighScoreNameLength);
    putText(y, kNameOffset, b.name, kHighScoreNameLength);
    putInt16(x, kLinesOffset, clampedWhole<std::int16_t>(a.lines));
    putInt16(y, kLinesOffset, clampedWhole<std::int16_t>(b.lines));
    putText(x, kSetOffset, a.spriteSet, kHighScoreSetLength);
    putText(y, kSetOffset, b.spriteSet, kHighScoreSetLength);
    return x == y;
}

// The entries of `ours` that `base` does not hold (an entry held twice in
// ours and once in base counts once), best first.
std::vector<HighScoreRecord> entriesAdded(const HighScoreTable& ours, const HighScoreTable& base) {
    std::vector<HighScoreRecord> unmatched(base.entries.begin(), base.entries.end());
    std::vector<HighScoreRecord> added;
    for (const HighScoreRecord& entry : ours.entries) {
        auto match = std::find_if(unmatched.begin(), unmatched.end(),
                                  [&](const HighScoreRecord& other) { return sameEntry(entry, other); });
        if (match != unmatched.end()) {
            unmatched.erase(match);
        } else {
            added.push_back(entry);
        }
    }
    return added;
}

// As a new entry enters the table: above every entry it equals or beats.
void insertEntry(HighScoreTable& table, const HighScoreRecord& entry) {
    auto& entries = table.entries;
    auto place =
        std::find_if(entries.begin(), entries.end(), [&](const HighScoreRecord& e) { return e.score <= entry.score; });
    if (place == entries.end()) {
        return;
    }
    std::move_backward(place, entries.end() - 1, entries.end());
    *place = entry;
}

// `entries` (best first) enter the table in their places, and an equal
// score among them keeps its order.
void insertEntries(HighScoreTable& table, const std::vector<HighScoreRecord>& entries) {
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        insertEntry(table, *entry);
    }
}

// The best five of the entries either table holds, an entry that both hold
// once: tables of two writers that share a past share its entries.
HighScoreTable unionOf(const HighScoreTable& older, const HighScoreTable& newer) {
    HighScoreTable table = newer;
    insertEntries(table, entriesAdded(older, newer));
    return table;
}

// Field by field: what this run changed since `base` is ours, the rest is
// what the other writer left.
SettingsRecord mergedRecord(const SettingsRecord& ours, const SettingsRecord& base, const SettingsRecord& theirs) {
    SettingsRecord merged;
    merged.sounds = ours.sounds != base.sounds ? ours.sounds : theirs.sounds;
    merged.viewFlags = ours.viewFlags != base.viewFlags ? ours.viewFlags : theirs.viewFlags;
    merged.saveFlag = ours.saveFlag != base.saveFlag ? ours.saveFlag : theirs.saveFlag;
    return merged;
}

bool sameRecord(const SettingsRecord& a, const SettingsRecord& b) {
    return a.sounds == b.sounds && a.viewFlags == b.viewFlags && a.saveFlag == b.saveFlag;
}

void remember(Game& game, Bytes head, const SettingsRecord& record, const HighScoreTable& table) {
    game.settingsFileSeen = SettingsFileSeen{true, std::move(head), record, table};
}

// A save of the run's own, or a write ahead of the run's end that the end
// may take back (keepWhatLeavingLeaves).
enum class WriteKind { Saved, Ahead };

// What a save writes: this run's record and table, laid over the files of
// other writers it finds.
class SettingsSave {
public:
    SettingsSave(const Game& game, const SettingsRecord& record)
        : game_(game), seen_(game.settingsFileSeen), record_(record), written_(record), table_(game.highScores) {}

    // From the file as read now: when another writer changed it since this
    // run last read or wrote it, the file's entries stay and this run's new
    // ones join them, and only the settings this run changed replace the
    // file's.
    Bytes fromFileRead(const std::optional<Bytes>& now) {
        displacedOne_ = false;
        changed_ = seen_.known && now && *now != seen_.head;
        written_ = record_;
        table_ = game_.highScores;
        if (changed_) {
            overTheirs(*now);
        }
        return encodeSettingsFile(written_, table_);
    }

    // With a file another writer put in place after the read, which this
    // save displaced. The first is taken as a file read, so that an entry
    // of this run's stays one even should it equal one of theirs. The
    // content that displaced a later one already held every entry of this
    // run's and of the files displaced before, and another writer's file
    // may hold some of them too (it merged one of this save's): the two
    // tables join, an entry both hold once.
    Bytes withDisplaced(const Bytes& displaced) {
        if (!std::exchange(displacedOne_, true) && seen_.known) {
            changed_ = true;
            written_ = record_;
            overTheirs(displaced);
        } else {
            HighScoreTable theirTable;
            decodeSettingsFile(displaced, theirs_, theirTable);
            rangeCheck(theirs_);
            changed_ = true;
            written_ = seen_.known ? mergedRecord(record_, seen_.record, theirs_) : record_;
            table_ = unionOf(table_, theirTable);
        }
        return encodeSettingsFile(written_, table_);
    }

    bool changed() const { return changed_; }
    // The record of the other writer's file that the content was last
    // worked out over (when changed()).
    const SettingsRecord& theirs() const { return theirs_; }
    const SettingsRecord& written() const { return written_; }
    const HighScoreTable& table() const { return table_; }

private:
    // This run's changes over another writer's file.
    void overTheirs(const Bytes& file) {
        HighScoreTable theirTable;
        decodeSettingsFile(file, theirs_, theirTable);
        rangeCheck(theirs_);
        written_ = mergedRecord(record_, seen_.record, theirs_);
        table_ = theirTable;
        insertEntries(table_, entriesAdded(game_.highScores, seen_.table));
    }

    const Game& game_;
    const SettingsFileSeen& seen_;
    const SettingsRecord record_;
    bool changed_ = false;
    bool displacedOne_ = false;
    SettingsRecord theirs_{0, 0, 0};
    SettingsRecord written_;
    HighScoreTable table_;
};

// Writes `record` and the table over what other writers saved (see
// SettingsSave); the run then plays on with the result. The old file's bytes
// past record 6 are carried over; a file that is there but cannot be read
// is not replaced, as its contents would be lost.
WriteOutcome writeSettingsFile(Game& game, const SettingsRecord& record, WriteKind kind = WriteKind::Saved) {
    Files& files = game.platform.files();
    // The player's other copies wait while this one reads, merges and
    // writes, so they need not merge again. Without the hold (it was not
    // had, or another user's program shares the folder) nothing is lost
    // either: replaceMerging finds what landed meanwhile.
    const FolderHold hold = files.hold();
    SettingsSave save(game, record);
    const WriteOutcome outcome = files.replaceMerging(
        kSettingsFileName, kSettingsFileBytes, [&](const std::optional<Bytes>& now) { return save.fromFileRead(now); },
        [&](const Bytes& displaced) { return save.withDisplaced(displaced); });
    if (!outcome) {
        return outcome;
    }
    if (save.changed()) {
        // Settings the other writer changed and this run did not are taken
        // up, so the next save does not take them back.
        const SettingsRecord working = recordFromSettings(game.settings);
        const SettingsRecord taken = mergedRecord(working, game.settingsFileSeen.record, save.written());
        if (!sameRecord(taken, working)) {
            game.settings = settingsFromRecord(taken);
        }
        game.highScores = save.table();
    }
    if (kind == WriteKind::Saved) {
        game.settingsRecord = save.written();
        game.keptAhead = SettingsKeptAhead{};
    } else if (save.changed()) {
        // The record the run's own saves write takes up the other writer's
        // changes too, but not what was only written ahead.
        game.settingsRecord = mergedRecord(save.theirs(), game.settingsFileSeen.record, game.settingsRecord);
    }
    remember(game, encodeSettingsFile(save.written(), save.table()), save.written(), save.table());
    return outcome;
}

}  // namespace

HighScoreTable defaultHighScores() {
    struct Entry {
        const char* name;
        double score;
        double lines;
    };
    static constexpr Entry kDefaults[5] = {
        {"Glomba The King!", 20000, 140}, {"Bimblet the groovy", 16000, 120}, {"Pottler the cool", 12000, 100},
        {"Zintar the average", 8000, 70}, {"Mudger the NOT cool", 4000, 30},
    };
    HighScoreTable table;
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
        HighScoreRecord& e = table.entries[i];
        e.name = kDefaults[i].name;
        e.name.resize(kHighScoreNameLength, ' ');
        e.score = kDefaults[i].score;
        e.lines = kDefaults[i].lines;
        e.spriteSet = "Default";
        e.spriteSet.resize(kHighScoreSetLength, ' ');
    }
    return table;
}

void rangeCheck(SettingsRecord& record) {
    if (record.sounds < 0 || record.sounds > 1) {
        record.sounds = 1;
    }
    if (record.viewFlags < 0 || record.viewFlags > 3) {
        record.viewFlags = 0;
    }
    if (record.saveFlag < 0 || record.saveFlag > 1) {
        record.saveFlag = 0;
    }
}

Settings settingsFromRecord(const SettingsRecord& record) {
    Settings s;
    s.soundsOn = record.sounds;
    s.hideNext = record.viewFlags & 1;
    s.fast = (record.viewFlags & 2) != 0 ? 1 : 0;
    s.saveSettings = record.saveFlag;
    return s;
}

SettingsRecord recordFromSettings(const Settings& settings) {
    SettingsRecord r;
    r.saveFlag = clampedWhole<std::int16_t>(settings.saveSettings);
    r.viewFlags = clampedWhole<std::int16_t>(settings.fast == 0 ? settings.hideNext : settings.hideNext + 2);
    r.sounds = clampedWhole<std::int16_t>(settings.soundsOn);
    return r;
}

void decodeSettingsFile(const Bytes& bytes, SettingsRecord& record, HighScoreTable& table) {
    record.sounds = int16At(bytes, 0);
    record.viewFlags = int16At(bytes, 2);
    record.saveFlag = int16At(bytes, 4);
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
        const std::size_t base = (i + 1) * kSettingsRecordBytes;
        HighScoreRecord& e = table.entries[i];
        e.score = int32At(bytes, base + kScoreOffset);
        e.name = textAt(bytes, base + kNameOffset, kHighScoreNameLength);
        e.lines = int16At(bytes, base + kLinesOffset);
        e.spriteSet = textAt(bytes, base + kSetOffset, kHighScoreSetLength);
    }
}

Bytes encodeSettingsFile(const SettingsRecord& record, const HighScoreTable& table) {
    Bytes bytes(kSettingsFileBytes, 0);
    putInt16(bytes, 0, record.sounds);
    putInt16(bytes, 2, record.viewFlags);
    putInt16(bytes, 4, record.saveFlag);
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
        const std::size_t base = (i + 1) * kSettingsRecordBytes;
        const HighScoreRecord& e = table.entries[i];
        putInt32(bytes, base + kScoreOffset, clampedWhole<std::int32_t>(e.score));
        putText(bytes, base + kNameOffset, e.name, kHighScoreNameLength);
        putInt16(bytes, base + kLinesOffset, clampedWhole<std::int16_t>(e.lines));
        putText(bytes, base + kSetOffset, e.spriteSet, kHighScoreSetLength);
    }
    return bytes;
}

void loadSettingsFile(Game& game) {
    SettingsRecord record{0, 0, 0};
    HighScoreTable table;
    Files& files = game.platform.files();
    FileOutcome why;
    const std::optional<Bytes> bytes = files.read(kSettingsFileName, kSettingsFileBytes, &why);
    if (bytes) {
        decodeSettingsFile(*bytes, record, table);
    } else {
        // The record keeps the zeros it started with.
        table = defaultHighScores();
        if (why.error != ENOENT) {
            // There, but not to be read (a link another user planted, another
            // program holding it, no permission): the player would otherwise
            // take the defaults for a loss of their scores.
            game.platform.tell(std::string(kSettingsFileName) + " in " + files.directoryPath() + " cannot be read (" +
                               why.reason() + "): this run starts from the default settings and high scores");
        }
    }
    rangeCheck(record);
    game.settingsRecord = record;
    game.settings = settingsFromRecord(record);
    game.highScores = table;
    remember(game, bytes.value_or(Bytes{}), record, table);
}

WriteOutcome saveAtExit(Game& game) { return writeSettingsFile(game, recordFromSettings(game.settings)); }

WriteOutcome saveHighScores(Game& game) { return writeSettingsFile(game, game.settingsRecord); }

WriteOutcome keepWhatLeavingLeaves(Game& game) {
    SettingsKeptAhead& ahead = game.keptAhead;
    const bool saving = game.settings.saveSettings == 1;
    if (!game.settingsFileSeen.known || (!saving && !ahead.settingsAhead)) {
        return {};
    }
    const SettingsRecord record = saving ? recordFromSettings(game.settings) : game.settingsRecord;
    Bytes wanted = encodeSettingsFile(record, game.highScores);
    if (wanted == game.settingsFileSeen.head) {
        ahead.settingsAhead = saving && !sameRecord(record, game.settingsRecord);
        return {};
    }
    if (wanted == ahead.lastTried) {
        return {};
    }
    ahead.lastTried = std::move(wanted);
    WriteOutcome outcome = writeSettingsFile(game, record, WriteKind::Ahead);
    if (outcome) {
        ahead.settingsAhead = saving && !sameRecord(record, game.settingsRecord);
    }
    return outcome;
}

}  // namespace gz

// A recorded game: what the program read from the platform while it
// played, poll by poll, and what it needs to start the same way. The
// format is documented in docs/replays.md; this is its one reader and
// writer.
//
// A program's loops count their passes as their clock, so a game answered
// the same way at the same polls plays the same: the same pieces, falls,
// tones and pictures. What the host answers is here (the keys and the
// keyboard port it typed, a closed window, being hidden, every clock
// reading and every chance); what the program itself was (its settings,
// its sprite set, its counters) is in `start`, a record the program writes
// and reads itself, and so is how the game ended (`end`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/replay/byte_io.h"

namespace gz {

// What the host gave at one poll of a game (polls count from 1, the game's
// first). Only polls at which something came are kept.
struct PollAnswer {
    std::uint64_t poll = 0;
    std::vector<std::string> keys;     // key texts typed, in order
    std::optional<std::uint8_t> port;  // the keyboard port's new value
    bool quit = false;                 // the window was closed
    std::optional<bool> hidden;        // the program became hidden or seen
    bool operator==(const PollAnswer&) const = default;
};

// The front's state when the game started, as the host had left it.
struct FrontAtStart {
    std::vector<std::string> keys;  // waiting in the key buffer, oldest first
    std::uint8_t port = 0;
    bool hidden = false;
    bool quitRequested = false;
    bool operator==(const FrontAtStart&) const = default;
};

struct Replay {
    // The version line of the program that recorded it ("gzorb 3.0").
    std::string recordedBy;
    // How the program plays (see docs/replays.md): a replay plays back only
    // on a program of the same play revision.
    std::uint32_t playRevision = 0;
    Bytes start;
    FrontAtStart front;
    std::vector<PollAnswer> answers;
    std::vector<double> clock;   // every time-of-day reading, in order
    std::vector<double> chance;  // every rnd() answer, in order
    // Polls from the game's start to its end.
    std::uint64_t polls = 0;
    // The game did not end by itself: the system ended the program at the
    // poll after the last.
    bool endedBySystem = false;
    // What the game showed and sounded (see witness.h).
    std::uint64_t pictures = 0;
    std::uint64_t tones = 0;
    Bytes end;
    bool operator==(const Replay&) const = default;
};

// Bounds of the format: a file, and the records the program keeps in it.
constexpr std::size_t kLongestReplayBytes = 16u << 20;
constexpr std::size_t kLongestReplayRecord = 64u << 10;
// More polls than days of play: a bound on how long a file can make a
// playback run.
constexpr std::uint64_t kMostReplayPolls = std::uint64_t{1} << 36;
constexpr std::uint16_t kReplayFormat = 1;
// How replay files are named in the data folder.
constexpr const char* kReplayExtension = ".gzr";

Bytes encodeReplay(const Replay& replay);
// The checksum that ends a replay file: the CRC-32 of ZIP and PNG over the
// first `length` bytes.
std::uint32_t replayChecksum(const Bytes& bytes, std::size_t length);
// Throws ReplayError with a message for the player when the bytes are no
// replay, are damaged (the checksum tells), or are of a newer format.
Replay decodeReplay(const Bytes& bytes);
// Reads and decodes the file at `path` (a host path, as typed), at most
// kLongestReplayBytes of it; throws ReplayError naming the file.
Replay readReplayFile(const std::string& path);

}  // namespace gz

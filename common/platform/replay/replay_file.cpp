/*
 * Turns a Replay into bytes and back in one fixed order: magic, format, header and records, the
 * keyboard at the start, the answers, clock and chance, then a checksum over everything before it.
 * Decoding works from the outside in, with magic, size, format and checksum first and the single
 * fields after them. Its readers follow one another through the same bytes, each starting where
 * the last one stopped and carrying its own name for that part. A change to a field's order or
 * width has to be made in both encodeReplay() and decodeReplay().
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "platform/host_file.h"
#include "platform/printable.h"
#include "platform/replay/replay.h"

namespace gz {

namespace {

// The PNG idea: a line end or an end-of-file character changed on the way
// shows as a file that is no replay.
constexpr std::string_view kMagic{"GZORB REPLAY\r\n\x1a\n", 16};
constexpr std::size_t kLongestVersionLine = 64;
// Holds for the keys waiting at the start as well as for those of a single poll.
constexpr std::size_t kMostKeysAtOnce = 15;

// One byte tells what came at a poll. Being hidden takes two bits because it has three cases:
// neither bit means no change, and both together are refused. A typed key and becoming seen give 1
// + 16 = 17.
enum AnswerBits : std::uint8_t {
    HasKeys = 1,
    HasPort = 2,
    HasQuit = 4,
    BecameHidden = 8,
    BecameSeen = 16,
};
enum FrontBits : std::uint8_t { FrontHidden = 1, FrontQuit = 2 };

}  // namespace

// The table holds the outcome of eight single-bit steps for each byte value, so the main loop
// needs one lookup a byte; it is built on the first call and kept. `length` must not exceed
// bytes.size(). With a length of 0 the two inversions cancel and the result is 0.
std::uint32_t replayChecksum(const Bytes& bytes, std::size_t length) {
    static const std::array<std::uint32_t, 256> kTable = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            table[n] = c;
        }
        return table;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        c = kTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

namespace {

void writeKeys(ByteWriter& out, const std::vector<std::string>& keys) {
    out.count(keys.size());
    for (const std::string& key : keys) {
        out.text(key);
    }
}

// A key text as the buffer holds one: a character, or 0 and a scan
// character.
std::vector<std::string> readKeys(ByteReader& in, const char* field, std::size_t least) {
    const std::uint64_t n = in.items(field, kMostKeysAtOnce, 2);
    // `least` is 0 for the keyboard at the start, where an empty buffer is normal, and 1 for a
    // poll whose bits promise keys.
    if (n < least) {
        in.damaged(field, "names no key");
    }
    std::vector<std::string> keys;
    for (std::uint64_t i = 0; i < n; ++i) {
        std::string key = in.text("a key", 2);
        // Two characters pass only when the first is 0: 0 and 'H' make a key, 'ab' does not.
        if (key.empty() || (key.size() == 2 && key[0] != '\0')) {
            in.damaged("a key", "is no key the keyboard types");
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

std::vector<double> readNumbers(ByteReader& in, const char* field, std::uint64_t most, double least, double greatest) {
    const std::uint64_t n = in.items(field, most, 8);
    std::vector<double> values;
    // The count is held against `most` here, before any memory is reserved for it.
    values.reserve(static_cast<std::size_t>(n));
    for (std::uint64_t i = 0; i < n; ++i) {
        values.push_back(in.number(field, least, greatest));
    }
    return values;
}

}  // namespace

// Expects the answers in rising order of poll, counted from 1, each with something in it, as
// GameRecorder leaves them: decodeReplay() refuses a distance of 0 and an answer that brings
// nothing.
Bytes encodeReplay(const Replay& replay) {
    ByteWriter out;
    for (char c : kMagic) {
        out.u8(static_cast<std::uint8_t>(c));
    }
    out.u16(kReplayFormat);
    out.text(replay.recordedBy);
    out.count(replay.playRevision);
    out.count(replay.polls);
    out.u8(replay.endedBySystem ? 1 : 0);
    out.u64(replay.pictures);
    out.u64(replay.tones);
    out.block(replay.start);
    out.block(replay.end);

    writeKeys(out, replay.front.keys);
    out.u8(replay.front.port);
    out.u8(static_cast<std::uint8_t>((replay.front.hidden ? FrontHidden : 0) |
                                     (replay.front.quitRequested ? FrontQuit : 0)));

    out.count(replay.answers.size());
    std::uint64_t last = 0;
    for (const PollAnswer& answer : replay.answers) {
        // Distances are written, not poll numbers: answers at polls 3, 10 and 11 become 3, 7 and
        // 1.
        out.count(answer.poll - last);
        last = answer.poll;
        std::uint8_t what = 0;
        what |= answer.keys.empty() ? 0 : HasKeys;
        what |= answer.port ? HasPort : 0;
        what |= answer.quit ? HasQuit : 0;
        what |= answer.hidden ? (*answer.hidden ? BecameHidden : BecameSeen) : 0;
        // Quit and hidden are told by this byte alone; only keys and port have bytes of their own
        // after it, in that order.
        out.u8(what);
        if (!answer.keys.empty()) {
            writeKeys(out, answer.keys);
        }
        if (answer.port) {
            out.u8(*answer.port);
        }
    }

    out.count(replay.clock.size());
    for (double value : replay.clock) {
        out.number(value);
    }
    out.count(replay.chance.size());
    for (double value : replay.chance) {
        out.number(value);
    }
    // The checksum is worked out before u32() appends it, so it covers everything written so far
    // and not itself.
    out.u32(replayChecksum(out.bytes(), out.bytes().size()));
    return std::move(out.bytes());
}

Replay decodeReplay(const Bytes& bytes) {
    if (bytes.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        throw ReplayError("not a gzorb replay (it does not start as one)");
    }
    if (bytes.size() > kLongestReplayBytes) {
        throw ReplayError("the replay is " + std::to_string(bytes.size()) + " bytes long; one has at most " +
                          std::to_string(kLongestReplayBytes));
    }
    // The format is judged before the checksum, so a file from a newer program is reported as
    // newer even if its later bytes are laid out differently.
    ByteReader head(bytes, kMagic.size(), bytes.size(), "its header");
    const std::uint16_t format = head.u16("the format");
    if (format > kReplayFormat) {
        throw ReplayError("the replay is of format " + std::to_string(format) +
                          ", made by a newer gzorb; this one reads format " + std::to_string(kReplayFormat));
    }
    // Format and checksum must both fit behind the magic, 16 + 2 + 4 = 22 bytes at least; in a
    // shorter file `body` would fall before the end of the format.
    if (format == 0 || bytes.size() < kMagic.size() + 2 + 4) {
        head.damaged("the format", "is not one there has been");
    }
    const std::size_t body = bytes.size() - 4;
    ByteReader sum(bytes, body, bytes.size(), "its checksum");
    if (sum.u32("the checksum") != replayChecksum(bytes, body)) {
        throw ReplayError("the replay is damaged: its checksum does not match its contents");
    }

    // A matching checksum shows that the bytes are as they were written, not that their values
    // make sense, so the fields are still checked one by one. `body` is given as the end to keep
    // the checksum from being read as a field.
    ByteReader in(bytes, kMagic.size() + 2, body, "its header");
    Replay replay;
    replay.recordedBy = in.text("the version line", kLongestVersionLine);
    replay.playRevision = static_cast<std::uint32_t>(in.count("the play revision", 0xFFFFFFFFu));
    replay.polls = in.count("the number of polls", kMostReplayPolls);
    const std::uint8_t ending = in.u8("the ending");
    if (ending > 1) {
        in.damaged("the ending", "is not one there is");
    }
    replay.endedBySystem = ending == 1;
    replay.pictures = in.u64("the pictures' digest");
    replay.tones = in.u64("the tones' digest");
    replay.start = in.block("the start record", kLongestReplayRecord);
    replay.end = in.block("the end record", kLongestReplayRecord);

    ByteReader front(bytes, in.at(), body, "the keyboard at the start");
    replay.front.keys = readKeys(front, "the waiting keys", 0);
    replay.front.port = front.u8("the port");
    const std::uint8_t flags = front.u8("the flags");
    if ((flags & ~(FrontHidden | FrontQuit)) != 0) {
        front.damaged("the flags", "hold bits that mean nothing");
    }
    replay.front.hidden = (flags & FrontHidden) != 0;
    replay.front.quitRequested = (flags & FrontQuit) != 0;

    ByteReader answers(bytes, front.at(), body, "the answers");
    // A poll has at most one answer, so the number of polls bounds the number of answers.
    const std::uint64_t n = answers.items("the number of answers", replay.polls, 2);
    replay.answers.reserve(static_cast<std::size_t>(n));
    std::uint64_t poll = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        // The bound is what is left of the game: with 100 polls and the last answer at 97, the
        // distance may be 1 to 3. Poll numbers therefore rise strictly and stay within the game,
        // and this subtraction does not wrap.
        const std::uint64_t gap = answers.count("a poll's distance", replay.polls - poll);
        if (gap == 0) {
            answers.damaged("a poll's distance", "is 0");
        }
        PollAnswer answer;
        answer.poll = poll += gap;
        const std::uint8_t what = answers.u8("what came");
        // Refuses 0, since a poll at which nothing came is not kept, anything from 32 up, which
        // holds an unknown bit, and 8 and 16 set together.
        if (what == 0 || (what & ~(HasKeys | HasPort | HasQuit | BecameHidden | BecameSeen)) != 0 ||
            (what & (BecameHidden | BecameSeen)) == (BecameHidden | BecameSeen)) {
            answers.damaged("what came", "is nothing that comes");
        }
        if ((what & HasKeys) != 0) {
            answer.keys = readKeys(answers, "the keys", 1);
        }
        if ((what & HasPort) != 0) {
            answer.port = answers.u8("the port");
        }
        answer.quit = (what & HasQuit) != 0;
        // With neither bit set `hidden` stays empty, which is different from false: false means
        // the program became seen at this poll.
        if ((what & (BecameHidden | BecameSeen)) != 0) {
            answer.hidden = (what & BecameHidden) != 0;
        }
        replay.answers.push_back(std::move(answer));
    }

    ByteReader streams(bytes, answers.at(), body, "the clock and chance");
    // Clock readings are bounded by the number of polls, chances only by the format's overall
    // limit. The greatest chance is the largest double below 1, so 1 itself is refused.
    replay.clock = readNumbers(streams, "the clock readings", replay.polls, 0, 86400);
    replay.chance = readNumbers(streams, "the chances", kMostReplayPolls, 0, 0x1.fffffffffffffp-1);
    streams.finish();
    return replay;
}

Replay readReplayFile(const std::string& path) {
    const HostFileRead read = readHostFile(path, kLongestReplayBytes, "replay");
    if (!read.refusal.empty()) {
        throw ReplayError(read.refusal);
    }
    try {
        return decodeReplay(Bytes(read.bytes.begin(), read.bytes.end()));
    } catch (const ReplayError& e) {
        // decodeReplay() knows only bytes, so the path is put before its message here; a refusal
        // from readHostFile() is passed on as it stands. Both reach the caller as ReplayError.
        throw ReplayError(printableForMessage(path, 200) + ": " + e.what());
    }
}

}  // namespace gz

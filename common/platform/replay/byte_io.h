// Little-endian bytes in and out, for the replay file and the records the
// programs put in it. A reader never reads past its end: every count and
// length is checked against what is left before anything is taken or
// allocated, and a value out of its bounds is refused with what was being
// read, as a damaged file.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace gz {

// A replay that cannot be played: damaged, made by a program that plays
// another way, or of a newer format. The text is for the player, whole.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteWriter {
public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value) { fixed(value, 2); }
    void u32(std::uint32_t value) { fixed(value, 4); }
    void u64(std::uint64_t value) { fixed(value, 8); }
    // Seven bits a byte, low first; the top bit says another follows.
    void count(std::uint64_t value) {
        while (value >= 0x80) {
            bytes_.push_back(static_cast<std::uint8_t>(value | 0x80));
            value >>= 7;
        }
        bytes_.push_back(static_cast<std::uint8_t>(value));
    }
    // The number's own eight bytes, so every value comes back exactly.
    void number(double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        fixed(bits, 8);
    }
    void text(std::string_view value) {
        count(value.size());
        bytes_.insert(bytes_.end(), value.begin(), value.end());
    }
    void block(const Bytes& value) {
        count(value.size());
        bytes_.insert(bytes_.end(), value.begin(), value.end());
    }
    Bytes& bytes() { return bytes_; }

private:
    void fixed(std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
    Bytes bytes_;
};

class ByteReader {
public:
    // Reads bytes [begin, end) of `bytes`; `what` names them in refusals.
    ByteReader(const Bytes& bytes, std::size_t begin, std::size_t end, std::string what)
        : bytes_(bytes), at_(begin), end_(end), what_(std::move(what)) {}

    std::uint8_t u8(const char* field);
    std::uint16_t u16(const char* field) { return static_cast<std::uint16_t>(fixed(2, field)); }
    std::uint32_t u32(const char* field) { return static_cast<std::uint32_t>(fixed(4, field)); }
    std::uint64_t u64(const char* field) { return fixed(8, field); }
    // A count of at most `most`, written in the fewest bytes.
    std::uint64_t count(const char* field, std::uint64_t most);
    // A count of items that take at least `leastBytes` each: never more than
    // the bytes left could hold.
    std::uint64_t items(const char* field, std::uint64_t most, std::size_t leastBytes);
    double number(const char* field);
    // A number between `least` and `most` (so never NaN).
    double number(const char* field, double least, double most);
    std::string text(const char* field, std::size_t most);
    Bytes block(const char* field, std::size_t most);
    std::size_t left() const { return end_ - at_; }
    std::size_t at() const { return at_; }
    // Everything was read: bytes left over mean the file is not what it says.
    void finish();
    [[noreturn]] void damaged(const std::string& field, const std::string& why) const;

private:
    void need(std::size_t n, const char* field) const;
    std::uint64_t fixed(int size, const char* field);

    const Bytes& bytes_;
    std::size_t at_;
    std::size_t end_;
    std::string what_;
};

}  // namespace gz

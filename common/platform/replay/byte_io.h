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

    std::uint8_t u8(const char* field) {
        need(1, field);
        return bytes_[at_++];
    }
    std::uint16_t u16(const char* field) { return static_cast<std::uint16_t>(fixed(2, field)); }
    std::uint32_t u32(const char* field) { return static_cast<std::uint32_t>(fixed(4, field)); }
    std::uint64_t u64(const char* field) { return fixed(8, field); }
    // A count of at most `most`, written in the fewest bytes.
    std::uint64_t count(const char* field, std::uint64_t most) {
        std::uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = u8(field);
            if (shift == 63 && byte > 1) {
                damaged(field, "is too large");
            }
            value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) {
                if (byte == 0 && shift > 0) {
                    damaged(field, "is written in more bytes than it needs");
                }
                break;
            }
        }
        if (value > most) {
            damaged(field, "is " + std::to_string(value) + ", more than " + std::to_string(most));
        }
        return value;
    }
    // A count of items that take at least `leastBytes` each: never more than
    // the bytes left could hold.
    std::uint64_t items(const char* field, std::uint64_t most, std::size_t leastBytes) {
        const std::uint64_t n = count(field, most);
        if (n > left() / leastBytes) {
            damaged(field, "names more than the file holds");
        }
        return n;
    }
    double number(const char* field) {
        const std::uint64_t bits = fixed(8, field);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A number between `least` and `most` (so never NaN).
    double number(const char* field, double least, double most) {
        const double value = number(field);
        if (!(value >= least && value <= most)) {
            damaged(field, "is out of range");
        }
        return value;
    }
    std::string text(const char* field, std::size_t most) {
        const std::size_t n = static_cast<std::size_t>(count(field, most));
        need(n, field);
        std::string value(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                          bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return value;
    }
    Bytes block(const char* field, std::size_t most) {
        const std::size_t n = static_cast<std::size_t>(count(field, most));
        need(n, field);
        Bytes value(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                    bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return value;
    }
    std::size_t left() const { return end_ - at_; }
    std::size_t at() const { return at_; }
    // Everything was read: bytes left over mean the file is not what it says.
    void finish() {
        if (at_ != end_) {
            damaged("its end", "has bytes after it");
        }
    }
    [[noreturn]] void damaged(const std::string& field, const std::string& why) const {
        throw ReplayError("the replay is damaged: " + what_ + ": " + field + " " + why);
    }

private:
    void need(std::size_t n, const char* field) const {
        if (n > left()) {
            damaged(field, "is cut off");
        }
    }
    std::uint64_t fixed(int size, const char* field) {
        need(static_cast<std::size_t>(size), field);
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) {
            value |= static_cast<std::uint64_t>(bytes_[at_++]) << (8 * i);
        }
        return value;
    }

    const Bytes& bytes_;
    std::size_t at_;
    std::size_t end_;
    std::string what_;
};

}  // namespace gz

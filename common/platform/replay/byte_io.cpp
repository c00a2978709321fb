/*
 * Decodes the fields of one byte range in the order they are asked for, moving one shared position
 * past each. The two basic readers, u8 and fixed, call need before they touch a byte; count is
 * built on u8, number on fixed, and text and block on count. A failed check ends in damaged, which
 * throws, so the caller never gets the refused value.
 */
#include "platform/replay/byte_io.h"

namespace gz {

std::uint8_t ByteReader::u8(const char* field) {
    need(1, field);
    return bytes_[at_++];
}

std::uint64_t ByteReader::count(const char* field, std::uint64_t most) {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = u8(field);
        // Nine bytes carry 63 bits, so a tenth has room for one more. Above 1 it would overflow,
        // or ask for an eleventh byte and a shift of 70.
        if (shift == 63 && byte > 1) {
            damaged(field, "is too large");
        }
        value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) {
            // A last byte of zero adds nothing: 0x85 0x00 is 5, which 0x05 says alone. Zero itself
            // is the single byte 0x00.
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

std::uint64_t ByteReader::items(const char* field, std::uint64_t most, std::size_t leastBytes) {
    const std::uint64_t n = count(field, most);
    // Dividing avoids the overflow that n * leastBytes could bring; leastBytes must not be zero.
    if (n > left() / leastBytes) {
        damaged(field, "names more than the file holds");
    }
    return n;
}

double ByteReader::number(const char* field) {
    const std::uint64_t bits = fixed(8, field);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double ByteReader::number(const char* field, double least, double most) {
    const double value = number(field);
    // NaN fails both comparisons, so the negated test refuses it too.
    if (!(value >= least && value <= most)) {
        damaged(field, "is out of range");
    }
    return value;
}

std::string ByteReader::text(const char* field, std::size_t most) {
    const auto n = static_cast<std::size_t>(count(field, most));
    need(n, field);
    std::string value(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                      bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
    at_ += n;
    return value;
}

Bytes ByteReader::block(const char* field, std::size_t most) {
    const auto n = static_cast<std::size_t>(count(field, most));
    need(n, field);
    Bytes value(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
    at_ += n;
    return value;
}

void ByteReader::finish() {
    if (at_ != end_) {
        damaged("its end", "has bytes after it");
    }
}

void ByteReader::damaged(const std::string& field, const std::string& why) const {
    throw ReplayError("the replay is damaged: " + what_ + ": " + field + " " + why);
}

void ByteReader::need(std::size_t n, const char* field) const {
    if (n > left()) {
        damaged(field, "is cut off");
    }
}

std::uint64_t ByteReader::fixed(int size, const char* field) {
    need(static_cast<std::size_t>(size), field);
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        value |= static_cast<std::uint64_t>(bytes_[at_++]) << (8 * i);
    }
    return value;
}

}  // namespace gz

// Typed text arrives from the hosts as UTF-8; the programs read code page
// 437 bytes. Header-only, shared by every host's key translation.
#pragma once

#include <cstddef>
#include <string_view>

namespace gz {

// Decodes the character that starts at text[at] into `cp`; returns its
// length in bytes, 0 for a malformed byte.
inline std::size_t decodeUtf8At(std::string_view text, std::size_t at, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    return length;
}

// Calls emit(codePoint) for each character of `text`; a malformed byte is
// skipped on its own and decoding goes on after it.
template <typename Emit>
void forEachCodePoint(std::string_view text, Emit emit) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t cp = 0;
        const std::size_t length = decodeUtf8At(text, at, cp);
        if (length == 0) {
            ++at;
            continue;
        }
        emit(cp);
        at += length;
    }
}

// The one character `text` holds, or -1 when it holds none, several, or a
// malformed byte (a browser's names of keys, "Shift", hold several).
inline long singleCodePoint(std::string_view text) {
    char32_t cp = 0;
    if (text.empty() || decodeUtf8At(text, 0, cp) != text.size()) {
        return -1;
    }
    return static_cast<long>(cp);
}

}  // namespace gz

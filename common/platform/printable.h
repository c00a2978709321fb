// Outside text (a file name, a script line, a command-line word) in a
// message, so that it can neither break the message's line nor fill a
// terminal.
#pragma once

#include <cstddef>
#include <string>

namespace gz {

// `text` for a message: bytes below 32 and 127 as \xNN, and when it is
// longer than `limit` bytes, its start followed by "...".
std::string printableForMessage(const std::string& text, std::size_t limit = 60);
// The limit for a path the player gave, which is often longer than a word.
constexpr std::size_t kLongestShownPath = 200;

}  // namespace gz

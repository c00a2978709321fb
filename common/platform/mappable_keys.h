// The PC keys each program reads as commands, in the order a key setup asks
// for them (the window's `--keys-setup`, the page's Key map dialog), each
// with what it does there. Keys read only while a name is typed (Backspace,
// the letters of a name) are not among them: typing sets the map aside.
#pragma once

#include <span>
#include <string_view>

namespace gz {

struct MappableKey {
    std::string_view key;   // PcKey::name
    std::string_view what;  // what it does, in capitals, at most 22 characters
};

// Empty for a program of no such name.
std::span<const MappableKey> mappableKeys(std::string_view program);

}  // namespace gz

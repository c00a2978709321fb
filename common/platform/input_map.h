// The key map in force on one host, as its keyboard and controller
// translators consult it before their own lookups: what a press of each
// host key types, what its release shows, and what each controller input
// stands for. It also keeps the name of the input pressed last, which the
// key setup screen learns the player's keys from.
//
// While the program reads typed text (a high-score name, a file name) the
// keyboard types as its layout says and the map is set aside, so a name can
// hold every letter and Enter, Backspace and Escape are the keyboard's own;
// controllers keep their map, as they have no layout.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "platform/key_map.h"

namespace gz {

class InputMap {
public:
    // From now on; null for none.
    void use(std::shared_ptr<const KeyMap> map) { map_ = std::move(map); }
    void setTyping(bool typing) { typing_ = typing; }

    // The PC key a press (or host repeat) of `key` types in place of its
    // own, the map and typing considered; null where it types as itself.
    // Its release shows what the press did, whatever changed between.
    const PcKey* press(const HostKey& key);
    // The make code the release of `key` shows.
    std::uint8_t release(const HostKey& key);
    // The PC key a controller input stands for (see KeyMap::keyOf); null
    // for none.
    const PcKey* keyOf(PadInput input) const;

    // The inputs pressed (not a host's repeats of them), by the names a key
    // map gives them, oldest first, until taken; as many as the key buffer
    // holds, the oldest dropped for a new one.
    void pressed(std::string name);
    std::string takePressed();

private:
    std::shared_ptr<const KeyMap> map_;
    bool typing_ = false;
    // By USB usage: the make code the last press showed, where the map
    // chose it (0: the key's own).
    std::array<std::uint8_t, 256> pressedAs_{};
    std::deque<std::string> pressed_;
};

}  // namespace gz

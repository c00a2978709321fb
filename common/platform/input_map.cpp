/*
 * Translates presses through the map and remembers, by USB usage, the make code a press gave, so
 * that the release shows the same code even if the map or the typing mode changed while the key
 * was down.
 */
#include "platform/input_map.h"

#include "platform/pc_keyboard.h"

namespace gz {

namespace {

constexpr std::size_t kPressedKept = PcKeyboard::kBufferSize;

}  // namespace

const PcKey* InputMap::press(const HostKey& key) {
    const PcKey* mapped = map_ && !typing_ ? map_->keyOf(key) : nullptr;
    // An unmapped press stores 0, which also clears what an earlier mapped press left.
    if (key.usage < pressedAs_.size()) {
        pressedAs_[key.usage] = mapped != nullptr ? mapped->make : 0;
    }
    return mapped;
}

std::uint8_t InputMap::release(const HostKey& key) {
    if (key.usage >= pressedAs_.size() || pressedAs_[key.usage] == 0) {
        return key.make;
    }
    return std::exchange(pressedAs_[key.usage], std::uint8_t{0});
}

void InputMap::pressed(std::string name) {
    if (pressed_.size() == kPressedKept) {
        pressed_.pop_front();
    }
    pressed_.push_back(std::move(name));
}

std::string InputMap::takePressed() {
    if (pressed_.empty()) {
        return {};
    }
    std::string name = std::move(pressed_.front());
    pressed_.pop_front();
    return name;
}

const PcKey* InputMap::keyOf(PadInput input) const {
    // Without a map, an empty one still gives the standard controls their default keys.
    static const KeyMap none;
    return (map_ ? *map_ : none).keyOf(input);
}

}  // namespace gz

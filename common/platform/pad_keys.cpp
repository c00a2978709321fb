#include "platform/pad_keys.h"

namespace gz {

namespace {

constexpr PadBinding kBindings[] = {
    {"A", 0, 0, "Enter", false},
    {"B", 1, 1, "Escape", false},
    {"X", 2, 2, "Space", false},
    {"Y", 3, 3, "Y", false},
    {"Back", 4, 8, "N", false},
    {"Start", 6, 9, "P", false},
    {"LeftShoulder", 9, 4, "Comma", false},
    {"RightShoulder", 10, 5, "Period", false},
    {"DpadUp", 11, 12, "Up", true},
    {"DpadDown", 12, 13, "Down", true},
    {"DpadLeft", 13, 14, "Left", true},
    {"DpadRight", 14, 15, "Right", true},
};

}  // namespace

std::span<const PadBinding> padBindings() { return kBindings; }

const PadBinding* padBindingOfSdlButton(int sdlButton) {
    for (const PadBinding& binding : kBindings) {
        if (binding.sdlButton == sdlButton) {
            return &binding;
        }
    }
    return nullptr;
}

}  // namespace gz

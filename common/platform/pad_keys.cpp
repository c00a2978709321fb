/*
 * Keeps one table of standard controller inputs and answers every lookup from it: by SDL button,
 * by SDL axis and direction, and by the name a key map uses. A standard input is identified by its
 * row number in that table, so names and SDL numbers meet in the same PadInput value. Inputs
 * outside the standard layout have no rows; their names are built from, and parsed into, a kind
 * and a number. The shorter list of buttons that have a key of their own is derived from the table
 * at compile time.
 */
#include "platform/pad_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace gz {

namespace {

using namespace std::string_view_literals;

// SDL numbers buttons and axes as its enums do; the browser's standard
// mapping has the triggers as buttons 6 and 7.
constexpr PadControl kControls[] = {
    {"A", 0, -1, 0, -1, 0, "Enter"},
    {"B", 1, -1, 1, -1, 0, "Escape"},
    {"X", 2, -1, 2, -1, 0, "Space"},
    {"Y", 3, -1, 3, -1, 0, "Y"},
    {"Back", 4, -1, 8, -1, 0, "N"},
    {"Guide", 5, -1, 16, -1, 0, ""},
    {"Start", 6, -1, 9, -1, 0, "P"},
    {"LeftStick", 7, -1, 10, -1, 0, ""},
    {"RightStick", 8, -1, 11, -1, 0, ""},
    {"LeftShoulder", 9, -1, 4, -1, 0, "Comma"},
    {"RightShoulder", 10, -1, 5, -1, 0, "Period"},
    {"DpadUp", 11, -1, 12, -1, 0, "Up"},
    {"DpadDown", 12, -1, 13, -1, 0, "Down"},
    {"DpadLeft", 13, -1, 14, -1, 0, "Left"},
    {"DpadRight", 14, -1, 15, -1, 0, "Right"},
    {"LeftTrigger", -1, 4, 6, -1, 1, ""},
    {"RightTrigger", -1, 5, 7, -1, 1, ""},
    {"LeftStickLeft", -1, 0, -1, 0, -1, "Left"},
    {"LeftStickRight", -1, 0, -1, 0, 1, "Right"},
    {"LeftStickUp", -1, 1, -1, 1, -1, "Up"},
    {"LeftStickDown", -1, 1, -1, 1, 1, "Down"},
    {"RightStickLeft", -1, 2, -1, 2, -1, ""},
    {"RightStickRight", -1, 2, -1, 2, 1, ""},
    {"RightStickUp", -1, 3, -1, 3, -1, ""},
    {"RightStickDown", -1, 3, -1, 3, 1, ""},
};

constexpr bool isArrow(std::string_view key) { return key == "Up" || key == "Down" || key == "Left" || key == "Right"; }

// Stick directions have a key but no SDL button, and Guide has a button but no key, so both stay
// out of the bindings.
constexpr bool bindsByItself(const PadControl& control) { return control.sdlButton >= 0 && !control.key.empty(); }

constexpr std::size_t kBound =
    static_cast<std::size_t>(std::count_if(std::begin(kControls), std::end(kControls), bindsByItself));

// Counting and filling use the same test, so the array is filled exactly, with no blank entry at
// the end. Changing a row of the table updates both.
constexpr std::array<PadBinding, kBound> kBindings = [] {
    std::array<PadBinding, kBound> bindings{};
    std::size_t at = 0;
    for (const PadControl& control : kControls) {
        if (bindsByItself(control)) {
            bindings[at++] = {control.name, control.sdlButton, control.browserButton, control.key,
                              isArrow(control.key)};
        }
    }
    return bindings;
}();

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter too: std::tolower is undefined for a negative char other than EOF.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Takes `prefix` off the front of `name` (any letter case); false when it
// is not there.
bool takePrefix(std::string_view& name, std::string_view prefix) {
    // On failure the name is left untouched, so a caller can try one prefix after another on the
    // same view.
    if (name.size() < prefix.size() || !sameName(name.substr(0, prefix.size()), prefix)) {
        return false;
    }
    name.remove_prefix(prefix.size());
    return true;
}

// A number in plain decimal at the front of `text`, below `limit`, taken
// off it.
std::optional<int> takeNumber(std::string_view& text, int limit) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    const std::size_t length = static_cast<std::size_t>(end - text.data());
    // With a limit of 64, "63" passes and "64" does not. A leading zero is refused, so "07" fails
    // while "0" alone passes. Text that does not start with a number, or one too big for an int,
    // sets the error.
    if (error != std::errc() || value < 0 || value >= limit || (length > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    text.remove_prefix(length);
    return value;
}

// The order must match HatUp to HatRight in PadInput::Kind, because names and kinds are converted
// into each other by offset.
constexpr std::string_view kHatDirections[] = {"Up", "Down", "Left", "Right"};

}  // namespace

std::span<const PadControl> padControls() { return kControls; }
std::span<const PadBinding> padBindings() { return kBindings; }

// A button of -1 finds nothing, since each binding has a button of 0 or more.
const PadBinding* padBindingOfSdlButton(int sdlButton) {
    for (const PadBinding& binding : kBindings) {
        if (binding.sdlButton == sdlButton) {
            return &binding;
        }
    }
    return nullptr;
}

std::string padInputName(PadInput input) {
    const std::string number = std::to_string(input.index);
    switch (input.kind) {
        case PadInput::Kind::Standard:
            // An index past the table gives an empty name rather than a read outside it.
            return input.index < std::size(kControls) ? "Pad" + std::string(kControls[input.index].name) : "";
        case PadInput::Kind::Button: return "JoyButton" + number;
        case PadInput::Kind::AxisMinus: return "JoyAxis" + number + "-";
        case PadInput::Kind::AxisPlus: return "JoyAxis" + number + "+";
        case PadInput::Kind::HatUp:
        case PadInput::Kind::HatDown:
        case PadInput::Kind::HatLeft:
        case PadInput::Kind::HatRight:
            // HatLeft lies two places after HatUp, so hat 0 gives "JoyHat0Left".
            return "JoyHat" + number +
                   std::string(kHatDirections[static_cast<int>(input.kind) - static_cast<int>(PadInput::Kind::HatUp)]);
    }
    return "";
}

// Eats the name from the front, one part at a time, working on its own copy of the view.
// "joyaxis1-" loses "Joy", then "Axis", then the number 1, and the "-" left over makes it
// AxisMinus with index 1.
std::optional<PadInput> padInputByName(std::string_view name) {
    if (takePrefix(name, "Pad")) {
        for (std::size_t i = 0; i < std::size(kControls); ++i) {
            if (sameName(name, kControls[i].name)) {
                return PadInput{PadInput::Kind::Standard, static_cast<std::uint8_t>(i)};
            }
        }
        return std::nullopt;
    }
    if (!takePrefix(name, "Joy")) {
        return std::nullopt;
    }
    if (takePrefix(name, "Button")) {
        const std::optional<int> n = takeNumber(name, kJoystickButtons);
        // The number must end the name, so "JoyButton3x" is refused.
        return n && name.empty() ? std::optional(PadInput{PadInput::Kind::Button, static_cast<std::uint8_t>(*n)})
                                 : std::nullopt;
    }
    if (takePrefix(name, "Axis")) {
        const std::optional<int> n = takeNumber(name, kJoystickAxes);
        if (!n || name.size() != 1 || (name[0] != '-' && name[0] != '+')) {
            return std::nullopt;
        }
        return PadInput{name[0] == '-' ? PadInput::Kind::AxisMinus : PadInput::Kind::AxisPlus,
                        static_cast<std::uint8_t>(*n)};
    }
    if (takePrefix(name, "Hat")) {
        const std::optional<int> n = takeNumber(name, kJoystickHats);
        // Without a valid number the loop does not run at all, and the name falls through to the
        // refusal at the end.
        for (int d = 0; n && d < 4; ++d) {
            if (sameName(name, kHatDirections[d])) {
                return PadInput{static_cast<PadInput::Kind>(static_cast<int>(PadInput::Kind::HatUp) + d),
                                static_cast<std::uint8_t>(*n)};
            }
        }
    }
    return std::nullopt;
}

std::optional<PadInput> padInputOfSdlButton(int sdlButton) {
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        // Trigger and stick rows carry -1 as their button; the second test keeps an argument of -1
        // from matching the first of them.
        if (kControls[i].sdlButton == sdlButton && sdlButton >= 0) {
            return PadInput{PadInput::Kind::Standard, static_cast<std::uint8_t>(i)};
        }
    }
    return std::nullopt;
}

// Both halves of a stick axis share its number, so the sign picks the row: axis 1 with -1 is
// LeftStickUp, with +1 LeftStickDown. A trigger has only a +1 row, so axis 4 with -1 gives
// nothing.
std::optional<PadInput> padInputOfSdlAxis(int sdlAxis, int sign) {
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        if (kControls[i].sdlAxis == sdlAxis && sdlAxis >= 0 && kControls[i].axisSign == sign) {
            return PadInput{PadInput::Kind::Standard, static_cast<std::uint8_t>(i)};
        }
    }
    return std::nullopt;
}

}  // namespace gz

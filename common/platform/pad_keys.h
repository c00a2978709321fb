// Game controllers as a second keyboard, as data: the inputs of the
// standard layout (buttons, stick directions, triggers) and the PC key each
// stands for unless a key map says otherwise, the inputs of a controller
// without that layout, and how far a stick must travel to hold a
// direction. The window reads SDL's controllers through it, and the page's
// script reads the browser's through the same rows (written out for it at
// build time by tools/keytablegen).
//
// Each input is exactly one key, never several: a screen that waits for
// any key takes one and would pass a second on to the next screen. An
// input that stands for an arrow key is a direction (the d-pad and the
// left stick by default, either counts): held as a held key and repeated
// by the typematic; other inputs do not repeat.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gz {

// An input of the standard layout.
struct PadControl {
    std::string_view name;  // "A", "DpadUp", "LeftStickLeft"; a key map says "PadA"
    int sdlButton;          // SDL_GameControllerButton, -1 where SDL has an axis
    int sdlAxis;            // SDL_GameControllerAxis, -1 for a button
    int browserButton;      // its index in the browser's standard mapping, -1 for an axis
    int browserAxis;        // -1 for a button
    int axisSign;           // an axis's half that presses it: -1 or +1
    std::string_view key;   // the PC key (PcKey::name) it stands for by itself, "" for none
};
std::span<const PadControl> padControls();

struct PadBinding {
    std::string_view button;  // the standard layout's name for it
    int sdlButton;            // SDL_GameControllerButton
    int browserButton;        // its index in the browser's standard mapping
    std::string_view key;     // the PC key (PcKey::name) it stands for
    bool direction;           // a d-pad direction: held and repeated
};

// The buttons that stand for a key by themselves. Y and the Back button
// answer the questions; Escape, on B, counts as no wherever a question is
// asked.
std::span<const PadBinding> padBindings();
// The binding of an SDL controller button; null for buttons that stand for
// no key.
const PadBinding* padBindingOfSdlButton(int sdlButton);

// One input of a controller, as a key map names it: a control of the
// standard layout ("PadA"), or a button, an axis's half or a hat's
// direction of a controller without it ("JoyButton3", "JoyAxis1-",
// "JoyHat0Up"), which stand for no key until a map binds them.
struct PadInput {
    enum class Kind : std::uint8_t { Standard, Button, AxisMinus, AxisPlus, HatUp, HatDown, HatLeft, HatRight };
    Kind kind = Kind::Standard;
    std::uint8_t index = 0;  // the row of padControls(), or the button's, axis's or hat's number
    auto operator<=>(const PadInput&) const = default;
};
// The most buttons, axes and hats of a controller a map can name.
constexpr int kJoystickButtons = 64;
constexpr int kJoystickAxes = 16;
constexpr int kJoystickHats = 4;

std::string padInputName(PadInput input);
// Without regard to letter case; nothing for no such input.
std::optional<PadInput> padInputByName(std::string_view name);
// The standard input for an SDL controller button or an axis's half
// (sign -1 or +1); nothing where the layout has none.
std::optional<PadInput> padInputOfSdlButton(int sdlButton);
std::optional<PadInput> padInputOfSdlAxis(int sdlAxis, int sign);

// Left stick travel (of 32767) that presses a direction, and below which it
// lets go again: apart, so a stick resting near the line does not chatter.
// Every axis and trigger presses and lets go so.
constexpr int kStickPress = 16000;
constexpr int kStickRelease = 8000;
constexpr int kStickRange = 32767;

}  // namespace gz

// Game controllers as a second keyboard, as data: which PC key each button
// of the standard layout stands for, and how far a stick must travel to
// hold a direction. The window reads SDL's controllers through it, and the
// page's script reads the browser's through the same rows (written out for
// it at build time by tools/keytablegen).
//
// Each button is exactly one key, never several: a screen that waits for
// any key takes one and would pass a second on to the next screen. The
// directions (d-pad and left stick, either counts) are the arrow keys, held
// as held keys and repeated by the typematic; buttons do not repeat.
#pragma once

#include <span>
#include <string_view>

namespace gz {

struct PadBinding {
    std::string_view button;  // the standard layout's name for it
    int sdlButton;            // SDL_GameControllerButton
    int browserButton;        // its index in the browser's standard mapping
    std::string_view key;     // the PC key (PcKey::name) it stands for
    bool direction;           // a d-pad direction: held and repeated
};

// Y and the Back button answer the questions; Escape, on B, counts as no
// wherever a question is asked.
std::span<const PadBinding> padBindings();
// The binding of an SDL controller button; null for buttons that stand for
// no key.
const PadBinding* padBindingOfSdlButton(int sdlButton);

// Left stick travel (of 32767) that presses a direction, and below which it
// lets go again: apart, so a stick resting near the line does not chatter.
constexpr int kStickPress = 16000;
constexpr int kStickRelease = 8000;
constexpr int kStickRange = 32767;

}  // namespace gz

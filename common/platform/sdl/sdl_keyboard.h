// SDL's keyboard events typed on the PC keyboard (pc_keyboard.h), through
// the shared key tables (pc_keys.h). Kept apart from the window so the
// translation can be driven one event at a time.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/input_map.h"
#include "platform/pc_keyboard.h"
#include "platform/pc_keys.h"

namespace gz {

class HostKeyboard {
public:
    static constexpr std::size_t kBufferSize = PcKeyboard::kBufferSize;

    // Types on a PC keyboard of its own.
    HostKeyboard();
    // Types on `keyboard` (the front's), which outlives it.
    explicit HostKeyboard(PcKeyboard& keyboard);
    HostKeyboard(const HostKeyboard&) = delete;
    HostKeyboard& operator=(const HostKeyboard&) = delete;

    // Takes one SDL event of any type:
    // - printable characters arrive as text input (so keyboard layouts
    //   work) and enter the buffer as code page 437 bytes, characters the
    //   code page lacks are dropped;
    // - Enter, Escape, Backspace, Tab and the extended keys (arrows, F1..F10,
    //   Home, End, PgUp, PgDn, Ins, Del, and the keypad's with Num Lock off)
    //   enter it from key presses and their host repeats; no key enters it
    //   from both sources;
    // - every press and repeat sets the port to the key's set-1 make code,
    //   every release to make + 128, losing focus to the release of the
    //   key it last showed pressed;
    // - Alt+Enter, F11 and F12 touch neither and are returned as commands;
    // - a key the key map binds (see inputs()) types the PC key it stands
    //   for, its text and its make code, and the text input the layout
    //   sends with it is dropped.
    // A full buffer drops further keys, as the BIOS did.
    HostCommand handle(const SDL_Event& event);

    // The keyboard typed on, and what another device (a game controller)
    // types on it as if typed here.
    PcKeyboard& keyboard() { return keyboard_; }
    // The key map in force, which the controllers share.
    InputMap& inputs() { return inputs_; }
    void press(const std::string& text, std::uint8_t make) { keyboard_.press(text, make); }
    void release(std::uint8_t make) { keyboard_.release(make); }
    void releaseIfShown(std::uint8_t make) { keyboard_.releaseIfShown(make); }

    // The oldest key text, or "" when none waits.
    std::string read() { return keyboard_.read(); }
    std::uint8_t port() const { return keyboard_.port(); }
    std::size_t buffered() const { return keyboard_.buffered(); }

private:
    std::unique_ptr<PcKeyboard> own_;
    PcKeyboard& keyboard_;
    WindowKeys windowKeys_;
    InputMap inputs_;
    // A key the map bound went down: the text input the layout sends with
    // it, which comes before any other key event, is not the program's.
    bool dropText_ = false;
};

// The set-1 make code of a host key, 0 for keys the PC keyboard lacks.
std::uint8_t setOneMakeCode(SDL_Scancode code);

}  // namespace gz

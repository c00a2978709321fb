// The PC keyboard as the programs see it, fed by SDL events: the BIOS key
// buffer of key texts and the keyboard controller's data port. Kept apart
// from the window so the translation can be driven one event at a time.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/key_buffer.h"

namespace gz {

// What a host event asks of the backend itself instead of the program.
enum class HostCommand { None, ToggleFullscreen, Screenshot };

class HostKeyboard {
public:
    static constexpr std::size_t kBufferSize = KeyBuffer::kCapacity;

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
    // - Alt+Enter, F11 and F12 touch neither and are returned as commands.
    // A full buffer drops further keys, as the BIOS did.
    HostCommand handle(const SDL_Event& event);

    // A key of another device (a game controller) as if typed here: on
    // press and repeat, `text` (if any) enters the buffer and the port shows
    // `make`; on release the port shows make + 128.
    void press(std::string text, std::uint8_t make);
    void release(std::uint8_t make);
    // The release of a key that was held when its device went away: the
    // port shows it only if it still showed that key's press.
    void releaseIfShown(std::uint8_t make);

    // The oldest key text, or "" when none waits.
    std::string read() { return buffer_.read(); }
    std::uint8_t port() const { return port_; }
    std::size_t buffered() const { return buffer_.size(); }

private:
    KeyBuffer buffer_;
    std::uint8_t port_ = 0;
    bool enterForWindow_[2] = {false, false};  // Enter, keypad Enter went down as Alt+Enter
};

// The set-1 make code of a host key, 0 for keys the PC keyboard lacks.
std::uint8_t setOneMakeCode(SDL_Scancode code);

}  // namespace gz

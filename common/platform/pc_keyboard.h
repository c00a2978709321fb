// The PC's keyboard as the programs read it: the BIOS key buffer of key
// texts and the keyboard controller's data port, with the typematic that
// repeats a held key. One of them exists per run, in the front (see
// platform.h); every host types on it, after looking its host keys up in
// the shared tables (pc_keys.h), so the SDL window, the browser page, the
// game controllers and the headless scripts cannot type differently.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_buffer.h"

namespace gz {

class PcKeyboard {
public:
    static constexpr std::size_t kBufferSize = KeyBuffer::kCapacity;
    static constexpr std::uint8_t kReleaseBit = 0x80;

    // A press, or one of its repeats: the port shows `make` unless it is 0,
    // and `text` enters the buffer unless it is empty (a full buffer drops
    // it, as the BIOS did).
    void press(std::string_view text, std::uint8_t make) {
        if (make != 0) {
            port_ = make;
        }
        if (!text.empty()) {
            buffer_.push(std::string(text));
        }
    }
    // A release: the port shows make + 128.
    void release(std::uint8_t make) { port_ = static_cast<std::uint8_t>(make | kReleaseBit); }
    // The release of a key whose device went away while it was held: shown
    // only while the port still shows that key's press.
    void releaseIfShown(std::uint8_t make) {
        if (port_ == make) {
            release(make);
        }
    }
    // The host lost the keyboard (the window its focus): the release
    // happens where nobody sees it, so the key the port last showed pressed
    // reads as released and no arrow stays held.
    void loseFocus() {
        if (port_ != 0 && port_ < kReleaseBit) {
            release(port_);
        }
    }

    // The port shows `value`, whatever it was: a replay gives the port as
    // it was recorded.
    void showOnPort(std::uint8_t value) { port_ = value; }

    // The oldest key text, or "" when none waits.
    std::string read() { return buffer_.read(); }
    std::uint8_t port() const { return port_; }
    std::size_t buffered() const { return buffer_.size(); }
    // What waits in the buffer, oldest first, left where it is.
    std::vector<std::string> waiting() const { return buffer_.waiting(); }

private:
    KeyBuffer buffer_;
    std::uint8_t port_ = 0;
};

// The PC's typematic for keys whose device does not repeat them by itself
// (a game controller's directions): the key held last repeats, half a
// second after its press and then 10.9 times a second, until it is let go
// or another held key takes over. A late call repeats once, as a keyboard's
// repeat does not queue up while nobody reads it.
class Typematic {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kDelay = std::chrono::milliseconds(500);
    static constexpr Clock::duration kInterval = std::chrono::microseconds(91743);

    explicit Typematic(PcKeyboard& keyboard) : keyboard_(keyboard) {}

    // Presses the key and makes it the one that repeats.
    void hold(std::string text, std::uint8_t make, Clock::time_point now);
    // Releases the key; it repeats no more.
    void letGo(std::uint8_t make);
    // Stops the repeat of `make` without a release (its device went away).
    void forget(std::uint8_t make) {
        if (repeating_ == make) {
            repeating_ = 0;
        }
    }
    // Stops any repeat (the host lost the keyboard).
    void stop() { repeating_ = 0; }
    // Makes the repeat that has come due by `now`.
    void repeat(Clock::time_point now);
    // When repeat() next has a repeat to make; Clock::time_point::max()
    // while nothing repeats.
    Clock::time_point next() const { return repeating_ == 0 ? Clock::time_point::max() : next_; }

private:
    PcKeyboard& keyboard_;
    std::string text_;
    std::uint8_t repeating_ = 0;  // the make code of the key that repeats, 0 for none
    Clock::time_point next_;
};

}  // namespace gz

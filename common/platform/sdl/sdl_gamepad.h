// SDL's game controllers as a second keyboard: their events typed on the
// same PC keyboard the keyboard uses, through the shared controller table
// (pad_keys.h), so the programs cannot tell the two apart.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/pc_keyboard.h"

namespace gz {

class HostKeyboard;

// The key a controller button stands for, as its text and set-1 make code;
// make 0 for buttons that stand for none.
struct PadKey {
    std::string text;
    std::uint8_t make = 0;
};
PadKey padKeyOf(SDL_GameControllerButton button);

class HostGamepads {
public:
    using Clock = Typematic::Clock;

    // Types on the keyboard `keyboard` types on.
    explicit HostGamepads(HostKeyboard& keyboard);
    ~HostGamepads();
    HostGamepads(const HostGamepads&) = delete;
    HostGamepads& operator=(const HostGamepads&) = delete;

    // Takes one SDL event of any type: controllers plugged in are opened,
    // those pulled out closed (a key they held and the port still shows
    // reads as released), buttons and directions become key presses and
    // releases, and losing focus forgets what was held, as the keyboard
    // does. Other events are ignored.
    void handle(const SDL_Event& event, Clock::time_point now);
    // Repeats the direction pressed last while it stays held.
    void repeat(Clock::time_point now) { typematic_.repeat(now); }
    // When repeat() next has a repeat to make; Clock::time_point::max()
    // while no direction repeats.
    Clock::time_point nextRepeat() const { return typematic_.next(); }
    // Controllers open now.
    std::size_t connected() const;

private:
    enum Direction { Up, Down, Left, Right, kDirections };
    struct Pad {
        SDL_GameController* controller = nullptr;
        bool dpad[kDirections] = {};
        bool stick[kDirections] = {};
        std::map<int, std::uint8_t> buttons;  // held buttons and their make codes
    };

    void open(int deviceIndex);
    void close(SDL_JoystickID id);
    void stickAxis(Pad& pad, Direction negative, Direction positive, int value);
    // Whether any pad's d-pad or stick holds the direction.
    bool heldByAny(int direction) const;
    // Turns a change in what the pads hold into presses and releases.
    void update(Clock::time_point now);

    PcKeyboard& keyboard_;
    Typematic typematic_;
    std::map<SDL_JoystickID, Pad> pads_;
    bool held_[kDirections] = {};
};

}  // namespace gz

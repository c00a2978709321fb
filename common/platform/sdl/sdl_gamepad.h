// Game controllers as a second keyboard: SDL's game controller events
// turned into keys of the PC keyboard, fed through the same key buffer and
// controller port (HostKeyboard) the keyboard uses, so the programs cannot
// tell the two apart.
//
// Each button is exactly one key, never several: a screen that waits for
// any key takes one and would pass a second on to the next screen. The
// directions (d-pad and left stick, either counts) are the arrow keys,
// held as held keys and repeated like the PC's typematic; buttons do not
// repeat.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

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
    using Clock = std::chrono::steady_clock;
    // The PC keyboard's typematic defaults: 500 ms before the first repeat,
    // then 10.9 a second.
    static constexpr Clock::duration kRepeatDelay = std::chrono::milliseconds(500);
    static constexpr Clock::duration kRepeatInterval = std::chrono::microseconds(91743);
    // Left stick travel (of 32767) that presses a direction, and below
    // which it lets go again: apart, so a stick resting near the line does
    // not chatter.
    static constexpr int kStickPress = 16000;
    static constexpr int kStickRelease = 8000;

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
    void repeat(Clock::time_point now);
    // When repeat() next has a repeat to make; Clock::time_point::max()
    // while no direction repeats.
    Clock::time_point nextRepeat() const { return repeating_ < 0 ? Clock::time_point::max() : nextRepeat_; }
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

    HostKeyboard& keyboard_;
    std::map<SDL_JoystickID, Pad> pads_;
    bool held_[kDirections] = {};
    int repeating_ = -1;  // the direction that repeats, -1 for none
    Clock::time_point nextRepeat_;
};

}  // namespace gz

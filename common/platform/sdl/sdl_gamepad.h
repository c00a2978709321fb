// SDL's game controllers as a second keyboard: their events typed on the
// same PC keyboard the keyboard uses, through the shared controller table
// (pad_keys.h) and the key map in force (input_map.h), so the programs
// cannot tell the two apart.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/pad_keys.h"
#include "platform/pc_keyboard.h"

namespace gz {

class HostKeyboard;
class InputMap;

// The key a controller button stands for by itself, as its text and set-1
// make code; make 0 for buttons that stand for none.
struct PadKey {
    std::string text;
    std::uint8_t make = 0;
};
PadKey padKeyOf(SDL_GameControllerButton button);

class HostGamepads {
public:
    using Clock = Typematic::Clock;

    // Types on the keyboard `keyboard` types on, through its key map.
    explicit HostGamepads(HostKeyboard& keyboard);
    ~HostGamepads();
    HostGamepads(const HostGamepads&) = delete;
    HostGamepads& operator=(const HostGamepads&) = delete;

    // Takes one SDL event of any type:
    // - controllers plugged in are opened: those SDL knows a standard
    //   layout for as game controllers, the others through the joystick
    //   API, whose buttons, axes and hats stand for the keys a key map
    //   binds them to and for none without;
    // - those pulled out are closed (a key they held and the port still
    //   shows reads as released);
    // - inputs become key presses and releases: one key an input, those
    //   that stand for arrows held and repeated as directions;
    // - losing focus forgets what was held, as the keyboard does.
    // Other events are ignored.
    void handle(const SDL_Event& event, Clock::time_point now);
    // Repeats the direction pressed last while it stays held.
    void repeat(Clock::time_point now) { typematic_.repeat(now); }
    // When repeat() next has a repeat to make; Clock::time_point::max()
    // while no direction repeats.
    Clock::time_point nextRepeat() const { return typematic_.next(); }
    // Lets go of everything held, as pulling every controller out would,
    // and keeps the controllers: before the key map changes.
    void letGoAll();
    // Controllers open now.
    std::size_t connected() const;

private:
    static constexpr int kArrows = 4;
    struct Pad {
        SDL_GameController* controller = nullptr;
        // A controller without the standard layout, read as a joystick.
        SDL_Joystick* joystick = nullptr;
        // Inputs held, and the make code each one's press showed (0: it
        // stands for no key).
        std::map<PadInput, std::uint8_t> held;
        // Where each joystick axis rests: a trigger read as an axis rests
        // at one end.
        std::map<int, int> axisRest;
    };

    void open(int deviceIndex);
    void openJoystick(int deviceIndex);
    void close(SDL_JoystickID id);
    // Releases what the pad's inputs hold, where the port still shows it.
    void letGo(Pad& pad);
    // The arrows no pad holds any more are let go of.
    void releaseArrowsLetGo();
    void input(Pad& pad, PadInput which, bool down, Clock::time_point now);
    // An axis's two halves, each an input of its own.
    void axis(Pad& pad, std::optional<PadInput> minus, std::optional<PadInput> plus, int value, Clock::time_point now);
    // Whether any pad's input holds the arrow.
    bool heldByAny(std::uint8_t arrowMake) const;
    // Turns a change in the arrows the pads hold into presses, releases
    // and the typematic's repeat.
    void update(Clock::time_point now);

    PcKeyboard& keyboard_;
    InputMap& inputs_;
    Typematic typematic_;
    std::map<SDL_JoystickID, Pad> pads_;
    bool held_[kArrows] = {};
};

}  // namespace gz

/*
 * Turns SDL game controller and joystick events into key presses and releases. handle() opens and
 * closes devices, and passes button, axis and hat changes to input(), which records in the pad's
 * `held` map which inputs are down and the make code each one pressed. Keys other than arrows go
 * straight to keyboard_; arrows are merged over all pads into held_ and go through typematic_.
 * Pads are keyed by SDL's instance id, and one entry can carry a controller handle, a joystick
 * handle or both. For arrows the `held` maps must change first, because update() and
 * releaseArrowsLetGo() work out the arrows from them.
 */
#include "platform/sdl/sdl_gamepad.h"

#include "platform/input_map.h"
#include "platform/pc_keys.h"
#include "platform/sdl/sdl_keyboard.h"

namespace gz {

namespace {

// The shared table numbers buttons and axes as SDL does.
static_assert(SDL_CONTROLLER_BUTTON_A == 0 && SDL_CONTROLLER_BUTTON_BACK == 4 && SDL_CONTROLLER_BUTTON_START == 6 &&
              SDL_CONTROLLER_BUTTON_LEFTSHOULDER == 9 && SDL_CONTROLLER_BUTTON_DPAD_UP == 11 &&
              SDL_CONTROLLER_BUTTON_DPAD_RIGHT == 14 && SDL_CONTROLLER_AXIS_LEFTX == 0 &&
              SDL_CONTROLLER_AXIS_RIGHTY == 3 && SDL_CONTROLLER_AXIS_TRIGGERRIGHT == 5);

// The arrows' make codes, the directions a pad holds.
constexpr std::uint8_t kArrowMakes[] = {72, 80, 75, 77};

// A make of 0, which input() stores for an input with no key, is not an arrow.
bool isArrow(std::uint8_t make) {
    for (const std::uint8_t arrow : kArrowMakes) {
        if (arrow == make) {
            return true;
        }
    }
    return false;
}

// Whether an axis's half holds its input: far enough out to press it, and
// once pressed until well back towards the middle.
bool follows(bool pressed, int travel) { return pressed ? travel > kStickRelease : travel > kStickPress; }

// The index is narrowed to eight bits, so handle() checks it against the joystick limits before
// calling.
PadInput joystickInput(PadInput::Kind kind, int index) { return {kind, static_cast<std::uint8_t>(index)}; }

}  // namespace

// A button without a binding, or bound to a name that is no key, gives an empty PadKey.
PadKey padKeyOf(SDL_GameControllerButton button) {
    const PadBinding* binding = padBindingOfSdlButton(button);
    const PcKey* key = binding != nullptr ? pcKeyByName(binding->key) : nullptr;
    return key != nullptr ? PadKey{deviceText(*key), key->make} : PadKey{};
}

// typematic_ is built from keyboard_, so keyboard_ has to stay declared before it in the class.
HostGamepads::HostGamepads(HostKeyboard& keyboard)
    : keyboard_(keyboard.keyboard()), inputs_(keyboard.inputs()), typematic_(keyboard_) {}

// Closes the handles only; keys still held are not released here, which is what letGoAll() does.
HostGamepads::~HostGamepads() {
    for (auto& [id, pad] : pads_) {
        if (pad.controller != nullptr) {
            SDL_GameControllerClose(pad.controller);
        }
        if (pad.joystick != nullptr) {
            SDL_JoystickClose(pad.joystick);
        }
    }
}

// An entry may have neither handle, as handle() creates one for a controller event with an unknown
// id, so the map's size would not do. A pad with both handles counts once.
std::size_t HostGamepads::connected() const {
    std::size_t count = 0;
    for (const auto& [id, pad] : pads_) {
        count += pad.controller != nullptr || pad.joystick != nullptr ? 1 : 0;
    }
    return count;
}

void HostGamepads::open(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        return;
    }
    // The device index is good only for opening; later events name the pad by its instance id.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    Pad& pad = pads_[id];
    if (pad.controller != nullptr) {
        // Announced twice (SDL reports the controllers present at start
        // and may report one again): keep one reference.
        SDL_GameControllerClose(controller);
        return;
    }
    pad.controller = controller;
}

void HostGamepads::openJoystick(int deviceIndex) {
    if (SDL_IsGameController(deviceIndex)) {
        return;  // opened as a controller, announced apart
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
    if (joystick == nullptr) {
        return;
    }
    Pad& pad = pads_[SDL_JoystickInstanceID(joystick)];
    if (pad.joystick != nullptr) {
        SDL_JoystickClose(joystick);
        return;
    }
    pad.joystick = joystick;
    for (int a = 0; a < SDL_JoystickNumAxes(joystick) && a < kJoystickAxes; ++a) {
        Sint16 rest = 0;
        // Travel is measured from where the axis rested when opened. One that rests at -32768 thus
        // starts with a travel of 0 instead of counting as pushed fully to its minus side. With no
        // initial state known, the middle is taken as rest.
        pad.axisRest[a] = SDL_JoystickGetAxisInitialState(joystick, a, &rest) ? rest : 0;
    }
}

// Releases the pad's other keys but leaves arrows alone, since another pad may hold the same one.
// The caller must follow with releaseArrowsLetGo().
void HostGamepads::letGo(Pad& pad) {
    for (const auto& [which, make] : pad.held) {
        if (make != 0 && !isArrow(make)) {
            keyboard_.releaseIfShown(make);
        }
    }
    pad.held.clear();
}

void HostGamepads::close(SDL_JoystickID id) {
    const auto found = pads_.find(id);
    // A device can be reported removed both as controller and as joystick; the second report finds
    // nothing and is ignored.
    if (found == pads_.end()) {
        return;
    }
    letGo(found->second);
    if (found->second.controller != nullptr) {
        SDL_GameControllerClose(found->second.controller);
    }
    if (found->second.joystick != nullptr) {
        SDL_JoystickClose(found->second.joystick);
    }
    pads_.erase(found);
    releaseArrowsLetGo();
}

// The devices stay open. A button still down is forgotten, so its later release is ignored by
// input().
void HostGamepads::letGoAll() {
    for (auto& [id, pad] : pads_) {
        letGo(pad);
    }
    releaseArrowsLetGo();
}

void HostGamepads::releaseArrowsLetGo() {
    // What no pad holds any more is let go of, as at focus loss: the port
    // shows a release only where it showed the press.
    for (int d = 0; d < kArrows; ++d) {
        if (held_[d] && !heldByAny(kArrowMakes[d])) {
            held_[d] = false;
            keyboard_.releaseIfShown(kArrowMakes[d]);
            typematic_.forget(kArrowMakes[d]);
        }
    }
}

// Acts only on a change: the many motion events of an axis kept past its threshold press the key
// once.
void HostGamepads::input(Pad& pad, PadInput which, bool down, Clock::time_point now) {
    const auto held = pad.held.find(which);
    if (down == (held != pad.held.end())) {
        return;
    }
    if (down) {
        inputs_.pressed(padInputName(which));
        const PcKey* key = inputs_.keyOf(which);
        const std::uint8_t make = key != nullptr ? key->make : 0;
        // The make is kept until the release, so a binding changed in between still lets go of the
        // key that was pressed. An input without a key is recorded too, with 0, or each repeat
        // would report it as pressed again.
        pad.held.emplace(which, make);
        if (isArrow(make)) {
            update(now);
        } else if (make != 0) {
            keyboard_.press(deviceText(*key), make);
        }
        return;
    }
    const std::uint8_t make = held->second;
    // Erased before update(), which would otherwise still find the arrow held.
    pad.held.erase(held);
    if (isArrow(make)) {
        update(now);
    } else if (make != 0) {
        keyboard_.release(make);
    }
}

// Each half of the axis is an input of its own, seen as positive travel. The minus half goes
// first, so a stick thrown from -30000 to 30000 in one event lets go of one direction before
// pressing the other.
void HostGamepads::axis(Pad& pad, std::optional<PadInput> minus, std::optional<PadInput> plus, int value,
                        Clock::time_point now) {
    if (minus) {
        input(pad, *minus, follows(pad.held.contains(*minus), -value), now);
    }
    if (plus) {
        input(pad, *plus, follows(pad.held.contains(*plus), value), now);
    }
}

void HostGamepads::handle(const SDL_Event& event, Clock::time_point now) {
    // Joystick events come for controllers too; only those read as
    // joysticks are taken from them.
    auto joystickPad = [this](SDL_JoystickID id) -> Pad* {
        const auto found = pads_.find(id);
        return found != pads_.end() && found->second.joystick != nullptr ? &found->second : nullptr;
    };
    switch (event.type) {
        // SDL gives a device index when a device is added, but an instance id when it is removed.
        case SDL_CONTROLLERDEVICEADDED: open(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: close(event.cdevice.which); break;
        case SDL_JOYDEVICEADDED: openJoystick(event.jdevice.which); break;
        case SDL_JOYDEVICEREMOVED:
            // A pad opened only as a controller is left to the controller's own removal event.
            if (joystickPad(event.jdevice.which) != nullptr) {
                close(event.jdevice.which);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const std::optional<PadInput> which = padInputOfSdlButton(event.cbutton.button)) {
                input(pads_[event.cbutton.which], *which, event.type == SDL_CONTROLLERBUTTONDOWN, now);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            axis(pads_[event.caxis.which], padInputOfSdlAxis(event.caxis.axis, -1),
                 padInputOfSdlAxis(event.caxis.axis, 1), event.caxis.value, now);
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (Pad* pad = joystickPad(event.jbutton.which);
                pad != nullptr && event.jbutton.button < kJoystickButtons) {
                input(*pad, joystickInput(PadInput::Kind::Button, event.jbutton.button),
                      event.type == SDL_JOYBUTTONDOWN, now);
            }
            break;
        case SDL_JOYAXISMOTION:
            if (Pad* pad = joystickPad(event.jaxis.which); pad != nullptr && event.jaxis.axis < kJoystickAxes) {
                const int a = event.jaxis.axis;
                // The difference is taken as an int and can exceed 16 bits: a reading of 32767
                // with a rest of -32768 is a travel of 65535.
                axis(*pad, joystickInput(PadInput::Kind::AxisMinus, a), joystickInput(PadInput::Kind::AxisPlus, a),
                     event.jaxis.value - pad->axisRest[a], now);
            }
            break;
        case SDL_JOYHATMOTION:
            if (Pad* pad = joystickPad(event.jhat.which); pad != nullptr && event.jhat.hat < kJoystickHats) {
                const std::pair<PadInput::Kind, Uint8> directions[] = {{PadInput::Kind::HatUp, SDL_HAT_UP},
                                                                       {PadInput::Kind::HatDown, SDL_HAT_DOWN},
                                                                       {PadInput::Kind::HatLeft, SDL_HAT_LEFT},
                                                                       {PadInput::Kind::HatRight, SDL_HAT_RIGHT}};
                // A hat reports all its directions in one mask, so each is checked every time. Up
                // and right together (1 | 2 = 3) hold two inputs; back at the centre, 0 releases
                // whatever was held.
                for (const auto& [kind, bit] : directions) {
                    input(*pad, joystickInput(kind, event.jhat.hat), (event.jhat.value & bit) != 0, now);
                }
            }
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The keyboard shows the port's release; without focus no
                // controller event arrives, so nothing may stay held here.
                for (auto& [id, pad] : pads_) {
                    pad.held.clear();
                }
                for (bool& h : held_) {
                    h = false;
                }
                typematic_.stop();
            }
            break;
        default: break;
    }
}

bool HostGamepads::heldByAny(std::uint8_t arrowMake) const {
    for (const auto& [id, pad] : pads_) {
        for (const auto& [which, make] : pad.held) {
            if (make == arrowMake) {
                return true;
            }
        }
    }
    return false;
}

// Sends only the arrows whose merged state changed. If two inputs hold the left arrow (75),
// letting go of one changes nothing; letting go of the second ends it.
void HostGamepads::update(Clock::time_point now) {
    for (int d = 0; d < kArrows; ++d) {
        const bool held = heldByAny(kArrowMakes[d]);
        if (held == held_[d]) {
            continue;
        }
        held_[d] = held;
        // Used unchecked: the key table must contain all four arrow makes.
        const PcKey* key = pcKeyByMake(kArrowMakes[d]);
        if (held) {
            typematic_.hold(deviceText(*key), key->make, now);
        } else {
            typematic_.letGo(key->make);
        }
    }
}

}  // namespace gz

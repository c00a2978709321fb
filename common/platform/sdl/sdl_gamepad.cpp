#include "platform/sdl/sdl_gamepad.h"

#include "platform/pad_keys.h"
#include "platform/pc_keys.h"
#include "platform/sdl/sdl_keyboard.h"

namespace gz {

namespace {

// The shared table numbers buttons as SDL does.
static_assert(SDL_CONTROLLER_BUTTON_A == 0 && SDL_CONTROLLER_BUTTON_BACK == 4 && SDL_CONTROLLER_BUTTON_START == 6 &&
              SDL_CONTROLLER_BUTTON_LEFTSHOULDER == 9 && SDL_CONTROLLER_BUTTON_DPAD_UP == 11 &&
              SDL_CONTROLLER_BUTTON_DPAD_RIGHT == 14);

PadKey keyOf(const PadBinding& binding) {
    const PcKey* key = pcKeyByName(binding.key);
    return key != nullptr ? PadKey{deviceText(*key), key->make} : PadKey{};
}

// The arrow key of a direction, in the order of HostGamepads::Direction.
const PadKey& directionKey(int direction) {
    static const PadKey keys[] = {
        padKeyOf(SDL_CONTROLLER_BUTTON_DPAD_UP),
        padKeyOf(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
        padKeyOf(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
        padKeyOf(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
    };
    return keys[direction];
}

// The direction (HostGamepads::Direction) of a d-pad button, -1 for other
// buttons.
int dpadDirection(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return 0;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 1;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 2;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 3;
        default: return -1;
    }
}

}  // namespace

PadKey padKeyOf(SDL_GameControllerButton button) {
    const PadBinding* binding = padBindingOfSdlButton(button);
    return binding != nullptr ? keyOf(*binding) : PadKey{};
}

HostGamepads::HostGamepads(HostKeyboard& keyboard) : keyboard_(keyboard.keyboard()), typematic_(keyboard_) {}

HostGamepads::~HostGamepads() {
    for (auto& [id, pad] : pads_) {
        if (pad.controller != nullptr) {
            SDL_GameControllerClose(pad.controller);
        }
    }
}

std::size_t HostGamepads::connected() const {
    std::size_t count = 0;
    for (const auto& [id, pad] : pads_) {
        count += pad.controller != nullptr ? 1 : 0;
    }
    return count;
}

void HostGamepads::open(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        return;
    }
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

void HostGamepads::close(SDL_JoystickID id) {
    const auto found = pads_.find(id);
    if (found == pads_.end()) {
        return;
    }
    for (const auto& [button, make] : found->second.buttons) {
        keyboard_.releaseIfShown(make);
    }
    if (found->second.controller != nullptr) {
        SDL_GameControllerClose(found->second.controller);
    }
    pads_.erase(found);
    // What only this pad held is let go of, as at focus loss: the port
    // shows a release only where it showed the press.
    for (int d = 0; d < kDirections; ++d) {
        if (held_[d] && !heldByAny(d)) {
            held_[d] = false;
            keyboard_.releaseIfShown(directionKey(d).make);
            typematic_.forget(directionKey(d).make);
        }
    }
}

void HostGamepads::stickAxis(Pad& pad, Direction negative, Direction positive, int value) {
    auto follow = [](bool& pressed, int travel) { pressed = pressed ? travel > kStickRelease : travel > kStickPress; };
    follow(pad.stick[negative], -value);
    follow(pad.stick[positive], value);
}

void HostGamepads::handle(const SDL_Event& event, Clock::time_point now) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: open(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: close(event.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Pad& pad = pads_[event.cbutton.which];
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            if (const int d = dpadDirection(event.cbutton.button); d >= 0) {
                pad.dpad[d] = down;
                update(now);
                break;
            }
            const PadKey key = padKeyOf(static_cast<SDL_GameControllerButton>(event.cbutton.button));
            if (key.make == 0) {
                break;
            }
            if (down) {
                pad.buttons[event.cbutton.button] = key.make;
                keyboard_.press(key.text, key.make);
            } else if (pad.buttons.erase(event.cbutton.button) != 0) {
                keyboard_.release(key.make);
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad& pad = pads_[event.caxis.which];
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                stickAxis(pad, Left, Right, event.caxis.value);
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                stickAxis(pad, Up, Down, event.caxis.value);
            } else {
                break;
            }
            update(now);
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The keyboard shows the port's release; without focus no
                // controller event arrives, so nothing may stay held here.
                for (auto& [id, pad] : pads_) {
                    pad = Pad{pad.controller, {}, {}, {}};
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

bool HostGamepads::heldByAny(int direction) const {
    for (const auto& [id, pad] : pads_) {
        if (pad.dpad[direction] || pad.stick[direction]) {
            return true;
        }
    }
    return false;
}

void HostGamepads::update(Clock::time_point now) {
    for (int d = 0; d < kDirections; ++d) {
        const bool held = heldByAny(d);
        if (held == held_[d]) {
            continue;
        }
        held_[d] = held;
        const PadKey& key = directionKey(d);
        if (held) {
            typematic_.hold(key.text, key.make, now);
        } else {
            typematic_.letGo(key.make);
        }
    }
}

}  // namespace gz

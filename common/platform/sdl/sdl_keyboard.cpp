/*
 * Turns SDL events into presses and releases on a PC keyboard and hands back any window command
 * for the caller to carry out. A key press is offered first to the window keys, then to the key
 * map, and last typed as itself. Characters come separately, as text events, so a mapped key
 * leaves a flag that keeps its own character from being typed too.
 */
#include "platform/sdl/sdl_keyboard.h"

#include <utility>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace gz {

// SDL's scan codes are the USB usages the key table is written in.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_F1 == 58 && SDL_SCANCODE_UP == 82 &&
              SDL_SCANCODE_KP_ENTER == 88 && SDL_SCANCODE_NONUSBACKSLASH == 100 && SDL_SCANCODE_LCTRL == 224 &&
              SDL_SCANCODE_RALT == 230);

// Members initialise in declaration order, so own_ has to be declared before keyboard_, which
// refers to it.
HostKeyboard::HostKeyboard() : own_(std::make_unique<PcKeyboard>()), keyboard_(*own_) {}

HostKeyboard::HostKeyboard(PcKeyboard& keyboard) : keyboard_(keyboard) {}

std::uint8_t setOneMakeCode(SDL_Scancode code) {
    const HostKey* key = hostKeyByUsage(static_cast<unsigned>(code));
    return key != nullptr ? key->make : 0;
}

HostCommand HostKeyboard::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            const SDL_Keysym& sym = event.key.keysym;
            const HostKey* key = hostKeyByUsage(static_cast<unsigned>(sym.scancode));
            // Cleared on every key event, so a mapped key that produced no text cannot swallow a
            // later key's character.
            dropText_ = false;
            if (key == nullptr) {
                return HostCommand::None;
            }
            if (const WindowKeys::Press window =
                    windowKeys_.press(*key, (sym.mod & KMOD_ALT) != 0, event.key.repeat != 0);
                window.taken) {
                return window.command;
            }
            if (event.key.repeat == 0) {
                inputs_.pressed(std::string(key->code));
            }
            if (const PcKey* mapped = inputs_.press(*key); mapped != nullptr) {
                keyboard_.press(deviceText(*mapped), mapped->make);
                dropText_ = true;
                return HostCommand::None;
            }
            keyboard_.press(pressText(*key, (sym.mod & KMOD_NUM) != 0), key->make);
            return HostCommand::None;
        }
        case SDL_KEYUP: {
            const HostKey* key = hostKeyByUsage(static_cast<unsigned>(event.key.keysym.scancode));
            dropText_ = false;
            if (key != nullptr && !windowKeys_.release(*key)) {
                // The key map names the code to release, as the press may have shown another
                // key's.
                keyboard_.release(inputs_.release(*key));
            }
            return HostCommand::None;
        }
        case SDL_TEXTINPUT:
            // The exchange clears the flag, so one mapped press drops at most one text event.
            if (std::exchange(dropText_, false)) {
                return HostCommand::None;
            }
            forEachCodePoint(event.text.text, [this](char32_t cp) {
                // Characters outside code page 437 are skipped; é (U+00E9) is typed as byte 130,
                // with make code 0.
                if (const int byte = cp437FromUnicode(cp); byte >= 0) {
                    keyboard_.press(std::string(1, static_cast<char>(byte)), 0);
                }
            });
            return HostCommand::None;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                keyboard_.loseFocus();
            }
            return HostCommand::None;
        default: return HostCommand::None;
    }
}

}  // namespace gz

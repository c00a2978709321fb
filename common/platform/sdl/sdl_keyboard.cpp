/*
 * Turns SDL events into two views of a PC keyboard: a queue of key texts and one port byte holding
 * the last press or release code. HostKeyboard::handle first lets commandOf claim a press for the
 * window; otherwise setOneMakeCode supplies the port value and specialKeyText may supply a text.
 * Printable characters take another path, from SDL_TEXTINPUT through forEachCodePoint and
 * cp437FromUnicode into the same buffer. press, release and releaseIfShown change the same state
 * without an SDL event, so the port shows whichever source wrote last.
 */
#include "platform/sdl/sdl_keyboard.h"

#include "platform/cp437.h"

namespace gz {

namespace {

// A zero byte followed by the make code as a character: 'H' is 72, the code setOneMakeCode gives
// for Up. The count constructor is needed because a "\0" literal would convert to an empty string.
std::string extended(char scanChar) { return std::string(1, '\0') + scanChar; }

bool isEnter(SDL_Scancode code) { return code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER; }

// Slot of an Enter key in HostKeyboard::enterForWindow_, -1 for other keys.
int enterIndex(SDL_Scancode code) { return code == SDL_SCANCODE_RETURN ? 0 : code == SDL_SCANCODE_KP_ENTER ? 1 : -1; }

// The key text a key event itself contributes; "" for keys whose text
// comes through text input, or that have none.
std::string specialKeyText(const SDL_Keysym& key) {
    switch (key.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return "\r";
        case SDL_SCANCODE_ESCAPE: return "\x1b";
        case SDL_SCANCODE_BACKSPACE: return "\b";
        case SDL_SCANCODE_TAB: return "\t";
        case SDL_SCANCODE_UP: return extended('H');
        case SDL_SCANCODE_DOWN: return extended('P');
        case SDL_SCANCODE_LEFT: return extended('K');
        case SDL_SCANCODE_RIGHT: return extended('M');
        case SDL_SCANCODE_HOME: return extended('G');
        case SDL_SCANCODE_END: return extended('O');
        case SDL_SCANCODE_PAGEUP: return extended('I');
        case SDL_SCANCODE_PAGEDOWN: return extended('Q');
        case SDL_SCANCODE_INSERT: return extended('R');
        case SDL_SCANCODE_DELETE: return extended('S');
        default: break;
    }
    if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F10) {
        // ';' is 59, so F1 gives 59 and F10 gives 59 + 9 = 68, matching setOneMakeCode.
        return extended(static_cast<char>(';' + (key.scancode - SDL_SCANCODE_F1)));
    }
    if ((key.mod & KMOD_NUM) == 0) {
        // Without Num Lock the keypad is a second set of cursor keys and
        // sends no text of its own.
        switch (key.scancode) {
            case SDL_SCANCODE_KP_8: return extended('H');
            case SDL_SCANCODE_KP_2: return extended('P');
            case SDL_SCANCODE_KP_4: return extended('K');
            case SDL_SCANCODE_KP_6: return extended('M');
            case SDL_SCANCODE_KP_7: return extended('G');
            case SDL_SCANCODE_KP_1: return extended('O');
            case SDL_SCANCODE_KP_9: return extended('I');
            case SDL_SCANCODE_KP_3: return extended('Q');
            case SDL_SCANCODE_KP_0: return extended('R');
            case SDL_SCANCODE_KP_PERIOD: return extended('S');
            default: break;
        }
    }
    // Letters, digits and the keypad under Num Lock end here. Their characters arrive as
    // SDL_TEXTINPUT, so returning them here too would queue each one twice.
    return "";
}

// Alt+Enter, F11 and F12 belong to the window, not to the program.
HostCommand commandOf(const SDL_Keysym& key) {
    // KMOD_ALT covers the left and right Alt keys; Enter without either goes on to the program.
    if (isEnter(key.scancode) && (key.mod & KMOD_ALT) != 0) {
        return HostCommand::ToggleFullscreen;
    }
    if (key.scancode == SDL_SCANCODE_F11) {
        return HostCommand::ToggleFullscreen;
    }
    if (key.scancode == SDL_SCANCODE_F12) {
        return HostCommand::Screenshot;
    }
    return HostCommand::None;
}

// Decodes UTF-8; malformed bytes are skipped one at a time.
template <typename Emit>
void forEachCodePoint(const char* text, Emit emit) {
    // Plain char may be signed, and a negative lead byte would pass the test for ASCII below.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        const unsigned char lead = *p;
        // The lead byte's top bits give the length; a stray continuation byte gives 0 and counts
        // as malformed. For C3 A9 the length is 2, the lead leaves 3, and (3 << 6) | 0x29 makes
        // 0xE9.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = length > 0;
        for (int i = 1; valid && i < length; ++i) {
            // The terminating zero fails this test as well, so a sequence cut short is never read
            // past the end of the text.
            if ((p[i] & 0xC0) != 0x80) {
                valid = false;
            } else {
                cp = (cp << 6) | (p[i] & 0x3F);
            }
        }
        if (!valid) {
            // Dropping just the one byte lets a good character right after a broken lead still be
            // decoded.
            ++p;
            continue;
        }
        emit(cp);
        p += length;
    }
}

}  // namespace

// Every code returned is at most 88, which leaves the top bit free for callers to mark a release.
// Keys that doubled on the PC share a code, such as Up and keypad 8 with 72, so the port cannot
// tell them apart. 0 tells handle to leave the port as it is.
std::uint8_t setOneMakeCode(SDL_Scancode code) {
    // Letters in alphabetical order, as the PC numbered them by position.
    static constexpr std::uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    // SDL numbers the letters in a row, so D, at index 3, gives 32.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        return kLetters[code - SDL_SCANCODE_A];
    }
    // SDL places 0 after 9, as the PC's digit row does, so one range covers all ten keys.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) {
        return static_cast<std::uint8_t>(2 + (code - SDL_SCANCODE_1));  // 1..9, 0: 2..11
    }
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) {
        return static_cast<std::uint8_t>(59 + (code - SDL_SCANCODE_F1));
    }
    switch (code) {
        case SDL_SCANCODE_ESCAPE: return 1;
        case SDL_SCANCODE_MINUS: return 12;
        case SDL_SCANCODE_EQUALS: return 13;
        case SDL_SCANCODE_BACKSPACE: return 14;
        case SDL_SCANCODE_TAB: return 15;
        case SDL_SCANCODE_LEFTBRACKET: return 26;
        case SDL_SCANCODE_RIGHTBRACKET: return 27;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return 28;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL: return 29;
        case SDL_SCANCODE_SEMICOLON: return 39;
        case SDL_SCANCODE_APOSTROPHE: return 40;
        case SDL_SCANCODE_GRAVE: return 41;
        case SDL_SCANCODE_LSHIFT: return 42;
        case SDL_SCANCODE_BACKSLASH:
        case SDL_SCANCODE_NONUSHASH: return 43;
        case SDL_SCANCODE_COMMA: return 51;
        case SDL_SCANCODE_PERIOD: return 52;
        case SDL_SCANCODE_SLASH:
        case SDL_SCANCODE_KP_DIVIDE: return 53;
        case SDL_SCANCODE_RSHIFT: return 54;
        case SDL_SCANCODE_KP_MULTIPLY: return 55;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT: return 56;
        case SDL_SCANCODE_SPACE: return 57;
        case SDL_SCANCODE_CAPSLOCK: return 58;
        case SDL_SCANCODE_NUMLOCKCLEAR: return 69;
        case SDL_SCANCODE_SCROLLLOCK: return 70;
        case SDL_SCANCODE_HOME:
        case SDL_SCANCODE_KP_7: return 71;
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_KP_8: return 72;
        case SDL_SCANCODE_PAGEUP:
        case SDL_SCANCODE_KP_9: return 73;
        case SDL_SCANCODE_KP_MINUS: return 74;
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_KP_4: return 75;
        case SDL_SCANCODE_KP_5: return 76;
        case SDL_SCANCODE_RIGHT:
        case SDL_SCANCODE_KP_6: return 77;
        case SDL_SCANCODE_KP_PLUS: return 78;
        case SDL_SCANCODE_END:
        case SDL_SCANCODE_KP_1: return 79;
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_KP_2: return 80;
        case SDL_SCANCODE_PAGEDOWN:
        case SDL_SCANCODE_KP_3: return 81;
        case SDL_SCANCODE_INSERT:
        case SDL_SCANCODE_KP_0: return 82;
        case SDL_SCANCODE_DELETE:
        case SDL_SCANCODE_KP_PERIOD: return 83;
        case SDL_SCANCODE_NONUSBACKSLASH: return 86;
        case SDL_SCANCODE_F11: return 87;
        case SDL_SCANCODE_F12: return 88;
        default: return 0;
    }
}

HostCommand HostKeyboard::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            const SDL_Keysym& key = event.key.keysym;
            const HostCommand command = commandOf(key);
            if (command != HostCommand::None) {
                // Remembers which Enter went down with Alt, because by the time of its release the
                // Alt state may no longer tell.
                if (const int enter = enterIndex(key.scancode); enter >= 0) {
                    enterForWindow_[enter] = true;
                }
                // Holding the key must not toggle or shoot over and over.
                return event.key.repeat != 0 ? HostCommand::None : command;
            }
            if (const std::uint8_t make = setOneMakeCode(key.scancode); make != 0) {
                port_ = make;
            }
            if (std::string text = specialKeyText(key); !text.empty()) {
                buffer_.push(std::move(text));
            }
            return HostCommand::None;
        }
        case SDL_KEYUP: {
            const SDL_Keysym& key = event.key.keysym;
            // The release of an Enter that toggled fullscreen is the
            // window's too, even when Alt was let go first.
            if (const int enter = enterIndex(key.scancode); enter >= 0 && enterForWindow_[enter]) {
                enterForWindow_[enter] = false;
                return HostCommand::None;
            }
            // Both keys have make codes, but their presses never reached the port, so their
            // releases must not either.
            if (key.scancode == SDL_SCANCODE_F11 || key.scancode == SDL_SCANCODE_F12) {
                return HostCommand::None;
            }
            if (const std::uint8_t make = setOneMakeCode(key.scancode); make != 0) {
                // Setting the top bit adds 128: letting go of A, make code 30, shows 158.
                port_ = static_cast<std::uint8_t>(make | 0x80);
            }
            return HostCommand::None;
        }
        case SDL_TEXTINPUT:
            // One event can carry several characters; each becomes its own one-byte entry, so a
            // later read takes them one by one.
            forEachCodePoint(event.text.text, [this](char32_t cp) {
                if (const int byte = cp437FromUnicode(cp); byte >= 0) {
                    buffer_.push(std::string(1, static_cast<char>(byte)));
                }
            });
            return HostCommand::None;
        case SDL_WINDOWEVENT:
            // A nonzero value below 0x80 means the last thing shown was a press. The initial 0 and
            // a release code stay untouched.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && port_ != 0 && port_ < 0x80) {
                // The release happens where we cannot see it; no key may
                // stay held for the program.
                port_ = static_cast<std::uint8_t>(port_ | 0x80);
            }
            return HostCommand::None;
        default: return HostCommand::None;
    }
}

// Bypasses commandOf, so nothing given here turns into a window command. Unlike handle, it stores
// a make of 0 too, and an empty text changes the port alone.
void HostKeyboard::press(std::string text, std::uint8_t make) {
    port_ = make;
    if (!text.empty()) {
        buffer_.push(std::move(text));
    }
}

void HostKeyboard::release(std::uint8_t make) { port_ = static_cast<std::uint8_t>(make | 0x80); }

// With the port at 30, releasing 30 shows 158. If another key has since put 31 there, the port
// keeps 31, so that key does not seem to be let go.
void HostKeyboard::releaseIfShown(std::uint8_t make) {
    if (port_ == make) {
        release(make);
    }
}

}  // namespace gz

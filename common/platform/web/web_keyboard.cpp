#include "platform/web/web_keyboard.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/cp437.h"

namespace gz {

namespace {

std::string extended(char scanChar) { return std::string(1, '\0') + scanChar; }

// 1..12 for "F1".."F12" (a key's name and its code are spelt alike), else 0.
int functionKeyNumber(std::string_view name) {
    if (name.size() < 2 || name.size() > 3 || name[0] != 'F') {
        return 0;
    }
    int n = 0;
    for (const char c : name.substr(1)) {
        if (c < '0' || c > '9') {
            return 0;
        }
        n = n * 10 + (c - '0');
    }
    return n <= 12 ? n : 0;
}

// The key text of a named key, by its name under the layout: the keypad's
// keys are named "ArrowUp" and so on while Num Lock is off, and type their
// digits while it is on. "" for keys that add nothing to the buffer.
std::string namedKeyText(std::string_view name) {
    static constexpr std::pair<std::string_view, char> kExtended[] = {
        {"ArrowUp", 'H'}, {"ArrowDown", 'P'}, {"ArrowLeft", 'K'}, {"ArrowRight", 'M'}, {"Home", 'G'},
        {"End", 'O'},     {"PageUp", 'I'},    {"PageDown", 'Q'},  {"Insert", 'R'},     {"Delete", 'S'}};
    if (name == "Enter") {
        return "\r";
    }
    if (name == "Escape") {
        return "\x1b";
    }
    if (name == "Backspace") {
        return "\b";
    }
    if (name == "Tab") {
        return "\t";
    }
    for (const auto& [keyName, scanChar] : kExtended) {
        if (name == keyName) {
            return extended(scanChar);
        }
    }
    if (const int n = functionKeyNumber(name); n >= 1 && n <= 10) {
        return extended(static_cast<char>(';' + (n - 1)));
    }
    return "";
}

// The one code point `text` holds in UTF-8, or -1 when it holds none,
// several, or malformed bytes (named keys such as "Shift" hold several).
long singleCodePoint(std::string_view text) {
    if (text.empty()) {
        return -1;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || text.size() != length) {
        return -1;
    }
    long cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return -1;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    return cp;
}

bool isEnterCode(const std::string& code) { return code == "Enter" || code == "NumpadEnter"; }

// Keys neither program reads are left to the browser, so its own keys work
// on the page: Ctrl, Alt or the system key with another key make a browser
// shortcut (Ctrl with Alt is how some hosts report AltGr, which types
// characters), Tab moves between the page's buttons, and F2 to F10 find,
// reload and so on; the programs' screens take F1 only.
bool isBrowserKey(const BrowserKey& key) {
    if (key.code == "Tab") {
        return true;
    }
    if (const int n = functionKeyNumber(key.code); n >= 2 && n <= 10) {
        return true;
    }
    return key.ctrl != key.alt || key.meta;
}

}  // namespace

std::uint8_t makeCodeOfBrowserKey(const std::string& code) {
    static constexpr std::pair<std::string_view, std::uint8_t> kCodes[] = {
        {"Escape", 1},
        {"Digit1", 2},
        {"Digit2", 3},
        {"Digit3", 4},
        {"Digit4", 5},
        {"Digit5", 6},
        {"Digit6", 7},
        {"Digit7", 8},
        {"Digit8", 9},
        {"Digit9", 10},
        {"Digit0", 11},
        {"Minus", 12},
        {"Equal", 13},
        {"Backspace", 14},
        {"Tab", 15},
        {"KeyQ", 16},
        {"KeyW", 17},
        {"KeyE", 18},
        {"KeyR", 19},
        {"KeyT", 20},
        {"KeyY", 21},
        {"KeyU", 22},
        {"KeyI", 23},
        {"KeyO", 24},
        {"KeyP", 25},
        {"BracketLeft", 26},
        {"BracketRight", 27},
        {"Enter", 28},
        {"NumpadEnter", 28},
        {"ControlLeft", 29},
        {"ControlRight", 29},
        {"KeyA", 30},
        {"KeyS", 31},
        {"KeyD", 32},
        {"KeyF", 33},
        {"KeyG", 34},
        {"KeyH", 35},
        {"KeyJ", 36},
        {"KeyK", 37},
        {"KeyL", 38},
        {"Semicolon", 39},
        {"Quote", 40},
        {"Backquote", 41},
        {"ShiftLeft", 42},
        {"Backslash", 43},
        {"KeyZ", 44},
        {"KeyX", 45},
        {"KeyC", 46},
        {"KeyV", 47},
        {"KeyB", 48},
        {"KeyN", 49},
        {"KeyM", 50},
        {"Comma", 51},
        {"Period", 52},
        {"Slash", 53},
        {"NumpadDivide", 53},
        {"ShiftRight", 54},
        {"NumpadMultiply", 55},
        {"AltLeft", 56},
        {"AltRight", 56},
        {"Space", 57},
        {"CapsLock", 58},
        {"NumLock", 69},
        {"ScrollLock", 70},
        {"Home", 71},
        {"Numpad7", 71},
        {"ArrowUp", 72},
        {"Numpad8", 72},
        {"PageUp", 73},
        {"Numpad9", 73},
        {"NumpadSubtract", 74},
        {"ArrowLeft", 75},
        {"Numpad4", 75},
        {"Numpad5", 76},
        {"ArrowRight", 77},
        {"Numpad6", 77},
        {"NumpadAdd", 78},
        {"End", 79},
        {"Numpad1", 79},
        {"ArrowDown", 80},
        {"Numpad2", 80},
        {"PageDown", 81},
        {"Numpad3", 81},
        {"Insert", 82},
        {"Numpad0", 82},
        {"Delete", 83},
        {"NumpadDecimal", 83},
        {"IntlBackslash", 86},
        {"F11", 87},
        {"F12", 88},
    };
    for (const auto& [name, make] : kCodes) {
        if (code == name) {
            return make;
        }
    }
    if (const int n = functionKeyNumber(code); n >= 1 && n <= 10) {
        return static_cast<std::uint8_t>(59 + (n - 1));
    }
    return 0;
}

WebKeyboard::Outcome WebKeyboard::press(const BrowserKey& key) {
    Outcome outcome;
    if (isEnterCode(key.code) && key.alt) {
        enterForPage_ = true;
        outcome.command = key.repeat ? WebCommand::None : WebCommand::ToggleFullscreen;
        outcome.consumed = true;
        return outcome;
    }
    if (key.code == "F11" || key.code == "F12") {
        outcome.command = key.repeat          ? WebCommand::None
                          : key.code == "F11" ? WebCommand::ToggleFullscreen
                                              : WebCommand::Screenshot;
        outcome.consumed = true;
        return outcome;
    }
    if (isBrowserKey(key)) {
        return outcome;
    }
    if (const std::uint8_t make = makeCodeOfBrowserKey(key.code); make != 0) {
        port_ = make;
    }
    if (std::string text = namedKeyText(key.key); !text.empty()) {
        buffer_.push(std::move(text));
        outcome.consumed = true;
    } else if (const long cp = singleCodePoint(key.key); cp >= 0) {
        if (const int byte = cp437FromUnicode(static_cast<char32_t>(cp)); byte >= 0) {
            buffer_.push(std::string(1, static_cast<char>(byte)));
        }
        outcome.consumed = true;
    }
    return outcome;
}

WebKeyboard::Outcome WebKeyboard::release(const BrowserKey& key) {
    Outcome outcome;
    if (isEnterCode(key.code) && enterForPage_) {
        // The release of an Enter that toggled fullscreen is the page's too,
        // even when Alt was let go first.
        enterForPage_ = false;
        outcome.consumed = true;
        return outcome;
    }
    if (key.code == "F11" || key.code == "F12") {
        outcome.consumed = true;
        return outcome;
    }
    // Every release shows, also one with a modifier pressed meanwhile, so
    // no arrow stays held on the port.
    if (const std::uint8_t make = makeCodeOfBrowserKey(key.code); make != 0) {
        port_ = static_cast<std::uint8_t>(make | 0x80);
    }
    outcome.consumed = !isBrowserKey(key) && (!namedKeyText(key.key).empty() || singleCodePoint(key.key) >= 0);
    return outcome;
}

void WebKeyboard::blur() {
    if (port_ != 0 && port_ < 0x80) {
        port_ = static_cast<std::uint8_t>(port_ | 0x80);
    }
}

}  // namespace gz

/*
 * Maps host keys onto PC keys through two constant tables, and keeps back the few presses that are
 * meant for the window. A host key is found by its USB usage or its browser code; the row found
 * carries a make code, and that code leads to the PC key's row and so to its text. Lookups by
 * number go through an index built at compile time, while lookups by name scan a table from the
 * top. The lookups share nothing that changes; only WindowKeys has state, remembering from press
 * to release which Enter key the window took.
 */
#include "platform/pc_keys.h"

#include <array>
#include <string>

namespace gz {

namespace {

using namespace std::string_view_literals;

// By make code. Letters and digits type themselves; Enter, Escape,
// Backspace, Tab, F1..F10 and the cursor keys enter their key texts, an
// extended key's being "\0" and its scan character.
constexpr PcKey kPcKeys[] = {
    {"Escape", "ESC", 1, "\x1b", 0},
    {"1", "", 2, "", '1'},
    {"2", "", 3, "", '2'},
    {"3", "", 4, "", '3'},
    {"4", "", 5, "", '4'},
    {"5", "", 6, "", '5'},
    {"6", "", 7, "", '6'},
    {"7", "", 8, "", '7'},
    {"8", "", 9, "", '8'},
    {"9", "", 10, "", '9'},
    {"0", "", 11, "", '0'},
    {"Minus", "", 12, "", '-'},
    {"Equals", "", 13, "", '='},
    {"Backspace", "BACKSPACE", 14, "\b", 0},
    {"Tab", "TAB", 15, "\t", 0},
    {"Q", "", 16, "", 'Q'},
    {"W", "", 17, "", 'W'},
    {"E", "", 18, "", 'E'},
    {"R", "", 19, "", 'R'},
    {"T", "", 20, "", 'T'},
    {"Y", "", 21, "", 'Y'},
    {"U", "", 22, "", 'U'},
    {"I", "", 23, "", 'I'},
    {"O", "", 24, "", 'O'},
    {"P", "", 25, "", 'P'},
    {"BracketLeft", "", 26, "", '['},
    {"BracketRight", "", 27, "", ']'},
    {"Enter", "ENTER", 28, "\r", 0},
    {"Ctrl", "", 29, "", 0},
    {"A", "", 30, "", 'A'},
    {"S", "", 31, "", 'S'},
    {"D", "", 32, "", 'D'},
    {"F", "", 33, "", 'F'},
    {"G", "", 34, "", 'G'},
    {"H", "", 35, "", 'H'},
    {"J", "", 36, "", 'J'},
    {"K", "", 37, "", 'K'},
    {"L", "", 38, "", 'L'},
    {"Semicolon", "", 39, "", ';'},
    {"Quote", "", 40, "", '\''},
    {"Backquote", "", 41, "", '`'},
    {"ShiftLeft", "", 42, "", 0},
    {"Backslash", "", 43, "", '\\'},
    {"Z", "", 44, "", 'Z'},
    {"X", "", 45, "", 'X'},
    {"C", "", 46, "", 'C'},
    {"V", "", 47, "", 'V'},
    {"B", "", 48, "", 'B'},
    {"N", "", 49, "", 'N'},
    {"M", "", 50, "", 'M'},
    {"Comma", "", 51, "", ','},
    {"Period", "", 52, "", '.'},
    {"Slash", "", 53, "", '/'},
    {"ShiftRight", "", 54, "", 0},
    {"KeypadMultiply", "", 55, "", '*'},
    {"Alt", "", 56, "", 0},
    {"Space", "SPACE", 57, "", ' '},
    {"CapsLock", "", 58, "", 0},
    {"F1", "F1", 59, "\0;"sv, 0},
    {"F2", "F2", 60, "\0<"sv, 0},
    {"F3", "F3", 61, "\0="sv, 0},
    {"F4", "F4", 62, "\0>"sv, 0},
    {"F5", "F5", 63, "\0?"sv, 0},
    {"F6", "F6", 64, "\0@"sv, 0},
    {"F7", "F7", 65, "\0A"sv, 0},
    {"F8", "F8", 66, "\0B"sv, 0},
    {"F9", "F9", 67, "\0C"sv, 0},
    {"F10", "F10", 68, "\0D"sv, 0},
    {"NumLock", "", 69, "", 0},
    {"ScrollLock", "", 70, "", 0},
    {"Home", "HOME", 71, "\0G"sv, 0},
    {"Up", "UP", 72, "\0H"sv, 0},
    {"PageUp", "PGUP", 73, "\0I"sv, 0},
    {"KeypadMinus", "", 74, "", '-'},
    {"Left", "LEFT", 75, "\0K"sv, 0},
    {"Keypad5", "", 76, "", 0},
    {"Right", "RIGHT", 77, "\0M"sv, 0},
    {"KeypadPlus", "", 78, "", '+'},
    {"End", "END", 79, "\0O"sv, 0},
    {"Down", "DOWN", 80, "\0P"sv, 0},
    {"PageDown", "PGDN", 81, "\0Q"sv, 0},
    {"Insert", "INS", 82, "\0R"sv, 0},
    {"Delete", "DEL", 83, "\0S"sv, 0},
    {"Intl", "", 86, "", 0},
    {"F11", "", 87, "", 0},
    {"F12", "", 88, "", 0},
};

// By USB usage. The PC numbered its keys by their place on the keyboard,
// so the layout decides the character a key types (through the host's
// text input), never its make code.
constexpr HostKey kHostKeys[] = {
    {4, "KeyA", 30, false},
    {5, "KeyB", 48, false},
    {6, "KeyC", 46, false},
    {7, "KeyD", 32, false},
    {8, "KeyE", 18, false},
    {9, "KeyF", 33, false},
    {10, "KeyG", 34, false},
    {11, "KeyH", 35, false},
    {12, "KeyI", 23, false},
    {13, "KeyJ", 36, false},
    {14, "KeyK", 37, false},
    {15, "KeyL", 38, false},
    {16, "KeyM", 50, false},
    {17, "KeyN", 49, false},
    {18, "KeyO", 24, false},
    {19, "KeyP", 25, false},
    {20, "KeyQ", 16, false},
    {21, "KeyR", 19, false},
    {22, "KeyS", 31, false},
    {23, "KeyT", 20, false},
    {24, "KeyU", 22, false},
    {25, "KeyV", 47, false},
    {26, "KeyW", 17, false},
    {27, "KeyX", 45, false},
    {28, "KeyY", 21, false},
    {29, "KeyZ", 44, false},
    {30, "Digit1", 2, false},
    {31, "Digit2", 3, false},
    {32, "Digit3", 4, false},
    {33, "Digit4", 5, false},
    {34, "Digit5", 6, false},
    {35, "Digit6", 7, false},
    {36, "Digit7", 8, false},
    {37, "Digit8", 9, false},
    {38, "Digit9", 10, false},
    {39, "Digit0", 11, false},
    {40, "Enter", 28, false},
    {41, "Escape", 1, false},
    {42, "Backspace", 14, false},
    {43, "Tab", 15, false},
    {44, "Space", 57, false},
    {45, "Minus", 12, false},
    {46, "Equal", 13, false},
    {47, "BracketLeft", 26, false},
    {48, "BracketRight", 27, false},
    {49, "Backslash", 43, false},
    // The key beside Enter on ISO keyboards, which the browser names as the
    // US keyboard's key in its place.
    {50, "Backslash", 43, false},
    {51, "Semicolon", 39, false},
    {52, "Quote", 40, false},
    {53, "Backquote", 41, false},
    {54, "Comma", 51, false},
    {55, "Period", 52, false},
    {56, "Slash", 53, false},
    {57, "CapsLock", 58, false},
    {58, "F1", 59, false},
    {59, "F2", 60, false},
    {60, "F3", 61, false},
    {61, "F4", 62, false},
    {62, "F5", 63, false},
    {63, "F6", 64, false},
    {64, "F7", 65, false},
    {65, "F8", 66, false},
    {66, "F9", 67, false},
    {67, "F10", 68, false},
    {68, "F11", 87, false},
    {69, "F12", 88, false},
    {71, "ScrollLock", 70, false},
    {73, "Insert", 82, false},
    {74, "Home", 71, false},
    {75, "PageUp", 73, false},
    {76, "Delete", 83, false},
    {77, "End", 79, false},
    {78, "PageDown", 81, false},
    {79, "ArrowRight", 77, false},
    {80, "ArrowLeft", 75, false},
    {81, "ArrowDown", 80, false},
    {82, "ArrowUp", 72, false},
    {83, "NumLock", 69, false},
    {84, "NumpadDivide", 53, false},
    {85, "NumpadMultiply", 55, false},
    {86, "NumpadSubtract", 74, false},
    {87, "NumpadAdd", 78, false},
    {88, "NumpadEnter", 28, false},
    // Without Num Lock the keypad is a second set of cursor keys.
    {89, "Numpad1", 79, true},
    {90, "Numpad2", 80, true},
    {91, "Numpad3", 81, true},
    {92, "Numpad4", 75, true},
    {93, "Numpad5", 76, true},
    {94, "Numpad6", 77, true},
    {95, "Numpad7", 71, true},
    {96, "Numpad8", 72, true},
    {97, "Numpad9", 73, true},
    {98, "Numpad0", 82, true},
    {99, "NumpadDecimal", 83, true},
    {100, "IntlBackslash", 86, false},
    {224, "ControlLeft", 29, false},
    {225, "ShiftLeft", 42, false},
    {226, "AltLeft", 56, false},
    {228, "ControlRight", 29, false},
    {229, "ShiftRight", 54, false},
    {230, "AltRight", 56, false},
};

constexpr std::size_t kUsages = 256;
// Make codes stay below 128 because PcKeyboard marks a release by setting bit 0x80 of the same
// byte.
constexpr std::size_t kMakes = 128;

// Index + 1 of each usage's and make code's row, 0 for none: the window
// looks a key up on every event.
struct Index {
    // Value-initialized, so a usage without a row keeps 0 and reads as "none".
    std::array<std::uint8_t, kUsages> byUsage{};
    std::array<std::uint8_t, kMakes> byMake{};
    // Runs during compilation for kIndex, so a table row with a usage of 256 or more, or a make
    // code of 128 or more, stops the build instead of writing past an array. If two rows had the
    // same usage or the same make code, the later one would win here, whereas the scans by name
    // return the earlier one.
    constexpr Index() {
        for (std::size_t i = 0; i < std::size(kHostKeys); ++i) {
            byUsage[kHostKeys[i].usage] = static_cast<std::uint8_t>(i + 1);
        }
        for (std::size_t i = 0; i < std::size(kPcKeys); ++i) {
            // The make codes have gaps, so a row's position can't stand in for its code: "Intl"
            // has make 86 but sits at position 83, and is stored as 84.
            byMake[kPcKeys[i].make] = static_cast<std::uint8_t>(i + 1);
        }
    }
};
constexpr Index kIndex;

// Positions are stored plus one in a byte. A row at position 255 would be stored as 256, wrap to 0
// and read as "none".
static_assert(std::size(kHostKeys) < 255 && std::size(kPcKeys) < 255);

// The keypad's Enter, beside the main one.
constexpr unsigned kKeypadEnterUsage = 88;
// Both Enter keys carry this make code, so only the usage tells them apart.
constexpr std::uint8_t kEnterMake = 28;
constexpr std::uint8_t kF11Make = 87;
constexpr std::uint8_t kF12Make = 88;

}  // namespace

// Both spans view constant tables that last as long as the program, so callers may keep pointers
// to rows and the string views in them.
std::span<const PcKey> pcKeys() { return kPcKeys; }
std::span<const HostKey> hostKeys() { return kHostKeys; }

// Takes any byte: the range check comes before the array access, so 200 gives null, as does 84,
// which is in range but has no row. Make 28 finds 28 stored and returns the row at position 27,
// Enter.
const PcKey* pcKeyByMake(std::uint8_t make) {
    const std::uint8_t at = make < kMakes ? kIndex.byMake[make] : 0;
    return at == 0 ? nullptr : &kPcKeys[at - 1];
}

// The match is exact, capitals included: "Up" is found, "up" is not.
const PcKey* pcKeyByName(std::string_view name) {
    for (const PcKey& key : kPcKeys) {
        if (key.name == name) {
            return &key;
        }
    }
    return nullptr;
}

const PcKey* pcKeyByScriptName(std::string_view scriptName) {
    // Many rows have an empty script name. Without this test an empty argument would match the
    // first of them, the key "1".
    if (scriptName.empty()) {
        return nullptr;
    }
    for (const PcKey& key : kPcKeys) {
        if (key.scriptName == scriptName) {
            return &key;
        }
    }
    return nullptr;
}

// Several usages may lead to one PC key: 224 and 228 are separate rows, both with make 29. The
// range check matters because `usage` can hold far more than the index covers.
const HostKey* hostKeyByUsage(unsigned usage) {
    const std::uint8_t at = usage < kUsages ? kIndex.byUsage[usage] : 0;
    return at == 0 ? nullptr : &kHostKeys[at - 1];
}

// "Backslash" stands in two rows, usages 49 and 50, and the scan returns the first. Both have make
// 43, so the PC key is the same either way.
const HostKey* hostKeyByCode(std::string_view code) {
    if (code.empty()) {
        return nullptr;
    }
    for (const HostKey& key : kHostKeys) {
        if (key.code == code) {
            return &key;
        }
    }
    return nullptr;
}

std::string_view pressText(const HostKey& key, bool numLock) {
    // With Num Lock on, a keypad key enters nothing from here, yet its make code is unaffected.
    // Numpad1 (make 79) gives "\0O" with Num Lock off and an empty text with it on.
    if (key.keypad && numLock) {
        return {};
    }
    const PcKey* pc = pcKeyByMake(key.make);
    // The view can begin with a zero byte, as the cursor and function keys' texts do, so its
    // length must be used; read as a C string it would look empty.
    return pc != nullptr ? pc->text : std::string_view{};
}

// The key's own text comes first, then its character: Up gives the two bytes "\0H", KeypadMinus
// gives "-", and Ctrl, which has neither, gives an empty string. Building from the view keeps the
// leading zero byte.
std::string deviceText(const PcKey& key) {
    if (!key.text.empty()) {
        return std::string(key.text);
    }
    return key.character != 0 ? std::string(1, key.character) : std::string();
}

// A default result, with `taken` false, hands the key on to the keyboard; Enter without Alt ends
// there too. A repeat of a window key is still taken, but carries no command.
WindowKeys::Press WindowKeys::press(const HostKey& key, bool alt, bool repeat) {
    HostCommand command = HostCommand::None;
    if (key.make == kEnterMake && alt) {
        // Noted per Enter key, since the release may come when Alt is already up and release()
        // isn't told about Alt.
        enterTaken_[key.usage == kKeypadEnterUsage ? 1 : 0] = true;
        command = HostCommand::ToggleFullscreen;
    } else if (key.make == kF11Make) {
        command = HostCommand::ToggleFullscreen;
    } else if (key.make == kF12Make) {
        command = HostCommand::Screenshot;
    } else {
        return {};
    }
    // Holding the key must not toggle or shoot over and over.
    return {true, repeat ? HostCommand::None : command};
}

bool WindowKeys::release(const HostKey& key) {
    if (key.make == kEnterMake) {
        // A reference, so that clearing it below changes the stored flag. The flag is cleared on
        // every Enter release; left set, it would also swallow the release of a later plain Enter.
        // Letting go of one Enter leaves the other's flag alone.
        bool& taken = enterTaken_[key.usage == kKeypadEnterUsage ? 1 : 0];
        const bool was = taken;
        taken = false;
        return was;
    }
    // F11 and F12 need no flag: press() takes them whether Alt is down or not, so their releases
    // are the window's as well.
    return key.make == kF11Make || key.make == kF12Make;
}

}  // namespace gz

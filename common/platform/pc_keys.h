// The keys of the PC keyboard and the host keys that stand for them, as
// data. Every host looks its keys up here: the SDL window by the USB usage
// its scan codes are, the browser page by the KeyboardEvent code, the
// headless scripts by name; the page's on-screen keys and game controllers
// come from the same rows (tools/keytablegen writes them out for the page).
// A key map is one more way into the same rows.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace gz {

// A key of the PC keyboard.
struct PcKey {
    // Its name for the page and for key maps: "Enter", "Up", "A", "F1".
    std::string_view name;
    // Its name in a headless script ("ENTER", "PGUP"); empty where a script
    // names the key by its character, or not at all.
    std::string_view scriptName;
    // Scan code set 1, as the keyboard controller's port shows a press.
    std::uint8_t make;
    // What a press enters into the key buffer by itself ("\r", "\0H");
    // empty for a key whose character comes from the host's layout (the
    // host's text input) or that enters nothing.
    std::string_view text;
    // The character it types where no layout says otherwise (scripts, the
    // page's on-screen keys, game controllers), letters as capitals; 0 for
    // none.
    char character;
};

// A key of the host's keyboard: one PC key may have several (the Enter
// keys, the cursor keys and the keypad's).
struct HostKey {
    std::uint16_t usage;    // the USB HID keyboard usage, which SDL's scan codes are
    std::string_view code;  // the browser's KeyboardEvent.code, which key maps name it by
    std::uint8_t make;      // the PC key it is
    bool keypad;            // it enters the PC key's text only while Num Lock is off
};

std::span<const PcKey> pcKeys();
std::span<const HostKey> hostKeys();

// Null when no PC key matches.
const PcKey* pcKeyByMake(std::uint8_t make);
const PcKey* pcKeyByName(std::string_view name);
const PcKey* pcKeyByScriptName(std::string_view scriptName);
// Null for host keys the PC keyboard lacks (the system keys, media keys).
const HostKey* hostKeyByUsage(unsigned usage);
const HostKey* hostKeyByCode(std::string_view code);

// The text a press of a host key enters by itself, Num Lock as it is.
std::string_view pressText(const HostKey& key, bool numLock);
// The text a device without a layout enters for the PC key: its own text,
// else its character; empty for none.
std::string deviceText(const PcKey& key);

// What a host key asks of the host itself rather than of the program.
enum class HostCommand { None, ToggleFullscreen, Screenshot };

// Alt+Enter, F11 and F12 belong to the window (or the page), not to the
// program: their presses become commands (once per press, not per repeat)
// and neither they nor their releases reach the keyboard. The release of
// an Enter that went down as Alt+Enter is the window's too, even when Alt
// was let go first.
class WindowKeys {
public:
    struct Press {
        bool taken = false;  // the window's key: the keyboard must not see it
        HostCommand command = HostCommand::None;
    };
    Press press(const HostKey& key, bool alt, bool repeat);
    // True when the release is the window's.
    bool release(const HostKey& key);

private:
    bool enterTaken_[2] = {false, false};  // the main Enter, the keypad's
};

}  // namespace gz

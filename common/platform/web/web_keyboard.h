// The browser's keyboard events typed on the PC keyboard (pc_keyboard.h),
// through the shared key tables (pc_keys.h). Pure code (no browser header),
// so the translation is tested natively one event at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/input_map.h"
#include "platform/pc_keyboard.h"
#include "platform/pc_keys.h"

namespace gz {

// A browser KeyboardEvent as the backend passes it on: `code` names the
// physical key ("KeyA", "ArrowLeft", "Numpad8"), `key` is what it types or
// names under the current layout ("a", "ArrowUp", "Enter"), in UTF-8.
struct BrowserKey {
    std::string code;
    std::string key;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
    bool repeat = false;
    // Sent by one of the page's own devices (its on-screen keys, the
    // browser's game controllers), which type PC keys: no key map applies.
    bool device = false;
};

// What a browser key event asks of the page instead of the program.
using WebCommand = HostCommand;

class WebKeyboard {
public:
    static constexpr std::size_t kBufferSize = PcKeyboard::kBufferSize;

    struct Outcome {
        WebCommand command = WebCommand::None;
        // True when the event belongs to the program (or the page's own
        // commands), so the browser must not act on it: no scrolling, no
        // help page for F1. The keys the programs never read stay the
        // browser's: Tab and Shift+Tab, F2 to F10, and Ctrl, Alt or the
        // system key with another key (but AltGr and Alt+Enter).
        bool consumed = false;
    };

    // Types on a PC keyboard of its own.
    WebKeyboard();
    // Types on `keyboard` (the front's), which outlives it.
    explicit WebKeyboard(PcKeyboard& keyboard);
    WebKeyboard(const WebKeyboard&) = delete;
    WebKeyboard& operator=(const WebKeyboard&) = delete;

    // A press or one of its host repeats:
    // - a key that types one printable character under the layout enters
    //   the buffer as its code page 437 byte (characters the code page
    //   lacks are dropped);
    // - Enter, Escape, Backspace and the extended keys (arrows, F1, Home,
    //   End, PgUp, PgDn, Ins, Del, and the keypad's with Num Lock off) enter
    //   it as their key texts;
    // - the port shows the key's set-1 make code;
    // - the browser's keys (see Outcome) touch neither;
    // - Alt+Enter, F11 and F12 touch neither and come back as commands (once
    //   per press, not per repeat).
    // - a key the key map binds (see inputs()) types the PC key it stands
    //   for, whatever the layout makes of it, and is the program's, but with
    //   Ctrl, Alt or the system key (the browser's shortcuts).
    // A full buffer drops further keys, as the BIOS did.
    Outcome press(const BrowserKey& key);
    // A release sets the port to make + 128.
    Outcome release(const BrowserKey& key);
    // The page lost focus: the key the port last showed pressed reads as
    // released, so no arrow stays held.
    void blur() { keyboard_.loseFocus(); }
    // The key map in force.
    InputMap& inputs() { return inputs_; }

    // The oldest key text, or "" when none waits.
    std::string read() { return keyboard_.read(); }
    std::uint8_t port() const { return keyboard_.port(); }
    std::size_t buffered() const { return keyboard_.buffered(); }

private:
    std::unique_ptr<PcKeyboard> own_;
    PcKeyboard& keyboard_;
    WindowKeys windowKeys_;
    InputMap inputs_;
};

// The set-1 make code of a browser key code, 0 for keys the PC lacked.
std::uint8_t makeCodeOfBrowserKey(const std::string& browserCode);

// The browser's event for a press of a PC key by a device without a layout
// (the page's on-screen keys, the browser's game controllers), which
// WebKeyboard turns back into that key; an empty code for keys no such
// device types (Shift, Ctrl).
BrowserKey browserKeyOf(const PcKey& key);

}  // namespace gz

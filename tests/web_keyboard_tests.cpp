// The browser backend's keyboard: browser key events in, the PC's key
// buffer and controller port out, and which events the page keeps from the
// browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/web_keyboard.h"

namespace gz {
namespace {

using namespace std::string_literals;

BrowserKey key(std::string code, std::string name) {
    BrowserKey k;
    k.code = std::move(code);
    k.key = std::move(name);
    return k;
}

std::vector<std::string> drain(WebKeyboard& keyboard) {
    std::vector<std::string> keys;
    for (std::string k = keyboard.read(); !k.empty(); k = keyboard.read()) {
        keys.push_back(k);
    }
    return keys;
}

TEST(WebKeyboard, PressesGiveTheirKeyTextsAndMakeCodes) {
    struct Case {
        BrowserKey key;
        std::string text;  // "" : nothing enters the buffer
        int make;
    };
    BrowserKey shiftedA = key("KeyA", "A");
    const std::vector<Case> cases = {
        {key("KeyA", "a"), "a", 30},
        {shiftedA, "A", 30},
        // The layout decides the character, the position the make code.
        {key("KeyQ", "a"), "a", 16},
        {key("Digit1", "!"), "!", 2},
        {key("Space", " "), " ", 57},
        {key("Comma", "<"), "<", 51},
        {key("KeyE", "\xc3\xa9"), "\x82", 18},  // U+00E9 is code page 437's 0x82
        {key("KeyE", "\xe2\x82\xac"), "", 18},  // the euro sign is not in it
        {key("Enter", "Enter"), "\r", 28},
        {key("NumpadEnter", "Enter"), "\r", 28},
        {key("Escape", "Escape"), "\x1b", 1},
        {key("Backspace", "Backspace"), "\b", 14},
        {key("ArrowLeft", "ArrowLeft"), "\0K"s, 75},
        {key("ArrowRight", "ArrowRight"), "\0M"s, 77},
        {key("ArrowUp", "ArrowUp"), "\0H"s, 72},
        {key("ArrowDown", "ArrowDown"), "\0P"s, 80},
        {key("F1", "F1"), "\0;"s, 59},
        {key("Delete", "Delete"), "\0S"s, 83},
        // The keypad: cursor keys without Num Lock, digits with it.
        {key("Numpad8", "ArrowUp"), "\0H"s, 72},
        {key("Numpad8", "8"), "8", 72},
        {key("ShiftLeft", "Shift"), "", 42},
        {key("MetaLeft", "Meta"), "", 0},
    };
    for (const Case& c : cases) {
        WebKeyboard keyboard;
        keyboard.press(c.key);
        const std::vector<std::string> want =
            c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text};
        EXPECT_EQ(drain(keyboard), want) << c.key.code << " " << c.key.key;
        EXPECT_EQ(keyboard.port(), c.make) << c.key.code;
    }
}

TEST(WebKeyboard, ReleasesAndLostFocusShowTheKeyUp) {
    WebKeyboard keyboard;
    keyboard.press(key("ArrowLeft", "ArrowLeft"));
    keyboard.release(key("ArrowLeft", "ArrowLeft"));
    EXPECT_EQ(keyboard.port(), 75 + 128);
    keyboard.press(key("ArrowDown", "ArrowDown"));
    keyboard.blur();
    EXPECT_EQ(keyboard.port(), 80 + 128);
    keyboard.blur();
    EXPECT_EQ(keyboard.port(), 80 + 128);
}

TEST(WebKeyboard, RepeatsEnterTheBufferUntilItIsFull) {
    WebKeyboard keyboard;
    BrowserKey held = key("KeyX", "x");
    keyboard.press(held);
    held.repeat = true;
    for (int i = 0; i < 20; ++i) {
        keyboard.press(held);
    }
    EXPECT_EQ(keyboard.buffered(), WebKeyboard::kBufferSize);
    EXPECT_EQ(drain(keyboard), std::vector<std::string>(15, "x"));
}

TEST(WebKeyboard, PageKeysAndBrowserShortcuts) {
    WebKeyboard keyboard;
    BrowserKey altEnter = key("Enter", "Enter");
    altEnter.alt = true;
    EXPECT_EQ(keyboard.press(altEnter).command, WebCommand::ToggleFullscreen);
    // Alt let go before Enter: its release is still the page's.
    EXPECT_TRUE(keyboard.release(key("Enter", "Enter")).consumed);
    EXPECT_EQ(keyboard.press(key("F11", "F11")).command, WebCommand::ToggleFullscreen);
    EXPECT_EQ(keyboard.press(key("F12", "F12")).command, WebCommand::Screenshot);
    BrowserKey heldF12 = key("F12", "F12");
    heldF12.repeat = true;
    EXPECT_EQ(keyboard.press(heldF12).command, WebCommand::None);
    EXPECT_EQ(keyboard.buffered(), 0u);
    EXPECT_EQ(keyboard.port(), 0);

    // Ctrl shortcuts are the browser's and type nothing; AltGr (reported as
    // Ctrl with Alt) types.
    BrowserKey reload = key("KeyR", "r");
    reload.ctrl = true;
    EXPECT_FALSE(keyboard.press(reload).consumed);
    BrowserKey altGr = key("KeyQ", "@");
    altGr.ctrl = true;
    altGr.alt = true;
    EXPECT_TRUE(keyboard.press(altGr).consumed);
    EXPECT_EQ(drain(keyboard), std::vector<std::string>{"@"});

    // Keys that would scroll or open help stay with the program.
    for (const char* name : {"ArrowDown", "F1", "Backspace"}) {
        EXPECT_TRUE(keyboard.press(key(name, name)).consumed) << name;
    }
    EXPECT_TRUE(keyboard.press(key("Space", " ")).consumed);
}

TEST(WebKeyboard, KeysNoProgramReadsAreTheBrowsers) {
    BrowserKey altLeft = key("ArrowLeft", "ArrowLeft");
    altLeft.alt = true;
    BrowserKey altD = key("KeyD", "d");
    altD.alt = true;
    for (const BrowserKey& k : {key("Tab", "Tab"), key("F2", "F2"), key("F3", "F3"), key("F5", "F5"), key("F7", "F7"),
                                key("F10", "F10"), altLeft, altD}) {
        WebKeyboard keyboard;
        keyboard.press(key("KeyX", "x"));
        (void)keyboard.read();
        EXPECT_FALSE(keyboard.press(k).consumed) << k.code;
        EXPECT_EQ(keyboard.buffered(), 0u) << k.code;
        EXPECT_EQ(keyboard.port(), 45) << k.code;
        EXPECT_FALSE(keyboard.release(k).consumed) << k.code;
    }
    // An arrow let go while Alt is down still reads as released.
    WebKeyboard keyboard;
    keyboard.press(key("ArrowLeft", "ArrowLeft"));
    keyboard.release(altLeft);
    EXPECT_EQ(keyboard.port(), 75 + 128);
}

}  // namespace
}  // namespace gz

// The page's devices (its on-screen keys, the browser's game controllers)
// type through browser events made from the programs' key tables; those
// events must come back out of the page's keyboard as the very PC keys the
// desktop's devices type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pad_keys.h"
#include "platform/pc_keys.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/web/web_keyboard.h"

namespace gz {
namespace {

struct Typed {
    std::vector<std::string> keys;
    int port;
    bool operator==(const Typed&) const = default;
};

void PrintTo(const Typed& typed, std::ostream* out) {
    *out << "port " << typed.port << ", keys";
    for (const std::string& key : typed.keys) {
        *out << " [";
        for (const char c : key) {
            *out << static_cast<int>(static_cast<unsigned char>(c)) << ' ';
        }
        *out << ']';
    }
}

// What a press of the page's event for `key` types on the page's keyboard.
Typed typedByThePage(const PcKey& key) {
    WebKeyboard keyboard;
    keyboard.press(browserKeyOf(key));
    Typed typed{{}, keyboard.port()};
    for (std::string k = keyboard.read(); !k.empty(); k = keyboard.read()) {
        typed.keys.push_back(k);
    }
    return typed;
}

TEST(PageKeys, EveryKeyADeviceTypesComesOutAsItself) {
    int typable = 0;
    for (const PcKey& key : pcKeys()) {
        if (browserKeyOf(key).code.empty()) {
            continue;
        }
        ++typable;
        // Tab and F2..F10 stay the browser's (see WebKeyboard::Outcome):
        // no program reads them.
        const bool browsers = key.name == "Tab" || (key.make >= 60 && key.make <= 68);
        const Typed typed = browsers ? Typed{{}, 0} : Typed{{deviceText(key)}, key.make};
        EXPECT_EQ(typedByThePage(key), typed) << key.name;
    }
    // Letters, digits, punctuation and the keys with texts of their own.
    EXPECT_GE(typable, 70);
}

TEST(PageKeys, TheBrowsersControllersTypeWhatTheDesktopsDo) {
    for (const PadBinding& binding : padBindings()) {
        const PcKey* key = pcKeyByName(binding.key);
        ASSERT_NE(key, nullptr) << binding.button;
        const PadKey desktop = padKeyOf(static_cast<SDL_GameControllerButton>(binding.sdlButton));
        EXPECT_EQ(typedByThePage(*key), (Typed{{desktop.text}, desktop.make})) << binding.button;
    }
}

}  // namespace
}  // namespace gz

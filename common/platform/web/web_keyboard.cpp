#include "platform/web/web_keyboard.h"

#include <string_view>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace gz {

namespace {

// The key text of a named key, by its name under the layout, which is the
// code of the key that has that name alone (the keypad's keys are named
// "ArrowUp" and so on while Num Lock is off, and type their digits while it
// is on). "" for keys that add nothing to the buffer.
std::string_view namedKeyText(std::string_view name) {
    const HostKey* named = hostKeyByCode(name);
    return named != nullptr && !named->keypad ? pressText(*named, false) : std::string_view{};
}

// F2..F10 as their number, else 0.
bool isFunctionKeyTwoToTen(const HostKey* key) { return key != nullptr && key->make >= 60 && key->make <= 68; }

// Keys neither program reads are left to the browser, so its own keys work
// on the page: Ctrl, Alt or the system key with another key make a browser
// shortcut (Ctrl with Alt is how some hosts report AltGr, which types
// characters), Tab moves between the page's buttons, and F2 to F10 find,
// reload and so on; the programs' screens take F1 only.
bool isBrowserKey(const BrowserKey& key, const HostKey* host) {
    if (key.code == "Tab" || isFunctionKeyTwoToTen(host)) {
        return true;
    }
    return key.ctrl != key.alt || key.meta;
}

// Whether the program has a use for the key: it names a key with a text,
// or types one character.
bool typesSomething(const BrowserKey& key) { return !namedKeyText(key.key).empty() || singleCodePoint(key.key) >= 0; }

}  // namespace

WebKeyboard::WebKeyboard() : own_(std::make_unique<PcKeyboard>()), keyboard_(*own_) {}

WebKeyboard::WebKeyboard(PcKeyboard& keyboard) : keyboard_(keyboard) {}

std::uint8_t makeCodeOfBrowserKey(const std::string& code) {
    const HostKey* key = hostKeyByCode(code);
    return key != nullptr ? key->make : 0;
}

BrowserKey browserKeyOf(const PcKey& pc) {
    BrowserKey key;
    for (const HostKey& host : hostKeys()) {
        if (host.make == pc.make && !host.keypad && !host.code.empty()) {
            // A key with a text of its own is named as the key that has
            // that name alone is coded.
            key.code = std::string(host.code);
            key.key = !pc.text.empty() ? key.code : pc.character != 0 ? std::string(1, pc.character) : std::string();
            break;
        }
    }
    if (key.key.empty()) {
        key.code.clear();
    }
    return key;
}

WebKeyboard::Outcome WebKeyboard::press(const BrowserKey& key) {
    const HostKey* host = hostKeyByCode(key.code);
    if (host != nullptr) {
        if (const WindowKeys::Press window = windowKeys_.press(*host, key.alt, key.repeat); window.taken) {
            return {window.command, true};
        }
    }
    const bool shortcut = key.ctrl != key.alt || key.meta;
    if (host != nullptr && !key.device && !key.repeat) {
        inputs_.pressed(std::string(host->code));
    }
    if (host != nullptr && !key.device && !shortcut) {
        if (const PcKey* mapped = inputs_.press(*host); mapped != nullptr) {
            keyboard_.press(deviceText(*mapped), mapped->make);
            return {WebCommand::None, true};
        }
    }
    if (isBrowserKey(key, host)) {
        return {};
    }
    const std::uint8_t make = host != nullptr ? host->make : 0;
    if (const std::string_view text = namedKeyText(key.key); !text.empty()) {
        keyboard_.press(text, make);
        return {WebCommand::None, true};
    }
    if (const long cp = singleCodePoint(key.key); cp >= 0) {
        const int byte = cp437FromUnicode(static_cast<char32_t>(cp));
        keyboard_.press(byte >= 0 ? std::string(1, static_cast<char>(byte)) : std::string(), make);
        return {WebCommand::None, true};
    }
    keyboard_.press({}, make);
    return {};
}

WebKeyboard::Outcome WebKeyboard::release(const BrowserKey& key) {
    const HostKey* host = hostKeyByCode(key.code);
    if (host != nullptr && windowKeys_.release(*host)) {
        return {WebCommand::None, true};
    }
    // Every release shows, also one with a modifier pressed meanwhile, so
    // no arrow stays held on the port.
    if (host != nullptr) {
        const std::uint8_t make = key.device ? host->make : inputs_.release(*host);
        keyboard_.release(make);
        if (make != host->make) {
            return {WebCommand::None, true};
        }
    }
    return {WebCommand::None, !isBrowserKey(key, host) && typesSomething(key)};
}

}  // namespace gz

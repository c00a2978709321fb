// The page's Key map dialog (web/keymap.js) works through the program: it
// chooses with the same KeyChoices as the window's key setup, and the file
// is read, refused and written exactly as on the desktop (key_map_store.h),
// so the map it saves is in force at once. The dialog's calls are
// Module.gzorbKeyMap's; texts pass as lines of tab-separated fields.
#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/key_choices.h"
#include "platform/key_map_store.h"
#include "platform/mappable_keys.h"
#include "platform/web/web_host.h"
#include "platform/web/web_page.h"

// clang-format off
EM_JS(void, gzOfferKeyMap, (), {
    const text = (pointer) => UTF8ToString(pointer);
    // Calls `call` with `value` in the program's memory for the time of the call.
    const withText = (value, call) => {
        const size = lengthBytesUTF8(value) + 1;
        const pointer = _malloc(size);
        stringToUTF8(value, pointer, size);
        try {
            return call(pointer);
        } finally {
            _free(pointer);
        }
    };
    Module.gzorbKeyMap = {
        open: () => text(_gzorb_keymap_open()),
        rows: () => text(_gzorb_keymap_rows()),
        choose: (input, key) => text(withText(input, (i) => withText(key, (k) => _gzorb_keymap_choose(i, k)))),
        reset: (key) => text(withText(key, (k) => _gzorb_keymap_reset(k))),
        save: () => text(_gzorb_keymap_save()),
        reload: () => text(_gzorb_keymap_reload()),
    };
});
// clang-format on

namespace gz {

namespace {

// The dialog's choices while it is open.
struct Session {
    KeyMapFile file;
    KeyChoices choices{"", {}};
};
std::optional<Session> session;

// The answer handed to the page, kept until the next call.
const char* answer(std::string text) {
    static std::string kept;
    kept = std::move(text);
    return kept.c_str();
}

const std::string& program(const WebHost& host) { return host.options().title; }

// Puts the running program's map from `file` in force.
void useMapOf(WebHost& host, const KeyMapFile& file) {
    KeyMap map = file.mapOf(program(host));
    host.useKeyMap(map.empty() ? nullptr : std::make_shared<const KeyMap>(std::move(map)));
}

}  // namespace

void offerKeyMapToPage() { gzOfferKeyMap(); }

void WebHost::fromPageEvent(const std::function<void()>& work) {
    const bool was = std::exchange(inPageEvent_, true);
    work();
    inPageEvent_ = was;
}

// While a name is typed the keyboard's own letters are typed.
void WebHost::typingChanged(bool typing) {
    typing_ = typing;
    keyboard_->inputs().setTyping(typing);
}

void WebHost::useKeyMap(std::shared_ptr<const KeyMap> map) {
    keyboard_->inputs().use(map);
    page::padMap(padMapText(map.get()).c_str());
}

std::string padMapText(const KeyMap* map) {
    std::string text;
    if (map != nullptr) {
        for (const KeyBinding& binding : map->bindings()) {
            if (padInputByName(binding.input)) {
                text += binding.input + "\t" + binding.key + "\n";
            }
        }
    }
    return text;
}

}  // namespace gz

extern "C" {

// Starts choosing from the file as it is now; returns "" or why the file is
// refused ("line 3: unknown key 'Keyy'"), and choosing then starts afresh.
EMSCRIPTEN_KEEPALIVE const char* gzorb_keymap_open() {
    gz::WebHost* host = gz::WebHost::current_;
    if (host == nullptr) {
        return gz::answer("the program is not running");
    }
    const gz::LoadedKeyMap loaded = gz::KeyMapStore(host->files(), "").load();
    gz::session.emplace();
    gz::session->file = loaded.file;
    gz::session->choices = gz::KeyChoices(gz::program(*host), loaded.file.bindingsOf(gz::program(*host)));
    return gz::answer(loaded.why);
}

// The running program's keys as chosen so far, a line each:
// KEY<tab>WHAT IT DOES<tab>the inputs that type it, parted by spaces.
EMSCRIPTEN_KEEPALIVE const char* gzorb_keymap_rows() {
    gz::WebHost* host = gz::WebHost::current_;
    std::string rows;
    if (host != nullptr && gz::session) {
        for (const gz::MappableKey& key : gz::mappableKeys(gz::program(*host))) {
            std::string inputs;
            for (const std::string& input : gz::session->choices.inputsOf(*gz::pcKeyByName(key.key))) {
                inputs += (inputs.empty() ? "" : " ") + input;
            }
            rows += std::string(key.key) + "\t" + std::string(key.what) + "\t" + inputs + "\n";
        }
    }
    return gz::answer(rows);
}

// Makes `input` type `key`: "1<tab>" and a note of what changed besides, or
// "0<tab>" and why not.
EMSCRIPTEN_KEEPALIVE const char* gzorb_keymap_choose(const char* input, const char* key) {
    const gz::PcKey* pc = gz::pcKeyByName(key);
    if (!gz::session || pc == nullptr) {
        return gz::answer("0\tno such key");
    }
    std::string note;
    const std::string why = gz::session->choices.choose(input, *pc, note);
    return gz::answer(why.empty() ? "1\t" + note : "0\t" + why);
}

// Gives `key` (every key, for "") its own inputs back.
EMSCRIPTEN_KEEPALIVE const char* gzorb_keymap_reset(const char* key) {
    if (gz::session) {
        gz::session->choices.reset(key[0] == '\0' ? nullptr : gz::pcKeyByName(key));
    }
    return gz::answer("");
}

// Writes the file with the choices, keeping the other program's section,
// and puts the map in force; returns "" or why not.
EMSCRIPTEN_KEEPALIVE const char* gzorb_keymap_save() {
    gz::WebHost* host = gz::WebHost::current_;
    if (host == nullptr || !gz::session) {
        return gz::answer("the program is not running");
    }
    gz::session->file.sections[gz::program(*host)] = gz::session->choices.bindings();
    gz::KeyMapStore store(host->files(), "");
    gz::WriteOutcome written;
    host->fromPageEvent([&] { written = store.save(gz::session->file); });
    if (!written) {
        return gz::answer("not saved: " + written.reason());
    }
    gz::useMapOf(*host, gz::session->file);
    return gz::answer("");
}

// Reads the file again (an import brought a new one) and puts it in force;
// returns "" or the line that says why it is refused (the usual keys are
// then in force).
EMSCRIPTEN_KEEPALIVE const char* gzorb_keymap_reload() {
    gz::WebHost* host = gz::WebHost::current_;
    if (host == nullptr) {
        return gz::answer("");
    }
    const gz::LoadedKeyMap loaded = gz::KeyMapStore(host->files(), "").load();
    gz::useMapOf(*host, loaded.file);
    return gz::answer(loaded.refusal);
}
}

/*
 * Edits one program's list of bindings and keeps beside it the inputs chosen during this setup. A
 * choice is first put into canonical spelling and checked against those earlier choices, and only
 * then are the bindings it displaces removed and its own added. Lookups build a fresh KeyMap from
 * the list, so they follow the latest edit. Forgetting a choice leaves its binding in force, while
 * a reset drops both.
 */
#include "platform/key_choices.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "platform/mappable_keys.h"

namespace gz {

namespace {

enum class InputKind { Keyboard, Pad, Joystick };

// A name that does not parse as a controller input counts as a keyboard key, known or not.
InputKind kindOf(const std::string& input) {
    if (const std::optional<PadInput> pad = padInputByName(input)) {
        return pad->kind == PadInput::Kind::Standard ? InputKind::Pad : InputKind::Joystick;
    }
    return InputKind::Keyboard;
}

// The PC key an input stands for by itself, with no map; null where that
// is none or depends on Num Lock (the keypad's).
const PcKey* ownKeyOf(const std::string& input) {
    if (const std::optional<PadInput> pad = padInputByName(input)) {
        return KeyMap().keyOf(*pad);
    }
    const HostKey* host = hostKeyByCode(input);
    return host != nullptr && !host->keypad ? pcKeyByMake(host->make) : nullptr;
}

// What the program does with `key`, or its name for a key it reads not as
// a command.
std::string whatOf(std::string_view program, std::string_view key) {
    for (const MappableKey& mappable : mappableKeys(program)) {
        if (mappable.key == key) {
            return std::string(mappable.what);
        }
    }
    // A copy is changed, as the view's text belongs to the caller; "Up" becomes "UP". The unsigned
    // char parameter keeps toupper defined for bytes above 127.
    std::string name(key);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
}

bool readsAsCommand(std::string_view program, const PcKey& key) {
    const std::span<const MappableKey> keys = mappableKeys(program);
    return std::any_of(keys.begin(), keys.end(), [&](const MappableKey& k) { return k.key == key.name; });
}

}  // namespace

KeyChoices::KeyChoices(std::string program, std::vector<KeyBinding> bindings)
    : program_(std::move(program)), bindings_(std::move(bindings)) {}

std::vector<std::string> KeyChoices::inputsOf(const PcKey& key) const {
    const KeyMap map(bindings_);
    std::vector<std::string> names;
    // Host keys at different places can share one code name, which should be listed once.
    auto add = [&names](std::string_view name) {
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.emplace_back(name);
        }
    };
    for (const HostKey& host : hostKeys()) {
        const PcKey* mapped = map.keyOf(host);
        // A mapping hides the key's own meaning: with KeyA bound to Up, KeyA is listed for Up and
        // no longer for A. Unmapped keypad keys are left out, as what they type depends on Num
        // Lock.
        if (mapped != nullptr ? mapped->make == key.make : host.make == key.make && !host.keypad) {
            add(host.code);
        }
    }
    for (std::size_t i = 0; i < padControls().size(); ++i) {
        const PadInput input{PadInput::Kind::Standard, static_cast<std::uint8_t>(i)};
        if (const PcKey* mapped = map.keyOf(input); mapped != nullptr && mapped->make == key.make) {
            add(padInputName(input));
        }
    }
    // Inputs of other controllers have no default keys and no table to walk, so they come from the
    // bindings themselves. The key names are compared exactly, which needs bindings in canonical
    // spelling.
    for (const KeyBinding& binding : bindings_) {
        if (kindOf(binding.input) == InputKind::Joystick && binding.key == key.name) {
            add(binding.input);
        }
    }
    return names;
}

std::string KeyChoices::choose(const std::string& name, const PcKey& key, std::string& note) {
    std::string input = name;
    std::string keyName(key.name);
    if (const std::string why = checkBinding(input, keyName); !why.empty()) {
        return why;
    }
    // Choosing the same input for the same key again is allowed; only a different key is refused.
    for (const KeyBinding& chosen : chosen_) {
        if (chosen.input == input && chosen.key != key.name) {
            return input + " is chosen for " + whatOf(program_, chosen.key) + " already";
        }
    }
    // Taken before the bindings change, as the note tells what the input typed until now.
    const KeyMap before(bindings_);
    const PcKey* was = nullptr;
    if (const std::optional<PadInput> pad = padInputByName(input)) {
        was = before.keyOf(*pad);
    } else if (const HostKey* host = hostKeyByCode(input)) {
        was = before.keyOf(*host);
        was = was != nullptr ? was : pcKeyByMake(host->make);
    }
    const InputKind kind = kindOf(input);
    // Drops the input's old binding and the key's others of this kind. If KeyA and PadA stand for
    // Up, choosing KeyB for Up removes KeyA's line and keeps PadA's.
    std::erase_if(bindings_, [&](const KeyBinding& b) {
        return b.input == input || (b.key == key.name && kindOf(b.input) == kind);
    });
    // An input chosen for its own key needs no line: taking the others away
    // gives it back.
    if (const PcKey* own = ownKeyOf(input); own == nullptr || own->make != key.make) {
        bindings_.push_back({input, std::string(key.name)});
    }
    chosen_.push_back({input, std::string(key.name)});
    // The note is written only when the program loses a command key by the choice; otherwise the
    // caller's string stays as it was.
    if (was != nullptr && was->make != key.make && readsAsCommand(program_, *was)) {
        note = input + " no longer types " + whatOf(program_, was->name);
    }
    return "";
}

// The binding stays in force, but its input may now be chosen for another key.
void KeyChoices::reopen(const PcKey& key) {
    std::erase_if(chosen_, [&](const KeyBinding& b) { return b.key == key.name; });
}

void KeyChoices::reset(const PcKey* key) {
    std::erase_if(bindings_, [&](const KeyBinding& b) { return key == nullptr || b.key == key->name; });
    std::erase_if(chosen_, [&](const KeyBinding& b) { return key == nullptr || b.key == key->name; });
}

}  // namespace gz

// The bindings a key setup makes for one program, key by key: the window's
// setup screen (key_setup.h) and the page's Key map dialog both choose
// through it, so a player's choice means the same on either.
#pragma once

#include <string>
#include <vector>

#include "platform/key_map.h"

namespace gz {

// The bindings a setup makes for one program, key by key.
class KeyChoices {
public:
    KeyChoices(std::string program, std::vector<KeyBinding> bindings);

    const std::vector<KeyBinding>& bindings() const { return bindings_; }
    // The names of the inputs that type `key` under these bindings: the
    // keyboard's, then the controllers'.
    std::vector<std::string> inputsOf(const PcKey& key) const;
    // Makes `input` stand for `key`, in place of what the input stood for
    // and of the key's earlier input of the same kind (keyboard, standard
    // controller, other controller); its other kinds stay. Empty, or why
    // not: an input this setup chose for another key already. A note of
    // the key the input no longer types goes to `note`.
    // The input is named as a key map names it; one the file would refuse
    // (F11, F12, no such key) is refused here.
    std::string choose(const std::string& input, const PcKey& key, std::string& note);
    // Forgets what this setup chose for `key`, as going back to it does.
    void reopen(const PcKey& key);
    // Takes away every binding to `key` (to every key, for null), which
    // gives it back its own inputs where they are not bound elsewhere.
    void reset(const PcKey* key);

private:
    std::string program_;
    std::vector<KeyBinding> bindings_;
    // Inputs chosen in this setup, and the key each was chosen for.
    std::vector<KeyBinding> chosen_;
};

}  // namespace gz

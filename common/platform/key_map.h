// Key maps: which host key or controller input types which PC key, for one
// program, and the small text file both programs keep them in.
//
// A map only adds to the key tables (pc_keys.h, pad_keys.h): a host key or
// controller input it names stands for the PC key it is bound to, and
// everything it does not name stays as the tables have it. The hosts'
// translators consult it before their own lookups (see InputMap).
//
// The file, GZKEYS.TXT in the folder in use (or --keys FILE):
//   # a comment, to the end of the line
//   [gzorb]                  the game's bindings follow
//   KeyA = Left              INPUT = KEY
//   PadStart = P
//   [gzorbd]                 the designer's
//   JoyButton2 = Space
// INPUT is a host key by its place on the keyboard, as the browser's
// KeyboardEvent.code names it whatever the layout prints on it (KeyA,
// Digit1, ArrowLeft, Numpad4, Enter), a control of the standard controller
// layout (PadA, PadDpadUp, PadLeftStickLeft, PadLeftTrigger) or an input
// of a controller without it (JoyButton3, JoyAxis1-, JoyHat0Up); KEY is a
// PC key by its name in pc_keys.h (Left, Enter, A, 1, Comma, F1). Names are
// matched without regard to letter case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/pad_keys.h"
#include "platform/pc_keys.h"

namespace gz {

// The programs whose keys a file maps, as its sections name them.
inline constexpr std::string_view kKeyMapPrograms[] = {"gzorb", "gzorbd"};
inline constexpr const char* kKeyMapFileName = "GZKEYS.TXT";
// The longest file read: a map of every key with comments is a few KB.
constexpr std::size_t kLongestKeyMapBytes = 64 * 1024;

// One line of a map: an input (a host key's code, a controller input's
// name) and the PC key it stands for, both in their canonical spelling.
struct KeyBinding {
    std::string input;
    std::string key;
    bool operator==(const KeyBinding&) const = default;
};

class KeyMap {
public:
    // A map that binds nothing: every key as the tables have it.
    KeyMap() = default;
    // Binds `input` to the PC key `key` (canonical names, as
    // checkBinding accepts them).
    explicit KeyMap(const std::vector<KeyBinding>& bindings);

    bool empty() const { return bindings_.empty(); }
    const std::vector<KeyBinding>& bindings() const { return bindings_; }

    // The PC key a host key stands for in place of its own; null where the
    // map leaves it its own.
    const PcKey* keyOf(const HostKey& key) const;
    // The PC key a controller input stands for: the map's, else the
    // standard layout's own; null for none.
    const PcKey* keyOf(PadInput input) const;

private:
    std::vector<KeyBinding> bindings_;
    std::array<std::uint8_t, 256> byUsage_{};  // make codes, 0 for none
    std::map<PadInput, std::uint8_t> byPadInput_;
};

// Checks one binding as written: "" when it can be made, with the names
// put into their canonical spelling, else why not ("unknown key 'Keyy'").
std::string checkBinding(std::string& input, std::string& key);

// A whole file: each program's bindings in the order written.
struct KeyMapFile {
    std::map<std::string, std::vector<KeyBinding>, std::less<>> sections;
    // The program's bindings and map; none for a program the file has no
    // section for.
    std::vector<KeyBinding> bindingsOf(std::string_view program) const;
    KeyMap mapOf(std::string_view program) const { return KeyMap(bindingsOf(program)); }
};

// Why a file is refused: the line (counted from 1; 0 for the whole file)
// and the reason.
struct KeyMapRefusal {
    int line = 0;
    std::string reason;
};

// Reads a file's text. Refused: a byte that is no text (a control
// character), a line that is neither a section, a binding nor a comment, a
// section of no program, a binding before any section, a name of no key or
// input, F11 or F12 (the window's own keys), and an input bound to two PC
// keys in one section. Nothing of a refused file is used.
std::variant<KeyMapFile, KeyMapRefusal> parseKeyMapFile(std::string_view text);
// The text of a file: a head saying how it is written, then both programs'
// sections, each with its bindings.
std::string keyMapFileText(const KeyMapFile& file);

}  // namespace gz

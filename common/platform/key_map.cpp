/*
 * Turns key map text into bindings, bindings into lookup tables, and bindings back into text.
 * Parsing goes line by line, passes each binding through checkBinding for its canonical spelling,
 * and stops at the first refusal with its line number. A KeyMap then resolves the names once, into
 * make codes by USB usage and by controller input, so a key press needs no name comparison. The
 * writer puts out the same INPUT = KEY form that the parser reads.
 */
#include "platform/key_map.h"

#include <algorithm>
#include <cctype>

#include "platform/printable.h"

namespace gz {

namespace {

// Ignores case. The sizes are compared first, as std::equal reads as many characters from b as a
// has.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const HostKey* hostKeyNamed(std::string_view name) {
    for (const HostKey& key : hostKeys()) {
        if (sameName(key.code, name)) {
            return &key;
        }
    }
    return nullptr;
}

const PcKey* pcKeyNamed(std::string_view name) {
    for (const PcKey& key : pcKeys()) {
        if (sameName(key.name, name)) {
            return &key;
        }
    }
    return nullptr;
}

// Makes file text printable before it goes into a message, with 40 as the length limit.
std::string quoted(std::string_view text) { return "'" + printableForMessage(std::string(text), 40) + "'"; }

std::string_view trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return {};
    }
    // The first search found a character that is not blank, so the second cannot fail. For "  Up "
    // start is 2 and the last such character is at 3, giving length 2.
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

}  // namespace

// Bindings to an unknown PC key are dropped. Where an input is bound twice, the later binding
// overwrites the earlier in the tables.
KeyMap::KeyMap(const std::vector<KeyBinding>& bindings) {
    for (const KeyBinding& binding : bindings) {
        const PcKey* key = pcKeyNamed(binding.key);
        if (key == nullptr) {
            continue;
        }
        bindings_.push_back(binding);
        if (const std::optional<PadInput> pad = padInputByName(binding.input)) {
            byPadInput_[*pad] = key->make;
            continue;
        }
        // Every host key of the name: the ISO keyboard's key beside Enter
        // is named as the US one's in its place.
        for (const HostKey& host : hostKeys()) {
            if (sameName(host.code, binding.input)) {
                byUsage_[host.usage] = key->make;
            }
        }
    }
}

const PcKey* KeyMap::keyOf(const HostKey& key) const {
    // 0 marks a usage without a binding, and a usage beyond the table is treated alike. Null tells
    // the caller to use the key's own meaning.
    const std::uint8_t make = key.usage < byUsage_.size() ? byUsage_[key.usage] : 0;
    return make != 0 ? pcKeyByMake(make) : nullptr;
}

const PcKey* KeyMap::keyOf(PadInput input) const {
    // A binding comes before the standard layout's default. An input of another controller has no
    // default, so without a binding it gives null.
    if (const auto found = byPadInput_.find(input); found != byPadInput_.end()) {
        return pcKeyByMake(found->second);
    }
    if (input.kind == PadInput::Kind::Standard && input.index < padControls().size()) {
        return pcKeyByName(padControls()[input.index].key);
    }
    return nullptr;
}

// Both arguments are rewritten to the tables' spelling, so "keya" and "up" become "KeyA" and "Up".
// The rewriting goes step by step: after a refusal the key may already be changed, so callers
// should use the names only when the result is empty.
std::string checkBinding(std::string& input, std::string& key) {
    const PcKey* pc = pcKeyNamed(key);
    if (pc == nullptr) {
        return "unknown PC key " + quoted(key);
    }
    key = std::string(pc->name);
    if (const std::optional<PadInput> pad = padInputByName(input)) {
        input = padInputName(*pad);
        return "";
    }
    const HostKey* host = hostKeyNamed(input);
    if (host == nullptr) {
        return "unknown key " + quoted(input);
    }
    input = std::string(host->code);
    // Tested after the rewriting, so "f11" is refused as well.
    if (input == "F11" || input == "F12") {
        return input + " is the window's own key (" + (input == "F11" ? "fullscreen" : "screenshot") +
               ") and cannot be mapped";
    }
    return "";
}

std::vector<KeyBinding> KeyMapFile::bindingsOf(std::string_view program) const {
    // A program without a section gets an empty list, the same as one whose section is empty.
    const auto found = sections.find(program);
    return found != sections.end() ? found->second : std::vector<KeyBinding>{};
}

std::variant<KeyMapFile, KeyMapRefusal> parseKeyMapFile(std::string_view text) {
    KeyMapFile file;
    std::vector<KeyBinding>* section = nullptr;
    // Where each section began and each input of the current one was bound.
    std::map<std::string, int, std::less<>> sectionLines;
    std::map<std::string, std::pair<std::string, int>> boundAt;
    int lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        ++lineNumber;
        // The last line may lack its newline: end is then the text's size, and start moves past it
        // to finish the loop. A newline at the very end adds no further line to the count.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Lets files with CR LF line ends through; the check below would refuse the CR.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Runs before the comment is cut off, so control characters are refused there too. The
        // cast matters where char is signed: bytes of UTF-8 text would be negative and fall below
        // 0x20.
        for (const char c : line) {
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) {
                return KeyMapRefusal{lineNumber, "not text (a control character, byte " +
                                                     std::to_string(static_cast<unsigned char>(c)) + ")"};
            }
        }
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            // The closing bracket is tested first, so a lone "[" never reaches the size() - 2,
            // which would wrap round. For "[gzorb]", of 7 characters, the name is the 5 after the
            // bracket. Section names must match in case.
            const std::string_view name = line.back() == ']' ? trimmed(line.substr(1, line.size() - 2)) : "";
            const auto program = std::find(std::begin(kKeyMapPrograms), std::end(kKeyMapPrograms), name);
            if (line.back() != ']' || program == std::end(kKeyMapPrograms)) {
                return KeyMapRefusal{lineNumber, "not a section of gzorb or gzorbd: " + quoted(line)};
            }
            if (const auto seen = sectionLines.find(name); seen != sectionLines.end()) {
                return KeyMapRefusal{lineNumber, "[" + std::string(name) + "] again (first on line " +
                                                     std::to_string(seen->second) + ")"};
            }
            sectionLines.emplace(std::string(name), lineNumber);
            section = &file.sections[std::string(name)];
            // Inputs are unique within a section only; both programs may bind the same one.
            boundAt.clear();
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return KeyMapRefusal{lineNumber, "not INPUT = KEY, a [section] or a # comment: " + quoted(line)};
        }
        std::string input(trimmed(line.substr(0, equals)));
        std::string key(trimmed(line.substr(equals + 1)));
        if (section == nullptr) {
            return KeyMapRefusal{lineNumber, "a binding before the first [gzorb] or [gzorbd]"};
        }
        // Must come before the search for duplicates, which compares canonical names: "keya = up"
        // after "KeyA = Up" is then seen as a repeat and skipped, while "keya = Down" is refused
        // with the first one's line.
        if (const std::string why = checkBinding(input, key); !why.empty()) {
            return KeyMapRefusal{lineNumber, why};
        }
        if (const auto bound = boundAt.find(input); bound != boundAt.end()) {
            if (bound->second.first != key) {
                return KeyMapRefusal{lineNumber, input + " stands for " + bound->second.first + " on line " +
                                                     std::to_string(bound->second.second) + " already, not also for " +
                                                     key};
            }
            continue;
        }
        boundAt.emplace(input, std::make_pair(key, lineNumber));
        section->push_back({input, key});
    }
    return file;
}

std::string keyMapFileText(const KeyMapFile& file) {
    std::string text =
        "# Keys for gzorb and gzorbd: which key or controller input types which PC key.\n"
        "# One binding a line, INPUT = KEY, in the section of the program it is for.\n"
        "# INPUT is a key by its place on the keyboard, named as on a US keyboard\n"
        "# whatever the layout prints on it (KeyA, Digit1, ArrowLeft, Numpad4, Space,\n"
        "# Enter, ShiftLeft), a control of a game controller with the standard layout\n"
        "# (PadA, PadB, PadX, PadY, PadBack, PadStart, PadGuide, PadLeftShoulder,\n"
        "# PadRightShoulder, PadLeftTrigger, PadRightTrigger, PadLeftStick, PadDpadUp,\n"
        "# PadDpadDown, PadDpadLeft, PadDpadRight, PadLeftStickLeft, PadRightStickUp),\n"
        "# or an input of a controller without that layout (JoyButton0, JoyAxis1-,\n"
        "# JoyAxis1+, JoyHat0Up). KEY is a PC key: A to Z, 0 to 9, Up, Down, Left,\n"
        "# Right, Enter, Escape, Space, Backspace, Comma, Period, F1 to F10.\n"
        "# What is not named here stays as it is; an input stands for one PC key; an\n"
        "# input bound to an arrow is held and repeats. Typed names (a high score, a\n"
        "# file name) take the keyboard's own letters. F11 and F12 stay the window's.\n"
        "# `gzorb --keys-setup` and `gzorbd --keys-setup` write this file.\n";
    // Goes by the list of programs, not by the sections present, so the order is fixed and a
    // program without bindings still gets its heading. Bindings keep their order within a section.
    for (const std::string_view program : kKeyMapPrograms) {
        text += "\n[" + std::string(program) + "]\n";
        if (const auto found = file.sections.find(program); found != file.sections.end()) {
            for (const KeyBinding& binding : found->second) {
                text += binding.input + " = " + binding.key + "\n";
            }
        }
    }
    return text;
}

}  // namespace gz

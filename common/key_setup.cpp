/*
 * Asks for a host input for each mappable key in turn and writes the answers to the key map file.
 * The constructor loads the file and fills the choices from the program's section; ask then loops,
 * drawing the screen, waiting for one press and changing the choices, the position or the message
 * that the next draw shows. Choices stay in memory until save puts them into the loaded file and
 * hands it to the store, so leaving earlier writes nothing.
 */
#include "key_setup.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/key_choices.h"
#include "platform/key_map_store.h"
#include "platform/mappable_keys.h"
#include "platform/platform.h"
#include "text.h"

namespace gz {

namespace {

// The list takes rows 5 to 20 and the rule row 21; the message and prompts sit at fixed rows from
// 22 down, so a longer list would collide with them.
constexpr int kFirstRow = 5;
constexpr int kListRows = 16;
// Follows from the widths in draw: a line starts at column 2 and spends 1 + 9 + 1 + 25 = 36
// characters before the inputs, which fill columns 38 to 80.
constexpr int kInputsColumn = 38;

// A line of exactly `width` characters: cut, or filled with spaces, so it
// covers what was printed there before.
std::string fitted(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// The names that fit whole in `width` columns, and "+N" for those that do
// not: a name cut in the middle reads as another name.
std::string namesFitting(const std::vector<std::string>& names, std::size_t width) {
    std::string shown;
    std::size_t count = 0;
    for (const std::string& name : names) {
        const std::string longer = shown + (shown.empty() ? "" : " ") + name;
        const std::size_t left = names.size() - count - 1;
        // Keeps room for " +N" while names remain. In 10 columns "Up", "Left", "Right" give "Up
        // Left +1"; in 8, "Up Left" leaves no room for " +1", so the result is "Up +2".
        const std::size_t roomForRest = left == 0 ? 0 : 2 + std::to_string(left).size();
        if (longer.size() + roomForRest > width) {
            break;
        }
        shown = longer;
        ++count;
    }
    if (count < names.size()) {
        shown += (shown.empty() ? "+" : " +") + std::to_string(names.size() - count);
    }
    return fitted(shown, width);
}

class SetupScreen {
public:
    SetupScreen(Platform& platform, KeyMapStore& store, const std::string& program)
        : platform_(platform),
          screen_(platform.screen()),
          store_(store),
          program_(program),
          keys_(mappableKeys(program)),
          choices_(program, {}) {
        LoadedKeyMap loaded = store_.load();
        if (!loaded.refusal.empty()) {
            message_ = "The file is refused, " + loaded.why + "; saving replaces it";
            refused_ = true;
        }
        file_ = std::move(loaded.file);
        choices_ = KeyChoices(program, file_.bindingsOf(program_));
    }

    // Runs until saved or left; closing the window leaves as F10 does.
    void run() {
        try {
            ask();
        } catch (const ProgramTerminated&) {
            // Goes on to runFromCommandLine, which ends the program as the signal asked.
            throw;
        } catch (const ProgramEnd&) {
            if (!saved_) {
                leave();
            }
        }
    }

private:
    void leave() { platform_.tell("key setup left; " + store_.shown() + " not written"); }

    void ask() {
        screen_.setMode(VideoMode::Graphics);
        drawFrame();
        // Presses from before the screen showed are no answers.
        while (!platform_.takePressedInput().empty()) {
        }
        for (;;) {
            draw();
            std::string input;
            while (input.empty()) {
                platform_.inkey();
                input = platform_.takePressedInput();
            }
            // Tested after the wait, so the "Saved" message shows until a press, and before F10,
            // which would report the file as not written.
            if (saved_) {
                return;
            }
            message_.clear();
            refused_ = false;
            if (input == "F10") {
                leave();
                return;
            }
            if (input == "F3") {
                if (at_ > 0) {
                    --at_;
                    choices_.reopen(key(at_));
                }
            } else if (at_ == keys_.size()) {
                // Past the last key only Enter acts here. This case precedes F2 and choose because
                // key(at_) has no entry to read and at_ must not grow further.
                if (input == "Enter" || input == "NumpadEnter") {
                    saved_ = save();
                }
            } else if (input == "F2") {
                ++at_;
            } else {
                std::string note;
                // F2, F3 and F10 are handled earlier and never reach choose. A refused input
                // leaves at_ alone, so the same key is asked for again.
                if (const std::string why = choices_.choose(input, key(at_), note); !why.empty()) {
                    message_ = why;
                    refused_ = true;
                } else {
                    message_ = note;
                    ++at_;
                }
            }
        }
    }

    // Needs at below keys_.size() and a table name that pcKeyByName knows, since the result is
    // dereferenced at once.
    const PcKey& key(std::size_t at) const { return *pcKeyByName(keys_[at].key); }

    bool save() {
        file_.sections[program_] = choices_.bindings();
        if (const WriteOutcome written = store_.save(file_); !written) {
            message_ = "Not saved: " + written.reason();
            refused_ = true;
            platform_.reportFailure("key map " + store_.shown() + " not written: " + written.reason());
            return false;
        }
        platform_.tell("keys written to " + store_.shown());
        message_ = "Saved. Any key ends.";
        return true;
    }

    void drawFrame() {
        screen_.clear();
        screen_.setTextColour(7);
        centreText(screen_, 2, program_ == "gzorb" ? "G Z O R B   K E Y S" : "G Z O R B D   K E Y S");
        screen_.printAt(4, 3, "PC KEY    FOR");
        screen_.printAt(4, kInputsColumn, "KEYS AND BUTTONS");
        screen_.setTextColour(8);
        screen_.printAt(kFirstRow + kListRows, 1, std::string(80, '\xC4'));
    }

    void draw() {
        // The list scrolls so that the key asked for shows.
        const std::size_t count = keys_.size();
        const std::size_t rows = static_cast<std::size_t>(kListRows);
        // Holds the current key at the ninth row until the list's end shows. With 24 keys, at_ 10
        // gives top 2 and at_ 20 gives min(12, 8) = 8. The first two tests also keep the unsigned
        // subtractions from wrapping.
        const std::size_t top = count <= rows || at_ < rows / 2 ? 0 : std::min(at_ - rows / 2, count - rows);
        for (std::size_t row = 0; row < rows; ++row) {
            const std::size_t i = top + row;
            std::string line;
            if (i < count) {
                const auto& inputs = choices_.inputsOf(key(i));
                line = " " + fitted(std::string(keys_[i].key), 9) + " " + fitted(std::string(keys_[i].what), 25) +
                       (inputs.empty() ? fitted("(NONE)", 43) : namesFitting({inputs.begin(), inputs.end()}, 43));
            }
            screen_.setTextColour(i == at_ ? 15 : 8);
            screen_.printAt(kFirstRow + static_cast<int>(row), 2, fitted(line, 79));
        }
        screen_.setTextColour(refused_ ? 12 : 14);
        screen_.printAt(22, 1, fitted(" " + message_, 80));
        screen_.setTextColour(15);
        const std::string prompt =
            at_ < count ? "PRESS THE KEY OR BUTTON FOR " + std::string(keys_[at_].what) : "ENTER SAVES THESE KEYS";
        screen_.printAt(23, 1, fitted(" " + prompt, 80));
        screen_.setTextColour(7);
        screen_.printAt(24, 1,
                        fitted(at_ < count ? " F2 KEEPS IT   F3 GOES BACK   F10 LEAVES WITHOUT SAVING"
                                           : " F3 GOES BACK   F10 LEAVES WITHOUT SAVING",
                               80));
        screen_.setTextColour(8);
        screen_.printAt(25, 1, fitted(" " + store_.shown(), 79));
    }

    Platform& platform_;
    Screen& screen_;
    KeyMapStore& store_;
    std::string program_;
    std::span<const MappableKey> keys_;
    KeyMapFile file_;
    KeyChoices choices_;
    // Runs from 0 to keys_.size(); the latter means every key has been passed and Enter may save.
    std::size_t at_ = 0;
    std::string message_;
    // Only picks the message's colour; it does not block saving.
    bool refused_ = false;
    bool saved_ = false;
};

}  // namespace

void runKeySetup(Platform& platform, KeyMapStore& store, const std::string& program) {
    SetupScreen(platform, store, program).run();
}

}  // namespace gz

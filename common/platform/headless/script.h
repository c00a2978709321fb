// The headless backend's scripts: timed steps of keys, pictures and window
// events, as `--headless --script FILE` runs them and the tests and the
// docs' pictures are made from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace gz {

// One step of a headless script, taking effect at `atSeconds` of virtual time
// since the run started.
struct ScriptStep {
    enum class Kind { Key, Press, Release, Png, End, Hide, Show };
    double atSeconds = 0;
    Kind kind = Kind::Key;
    std::string key;            // Key: key text for the buffer; Press/Release: unused
    std::uint8_t scanCode = 0;  // Press/Release: the port byte's make code
    std::string path;           // Png: file to write
    std::string where;          // "<script> line <n>", for a step that fails as it runs
};

// Reads a script of timed steps. One step a line; blank lines and lines
// starting with '#' are skipped. A step's word and its argument are parted
// by spaces, and spaces after the argument are dropped, except for `type`,
// which types everything after its one space. Times accumulate with `wait`:
//   wait SECONDS          later steps happen SECONDS after the previous time;
//                         plain decimal digits with at most one point (no
//                         sign, no exponent), from 0 to 86400 (a day)
//   key NAME              a keypress into the buffer (NAME: a single
//                         character, or ENTER ESC SPACE BACKSPACE TAB UP DOWN
//                         LEFT RIGHT HOME END PGUP PGDN INS DEL F1..F10)
//   type TEXT             each character of the rest of the line as a key,
//                         0.05 s apart (later steps come after the last)
//   hold NAME / release NAME   a named key held on the port (its press
//                         enters the buffer once; no typematic repeats)
//   png FILE              writes the visible page as a PNG; when it cannot,
//                         the run says so with the step's line, skips the
//                         remaining steps, ends as after `end`, and fails
//   hide / show           the window is minimised / shown again; once
//                         hidden, the host may end the program without
//                         asking, as a browser does with a hidden tab: the
//                         program's saver runs (Platform::setSaverBeforeEnd)
//   end                   asks the program to end, as closing the window does
//                         (added one second after the last step when missing);
//                         steps may follow it, to answer the question a
//                         program asks; a second after the script's last step
//                         the request is renewed at every poll, so a program
//                         that took it to ask a question still ends
// Throws ScriptError naming `sourceName` and the line on a bad step, so a
// run never starts on a script that would not do what it says.
std::vector<ScriptStep> parseScript(const std::string& text, const std::string& sourceName = "script");

// Longest script read: far more steps than any recording needs, and a
// bound for a path that names an endless device or a huge file.
constexpr std::uintmax_t kLongestScriptBytes = 1 << 20;

// Reads and parses the script file at `path` (a host path, not a DOS name).
// Throws ScriptError when it is not a regular file (a directory, a device),
// is longer than kLongestScriptBytes, cannot be read or has a bad step.
std::vector<ScriptStep> readScriptFile(const std::string& path);

// The key text and make code for a script key name (see pc_keys.h); false
// when unknown.
bool keyByName(const std::string& name, std::string& keyText, std::uint8_t& makeCode);

}  // namespace gz

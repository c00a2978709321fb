// The test backend: a complete platform with no host window or sound. Its
// clock is virtual, so a run is deterministic and a minute of play takes
// milliseconds:
// - every waiting poll (see PollPacing: an empty key read, a repeated read
//   of an unchanged clock) advances it by pollCostSeconds, as the window
//   sleeps for one; other polls take no time, as in the window, so a pass
//   of the speed test and a pass of a game cost the same;
// - every tone advances it by the tone's exact duration;
// - chance comes from a fixed seed unless randomize() is called.
// Keys are fed by the test (or a script) and tones are logged.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/chance.h"
#include "platform/platform.h"

namespace gz {

struct Tone {
    double frequencyHz;
    double durationTicks;
    bool operator==(const Tone&) const = default;
};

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

class HeadlessPlatform : public Platform {
public:
    struct Config {
        double startSecondsSinceMidnight = 12 * 3600;
        double pollCostSeconds = 20e-6;  // one waiting poll
        double seed = 1;
        std::string directory = ".";
    };
    HeadlessPlatform();
    explicit HeadlessPlatform(Config config);

    Screen& screen() override { return screen_; }
    std::string inkey() override;
    std::uint8_t keyboardPort() override;
    bool takeQuitRequest() override;
    void sound(double frequencyHz, double durationTicks) override;
    double timer() override;
    void randomize(double seed) override;
    double rnd() override;
    Files& files() override { return files_; }

    // ---- Test controls -------------------------------------------------
    // Adds a key text to the buffer as a keypress would; dropped while the
    // buffer holds 15 keys. Returns false when dropped.
    bool pushKey(const std::string& keyText);
    // Types each byte of `text` as one key.
    void typeText(const std::string& text);
    // Sets the port byte as a press (make code) or release (make + 128)
    // would; holding is a press followed by nothing.
    void pressScan(std::uint8_t makeCode);
    void releaseScan(std::uint8_t makeCode);
    // Makes inkey() throw ProgramEnd, as closing the window would.
    void requestQuit();
    // Hides the program (hidden() true) as minimising the window would, or
    // shows it again.
    void setHidden(bool hidden) { hidden_ = hidden; }
    // Runs the program's saver, as a host about to end it without asking.
    void warnOfEnd() { saveBeforeEnd(); }

    // Virtual seconds since the backend started.
    double elapsed() const { return elapsedSeconds_; }
    void advance(double seconds);
    const std::vector<Tone>& tones() const { return tones_; }
    void clearTones() { tones_.clear(); }
    std::size_t bufferedKeys() const { return buffer_.size(); }

    // Steps are applied when virtual time reaches them.
    void setScript(std::vector<ScriptStep> steps);
    // Called at every poll, waiting or not; tests use it to act at a moment
    // of virtual time (press a key after the screen drew, say).
    void setPollHook(std::function<void(HeadlessPlatform&)> hook) { pollHook_ = std::move(hook); }

private:
    void poll();
    // Spends one poll interval when the poll was a waiting one.
    void pace(bool waiting);
    void runScript();

    Config config_;
    Screen screen_;
    Files files_;
    std::deque<std::string> buffer_;
    std::uint8_t port_ = 0;
    bool quitRequested_ = false;
    double elapsedSeconds_ = 0;
    std::vector<Tone> tones_;
    Chance chance_;
    std::vector<ScriptStep> script_;
    std::size_t nextStep_ = 0;
    std::function<void(HeadlessPlatform&)> pollHook_;
    bool inHook_ = false;
    bool scriptEnded_ = false;
    bool scriptFailed_ = false;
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

// The key text and make code for a script key name; false when unknown.
bool keyByName(const std::string& name, std::string& keyText, std::uint8_t& makeCode);

}  // namespace gz

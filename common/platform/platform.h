// The one interface through which gzorb and gzorbd reach the machine: the
// display, the keyboard, the speaker, the clock, chance, files and ending.
// Two complete implementations exist: the SDL backend (a real window, real
// sound) and the headless backend (a virtual clock for tests). Program code
// never includes a host header; it talks to this class only.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/files.h"
#include "platform/pacing.h"
#include "platform/screen.h"

namespace gz {

// Thrown from a keyboard read when the host asked the program to end (the
// window was closed, a headless script ended). It unwinds the screens to
// main, which leaves the way the program's own exit does.
class ProgramEnd : public std::exception {
public:
    const char* what() const noexcept override { return "program end requested"; }
};

// Length of one time-of-day clock tick: the timer chip's 1193182 Hz input
// divided by 65536.
constexpr double kTimerInputHz = 1193182.0;
constexpr double kTickSeconds = 65536.0 / kTimerInputHz;
constexpr std::uint32_t kTicksPerDay = 0x1800B0;

// Scan codes (set 1) as the keyboard controller's data port shows them.
namespace scan {
constexpr std::uint8_t Escape = 1;
constexpr std::uint8_t Enter = 28;
constexpr std::uint8_t Up = 72;
constexpr std::uint8_t Left = 75;
constexpr std::uint8_t Right = 77;
constexpr std::uint8_t Down = 80;
constexpr std::uint8_t ReleaseBit = 0x80;
}  // namespace scan

// Texts inkey() gives for the keys both programs look for. Extended keys
// are "\0" followed by their scan character, so they need an explicit
// length.
inline const std::string kKeyEscape = "\x1b";
inline const std::string kKeyEnter = "\r";
inline const std::string kKeyBackspace = "\b";
inline const std::string kKeyF1 = std::string("\0;", 2);
inline const std::string kKeyUp = std::string("\0H", 2);
inline const std::string kKeyDown = std::string("\0P", 2);
inline const std::string kKeyLeft = std::string("\0K", 2);
inline const std::string kKeyRight = std::string("\0M", 2);

class Platform {
public:
    virtual ~Platform() = default;

    // ---- Display -------------------------------------------------------
    // The two pages and every drawing operation. Drawing is immediate; the
    // backend shows the visible page whenever it changed, without blocking
    // the caller.
    virtual Screen& screen() = 0;

    // ---- Keyboard ------------------------------------------------------
    // Reads one key from the 15-entry buffer without waiting: "" when none
    // waits, one character, or "\0" + scan character for an extended key
    // (arrows "H" "P" "K" "M", F1 ";", F2..F10 "<".."D", Home "G", End "O",
    // PgUp "I", PgDn "Q", Ins "R", Del "S"). Enter 13, Escape 27,
    // Backspace 8, Tab 9. No upper-casing. Throws ProgramEnd when the host
    // asked the program to end and the request was not taken with
    // takeQuitRequest().
    virtual std::string inkey() = 0;
    // The last byte of the keyboard controller's data port (I/O port 60h):
    // the set-1 make code of the latest press or typematic repeat, make +
    // 128 of the latest release. Losing focus reads as a release.
    virtual std::uint8_t keyboardPort() = 0;
    // True once (then false) when the host asked the program to end; a
    // screen that wants to ask before leaving takes the request here, and
    // inkey() then does not throw for it.
    virtual bool takeQuitRequest() = 0;

    // ---- Speaker -------------------------------------------------------
    // Plays a square wave of the timer chip's nearest frequency,
    // 1193182 / round(1193182 / f), for durationTicks clock ticks, and
    // returns when it has played. Consecutive calls play without gaps.
    // Frequencies the timer cannot make (below 19 Hz, above the input
    // rate) play as silence of the same length. Muted, it still waits.
    virtual void sound(double frequencyHz, double durationTicks) = 0;

    // ---- Clock and chance ---------------------------------------------
    // Seconds since local midnight, in whole clock ticks, wrapping to 0.
    virtual double timer() = 0;
    // Reseeds the generator; rnd() then gives fractions in [0, 1).
    virtual void randomize(double seed) = 0;
    virtual double rnd() = 0;

    // ---- Files ---------------------------------------------------------
    virtual Files& files() = 0;

    // ---- Pacing --------------------------------------------------------
    // A poll that finds nothing new is the program waiting, and takes one
    // poll interval (PollPacing says which polls are waiting): the window
    // sleeps, giving the processor away, the headless clock advances. So
    // every pass of a polling loop lasts one interval, whatever it reads.
    // Between beginWork() and endWork() (see WorkScope) the program is
    // busy: its key reads are checks between steps of work and take none.
    void beginWork() { pacing_.beginWork(); }
    void endWork() { pacing_.endWork(); }

protected:
    // The one pacing policy; every backend reports each poll to it.
    PollPacing pacing_;
};

// Marks the program busy for a scope, however the scope is left (the
// sprite loader's Escape ends the program by throwing). Used by work that
// checks the keyboard between its steps: discarding typed-ahead keys,
// loading a sprite set.
class WorkScope {
public:
    explicit WorkScope(Platform& platform) : platform_(platform) { platform_.beginWork(); }
    ~WorkScope() { platform_.endWork(); }
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

private:
    Platform& platform_;
};

// Options shared by both programs' command lines.
struct PlatformOptions {
    bool headless = false;
    std::string scriptPath;  // headless: steps to run (see headless.h)
    int scale = 0;           // 0: the largest window that fits
    bool aspect = true;      // show pixels 1.37 times taller than wide
    bool fullscreen = false;
    bool mute = false;
    std::string title = "gzorb";
};

// Builds the backend the options ask for. Throws std::runtime_error with a
// readable message when the backend cannot start.
std::unique_ptr<Platform> makePlatform(const PlatformOptions& options);

// Parses the platform options out of argv and leaves the rest, in order,
// in `rest`. Returns false and fills `error` on a bad option. "--help"
// sets `wantsHelp`.
struct ParsedCommandLine {
    PlatformOptions options;
    std::string rest;  // the remaining words joined by single spaces
    bool wantsHelp = false;
    std::string error;
};
ParsedCommandLine parseCommandLine(int argc, const char* const* argv, const std::string& title);
// The usage text of the platform options, one option per line.
std::string platformUsage();

}  // namespace gz

// The one interface through which gzorb and gzorbd reach the machine: the
// display, the keyboard, the speaker, the clock, chance, files and ending.
// Two complete implementations exist: the SDL backend (a real window, real
// sound) and the headless backend (a virtual clock for tests). Program code
// never includes a host header; it talks to this class only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/files.h"
#include "platform/pacing.h"
#include "platform/screen.h"
#include "platform/termination.h"

namespace gz {

// Thrown from a keyboard read when the host asked the program to end (the
// window was closed, a headless script ended). It unwinds the screens to
// main, which leaves the way the program's own exit does.
class ProgramEnd : public std::exception {
public:
    const char* what() const noexcept override { return "program end requested"; }
};

// Thrown from any poll (a key, port or clock read, a tone) once the system
// asked the program to end (see termination.h). Unlike a closed window it
// is never deferred nor taken: no question is asked, and it is thrown again
// at every poll, so a screen that catches ProgramEnd to ask something is
// left at its first key read. A ProgramEnd, so the programs leave as for a
// closed window, saving what their own exit saves.
class ProgramTerminated : public ProgramEnd {
public:
    const char* what() const noexcept override { return "program ended by a signal"; }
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
    // asked the program to end and the request was neither taken with
    // takeQuitRequest() nor deferred.
    virtual std::string inkey() = 0;
    // The last byte of the keyboard controller's data port (I/O port 60h):
    // the set-1 make code of the latest press or typematic repeat, make +
    // 128 of the latest release. Losing focus reads as a release.
    virtual std::uint8_t keyboardPort() = 0;
    // True once (then false) when the host asked the program to end; a
    // screen that wants to ask before leaving takes the request here, and
    // inkey() then does not throw for it.
    virtual bool takeQuitRequest() = 0;
    // While deferred, a quit request makes no inkey() throw: it waits until
    // takeQuitRequest() takes it, so a screen deep in its work can finish a
    // step and ask its own question. Returns the previous setting.
    bool deferQuitRequests(bool defer) {
        const bool was = quitDeferred_;
        quitDeferred_ = defer;
        return was;
    }

    // ---- Visibility ----------------------------------------------------
    // True while nobody can see the program: its window hidden or
    // minimised, its browser tab in the background. A game pauses for it
    // as for P; nothing else looks. The backends learn it from the host's
    // events at their polls.
    bool hidden() const { return hidden_; }

    // ---- Typing ----------------------------------------------------------
    // While the program reads typed text (a name, a file name) rather than
    // single keys; see TypingScope. A host whose keyboard is drawn on the
    // screen (a phone's) brings it up then, where it may. The backends look
    // at their polls.
    void setTyping(bool typing) { typing_ = typing; }
    bool typing() const { return typing_; }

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
    // The window may sleep once for a batch of such intervals and then run
    // the passes owed back to back (see PassClock): the count per second is
    // the same.
    // Between beginWork() and endWork() (see WorkScope) the program is
    // busy: its key reads are checks between steps of work and take none.
    void beginWork() { pacing_.beginWork(); }
    void endWork() { pacing_.endWork(); }

    // ---- Messages ------------------------------------------------------
    // One line on the standard error stream, "<program>: <line>", for the
    // person who started the program: what a screen cannot show for long
    // (a sprite set that was not loaded) or at all (a failed save at exit).
    // A failure also makes the program's exit status 1, however it ends.
    void tell(const std::string& line);
    void reportFailure(const std::string& line) {
        tell(line);
        failed_ = true;
    }
    bool failed() const { return failed_; }
    void setProgramName(std::string name) { programName_ = std::move(name); }

    // ---- Ending without a word ------------------------------------------
    // Some hosts end a program without asking it first: a browser closing,
    // reloading or hiding the tab, a phone sending the app away. Before the
    // program may be ended so, the backend runs `saver` from inside a poll
    // or between two, so what the program's own exit keeps is kept then
    // too. A host whose last moment cannot be counted on (a tab closed or
    // reloaded in a browser that drops the writes its last event began)
    // runs it at its waiting polls as well, so what the exit would keep is
    // kept as it changes; the saver must then cost next to nothing while
    // that is kept already. The saver must not read keys or wait for the
    // player; it may run many times in one run or never. An empty
    // function removes it.
    void setSaverBeforeEnd(std::function<void()> saver) { saverBeforeEnd_ = std::move(saver); }

protected:
    // Runs the program's saver (see setSaverBeforeEnd), never inside itself.
    void saveBeforeEnd() {
        if (saverBeforeEnd_ && !savingBeforeEnd_) {
            savingBeforeEnd_ = true;
            saverBeforeEnd_();
            savingBeforeEnd_ = false;
        }
    }

    // The one pacing policy; every backend reports each poll to it.
    PollPacing pacing_;
    // Whether inkey() leaves a quit request to takeQuitRequest().
    bool quitDeferred_ = false;
    // What the host last said about the program being seen.
    bool hidden_ = false;
    bool typing_ = false;
    // Every backend calls this at each of its polls.
    static void endIfTerminated() {
        if (terminationSignal() != 0) {
            throw ProgramTerminated();
        }
    }
    std::function<void()> saverBeforeEnd_;
    bool savingBeforeEnd_ = false;

private:
    std::string programName_ = "gzorb";
    bool failed_ = false;
};

// Marks a scope in which the program reads typed text, however the scope is
// left.
class TypingScope {
public:
    explicit TypingScope(Platform& platform) : platform_(platform), was_(platform.typing()) {
        platform_.setTyping(true);
    }
    ~TypingScope() { platform_.setTyping(was_); }
    TypingScope(const TypingScope&) = delete;
    TypingScope& operator=(const TypingScope&) = delete;

private:
    Platform& platform_;
    bool was_;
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

// How the page is scaled to the window.
enum class ScaleFilter {
    Sharp,    // whole multiples nearest-neighbour, then smoothed to the window
    Nearest,  // nearest-neighbour all the way
    Linear,   // smoothed all the way
};

// Sets Platform::deferQuitRequests for a scope and puts it back after.
class QuitRequestsDeferred {
public:
    QuitRequestsDeferred(Platform& platform, bool defer)
        : platform_(platform), previous_(platform.deferQuitRequests(defer)) {}
    ~QuitRequestsDeferred() { platform_.deferQuitRequests(previous_); }
    QuitRequestsDeferred(const QuitRequestsDeferred&) = delete;
    QuitRequestsDeferred& operator=(const QuitRequestsDeferred&) = delete;

private:
    Platform& platform_;
    bool previous_;
};

// Options shared by both programs' command lines.
struct PlatformOptions {
    bool headless = false;
    std::string scriptPath;  // headless: steps to run (see headless.h)
    int scale = 0;           // 0: the largest window that fits
    bool aspect = true;      // show pixels 1.37 times taller than wide
    bool fullscreen = false;
    bool mute = false;
    ScaleFilter filter = ScaleFilter::Sharp;
    std::string title = "gzorb";
};

// A headless script that cannot be run as written: a directory, unreadable,
// or a bad step. The text names the script, the line and what is wrong; the
// programs refuse it as they refuse a bad option (exit status 2).
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds the backend the options ask for. Throws ScriptError when the
// headless script cannot run, std::runtime_error with a readable message
// when the backend cannot start.
std::unique_ptr<Platform> makePlatform(const PlatformOptions& options);
// Reads what the options name (the headless script) without starting
// anything, so a run that cannot start is refused before it changes
// anything; throws ScriptError as makePlatform would.
void checkPlatformOptions(const PlatformOptions& options);

// `text` for a message: bytes below 32 and 127 as \xNN, and when it is
// longer than `limit` bytes, its start followed by "...".
std::string printableForMessage(const std::string& text, std::size_t limit = 60);

// What a program's command line asks for. Words that are no option are
// left, in order, in `rest`; "--" ends the options, so a word after it that
// starts with "-" is left there too.
struct ParsedCommandLine {
    PlatformOptions options;
    std::string rest;  // the remaining words joined by single spaces
    bool wantsHelp = false;
    bool wantsVersion = false;
    // The folder to make the current directory before the program starts
    // (--data-dir, or --user-data's folder); empty: stay where started.
    std::string dataDir;
    // One line, without the program's name, when the command line cannot
    // be used; the program then starts nothing and exits with status 2.
    std::string error;
    // The word refused as an unknown option, as it was given.
    std::string unknownOption;
};
// Parses argv with getopt_long. `title` is the program's name; it becomes
// options.title. Never touches the file system.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv, const std::string& title);
// The usage text of the options, one option per line.
std::string platformUsage();
// "<title> <version>".
std::string versionLine(const std::string& title);

// The folder --user-data names: $XDG_DATA_HOME/gzorb when XDG_DATA_HOME is
// an absolute path, else ~/.local/share/gzorb. Empty when neither it nor a
// home folder is known.
std::string userDataDirectory();

// True for a copy of a program that is installed, false for one run from
// the folder it was built in (which holds the build's CMakeCache.txt) and
// where its own path is not known. An installed program keeps the player's
// files in userDataDirectory() whatever the current directory; a build run
// from the source tree keeps them in the current directory.
bool runsInstalled();

// The folder a run works in: `dataDir` as given, else the user data folder
// for an installed program outside headless runs (a test or a recording
// must never touch the player's own files), else "" for the current
// directory.
std::string dataFolderInUse(const ParsedCommandLine& commandLine);

// Makes `dir` the current directory, creating it and any missing parent
// (mode 0700, less the umask) first. Throws std::runtime_error naming the
// folder and the reason when it cannot.
void enterDataDirectory(const std::string& dir);

// A program as its main hands it over.
struct ProgramEntry {
    std::string title;          // the program's name, in messages and the window
    bool takesOperand = false;  // a file name may follow the options
    // Runs the program on the started backend with the words left after
    // the options; returns when it ends. Its exceptions end the program with
    // status 1 and their message on stderr.
    std::function<void(Platform&, const std::string& rest)> run;
};

// All that main does: parses the command line; answers --help (which
// names the data folder in use) and --version on stdout (status 0);
// refuses a bad command line with one line on stderr and status 2, before
// anything is opened or written; refuses a headless script that cannot run
// the same way, before the data folder is made; enters the data folder
// (dataFolderInUse); starts the backend the options ask for and runs the
// program. A failure to start, or to enter the data folder, is one line on
// stderr and status 1, and so is a run that reported a failure. The
// backend is closed (its sound played out) before this returns. SIGTERM, SIGINT and SIGHUP end the
// program from any screen (ProgramTerminated); once it has left, the
// process ends by that signal.
int runFromCommandLine(int argc, const char* const* argv, const ProgramEntry& entry);

}  // namespace gz

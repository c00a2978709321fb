// The one interface through which gzorb and gzorbd reach the machine: the
// display, the keyboard, the speaker, the clock, chance, files and ending.
// Program code never includes a host header; it talks to this class only.
//
// Platform is the front, written once for every backend: it owns what every
// poll shares (the system's request to end, quit requests and their
// deferral, the pacing of waiting polls, whether the program is seen,
// typing, work scopes, the saver) and the emulated PC keyboard. Under it a
// Host (host.h) does what differs: the SDL window, the browser page, or
// the headless backend's virtual clock for tests. Which host runs, and with
// what options, is backend.h's; the command line is command_line.h's.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/host.h"
#include "platform/pacing.h"
#include "platform/pc_keyboard.h"
#include "platform/screen.h"

namespace gz {

// Thrown from a keyboard read when the host asked the program to end (the
// window was closed, a headless script ended). It unwinds the screens to
// main, which leaves the way the program's own exit does.
class ProgramEnd : public std::exception {
public:
    const char* what() const noexcept override { return "program end requested"; }
};

// Thrown from any poll (a key, port or clock read, taking a quit request)
// once the system asked the program to end (see termination.h). Unlike a closed window it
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
    // Runs on `host`, which the front owns from now on and closes (its
    // sound played out) when it goes.
    explicit Platform(std::unique_ptr<Host> host);
    virtual ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // ---- Display -------------------------------------------------------
    // The two pages and every drawing operation. Drawing is immediate; the
    // host shows the visible page whenever it changed, without blocking
    // the caller.
    Screen& screen() { return screen_; }

    // ---- Keyboard ------------------------------------------------------
    // The PC keyboard (PcKeyboard), which every host types on through the
    // shared key tables (pc_keys.h): printable characters come from the
    // host's text input, so keyboard layouts work, special keys from its
    // key events, and no key enters the buffer twice. A held key repeats
    // into the buffer at the host's repeat rate, as the PC's typematic did;
    // a device that does not repeat (a game controller's directions) gets
    // the typematic's own. The host hands its keys over at its polls.
    //
    // Reads one key from the 15-entry buffer without waiting: "" when none
    // waits, one character, or "\0" + scan character for an extended key
    // (arrows "H" "P" "K" "M", F1 ";", F2..F10 "<".."D", Home "G", End "O",
    // PgUp "I", PgDn "Q", Ins "R", Del "S"). Enter 13, Escape 27,
    // Backspace 8, Tab 9. No upper-casing. Throws ProgramEnd when the host
    // asked the program to end and the request was neither taken with
    // takeQuitRequest() nor deferred.
    std::string inkey();
    // The last byte of the keyboard controller's data port (I/O port 60h):
    // the set-1 make code of the latest press or typematic repeat, make +
    // 128 of the latest release. Losing focus reads as a release.
    std::uint8_t keyboardPort();
    // True once (then false) when the host asked the program to end; a
    // screen that wants to ask before leaving takes the request here, and
    // inkey() then does not throw for it.
    bool takeQuitRequest();
    // Host keys and controller inputs type through `map` from now on (see
    // key_map.h); null for none: the keys as the tables have them.
    void useKeyMap(std::shared_ptr<const KeyMap> map) { host_->useKeyMap(std::move(map)); }
    // The key map's name of the host key or controller input pressed last
    // since the previous call, "" for none (see Host::takePressedInput).
    std::string takePressedInput() { return host_->takePressedInput(); }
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
    // as for P; nothing else looks. The host tells it at its polls.
    bool hidden() const { return hidden_; }

    // ---- Typing ----------------------------------------------------------
    // While the program reads typed text (a name, a file name) rather than
    // single keys; see TypingScope. A host whose keyboard is drawn on the
    // screen (a phone's) brings it up then, where it may.
    void setTyping(bool typing);
    bool typing() const { return typing_; }

    // ---- Speaker -------------------------------------------------------
    // Plays a square wave of the timer chip's nearest frequency,
    // 1193182 / round(1193182 / f), for durationTicks clock ticks, and
    // returns when it has played. Consecutive calls play without gaps.
    // Frequencies the timer cannot make (below 19 Hz, above the input
    // rate) play as silence of the same length. Muted, it still waits.
    void sound(double frequencyHz, double durationTicks) { host_->sound(frequencyHz, durationTicks); }

    // ---- Clock and chance ---------------------------------------------
    // Seconds since local midnight, in whole clock ticks, wrapping to 0.
    double timer();
    // Reseeds the generator; rnd() then gives fractions in [0, 1), the same
    // sequence for the same seed on every backend.
    void randomize(double seed) { host_->randomize(seed); }
    double rnd() { return host_->rnd(); }

    // ---- Files ---------------------------------------------------------
    Files& files() { return host_->files(); }
    // Where the game's replays are kept (see Host::replayFiles).
    Files& replayFiles() { return host_->replayFiles(); }
    // The folder the program was started in, before it entered its data
    // folder (runFromCommandLine sets it): a relative path the player typed
    // is taken from there. Empty: from the current directory.
    void setStartFolder(std::string folder) { startFolder_ = std::move(folder); }
    const std::string& startFolder() const { return startFolder_; }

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
    // Between beginClockWatch() and endClockWatch() (see ClockWatchScope)
    // the program waits for the clock to tick a number of times, and what
    // it shows changes only when that wait ends: a host that sleeps past a
    // tick while the program waits (the browser's) wakes at each tick
    // instead, so the wait ends when it would on the desktop.
    void beginClockWatch();
    void endClockWatch();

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

    // ---- Ending --------------------------------------------------------
    // Once the system asked the program to end (SIGTERM, SIGINT or SIGHUP;
    // see termination.h), every key, port, clock and quit poll throws
    // ProgramTerminated.
    //
    // Some hosts end a program without asking it first: a browser closing,
    // reloading or hiding the tab, a phone sending the app away. Before the
    // program may be ended so, the host has `saver` run from inside a poll
    // or between two, so what the program's own exit keeps is kept then
    // too. A host whose last moment cannot be counted on (a tab closed or
    // reloaded in a browser that drops the writes its last event began)
    // has it run before every turn it gives its world as well, so what the
    // exit would keep is kept as it changes; the saver must then cost next
    // to nothing while that is kept already. The saver must not read keys or wait for the
    // player; it may run many times in one run or never, and never inside
    // itself. An empty function removes it.
    void setSaverBeforeEnd(std::function<void()> saver) { saverBeforeEnd_ = std::move(saver); }

    // ---- Layers ----------------------------------------------------------
    // The layer of type T between the front and the backend's host (see
    // HostLayer), or null when there is none: the program's dispatcher
    // finds the recorder of its games here, or the player of a replay.
    template <class T>
    T* layer() {
        for (Host* host = host_.get(); host != nullptr; host = host->below()) {
            if (T* found = dynamic_cast<T*>(host)) {
                return found;
            }
        }
        return nullptr;
    }

private:
    // What the host tells the front (see HostEvents).
    class FromHost final : public HostEvents {
    public:
        explicit FromHost(Platform& front) : front_(front) {}
        PcKeyboard& keyboard() override { return front_.keyboard_; }
        void requestQuit() override { front_.quitRequested_ = true; }
        bool quitRequested() const override { return front_.quitRequested_; }
        void setHidden(bool hidden) override { front_.hidden_ = hidden; }
        void saveBeforeEnd() override;
        void reportFailure(const std::string& line) override { front_.reportFailure(line); }

    private:
        Platform& front_;
    };

    // Every poll begins here: the system's request to end, then the host.
    void startPoll(PollKind kind);

    Screen screen_;
    PcKeyboard keyboard_;
    // The one pacing policy, told of every poll.
    PollPacing pacing_;
    std::uint8_t lastPort_ = 0;
    double lastClock_ = -1;
    bool quitRequested_ = false;
    // Whether inkey() leaves a quit request to takeQuitRequest().
    bool quitDeferred_ = false;
    // What the host last said about the program being seen.
    bool hidden_ = false;
    bool typing_ = false;
    int clockWatch_ = 0;
    std::function<void()> saverBeforeEnd_;
    bool savingBeforeEnd_ = false;
    std::string programName_ = "gzorb";
    std::string startFolder_;
    bool failed_ = false;
    FromHost fromHost_{*this};
    // Last, so it goes first: a host closing still has the screen and the
    // keyboard it was attached to.
    std::unique_ptr<Host> host_;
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

// Marks a wait on the clock's ticks for a scope, however the scope is left.
class ClockWatchScope {
public:
    explicit ClockWatchScope(Platform& platform) : platform_(platform) { platform_.beginClockWatch(); }
    ~ClockWatchScope() { platform_.endClockWatch(); }
    ClockWatchScope(const ClockWatchScope&) = delete;
    ClockWatchScope& operator=(const ClockWatchScope&) = delete;

private:
    Platform& platform_;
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

}  // namespace gz

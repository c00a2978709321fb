// The narrow side of the platform: what one backend does and no other.
//
// The programs call the front (Platform, platform.h), written once, which
// owns every duty a poll shares (termination, quit deferral, pacing, hidden,
// typing, work scopes, the saver) and the emulated PC keyboard. Under it
// sits one Host per backend: the SDL window, the browser page, the headless
// test clock. A host only moves pixels out, host key events and time in,
// tones out, and files; a new backend is a new Host and nothing else.
//
// Every call comes from the program's thread, inside one of the front's
// calls. A host takes its events (keys, a closed window) only inside such
// calls and hands them to the front through HostEvents there, so whatever
// sits between a front and its host (a recorder of a game, a player of one)
// sees every answer pass, poll by poll.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace gz {

class Files;
class KeyMap;
class PcKeyboard;
class Screen;

// The calls of the programs that poll.
enum class PollKind {
    Key,       // inkey()
    Port,      // keyboardPort()
    Clock,     // timer()
    QuitTake,  // takeQuitRequest()
};

// What a poll read, as the front judged it.
struct PollEnd {
    PollKind kind;
    // A waiting poll (see PollPacing): the host spends one poll interval
    // on it, its own way (the window sleeps, the headless clock advances).
    bool waiting;
    // A key read found a key; a port or clock read gave another value than
    // the previous read of the same source.
    bool changed;
};

// What a host tells the front.
class HostEvents {
public:
    // The emulated keyboard every key of the host is typed on.
    virtual PcKeyboard& keyboard() = 0;
    // The user asked the program to end, as closing its window does.
    virtual void requestQuit() = 0;
    // A quit request waits for the program (for a host that sleeps until
    // something comes for the program).
    virtual bool quitRequested() const = 0;
    // Whether anybody can see the program (see Platform::hidden).
    virtual void setHidden(bool hidden) = 0;
    // The host may end the program without asking from now on: the
    // program's saver runs (see Platform::setSaverBeforeEnd).
    virtual void saveBeforeEnd() = 0;
    // A failure the program must report, as its own (see
    // Platform::reportFailure).
    virtual void reportFailure(const std::string& line) = 0;

protected:
    ~HostEvents() = default;
};

class Host {
public:
    virtual ~Host() = default;

    // Called once by the front that owns the host, before any other call.
    // The screen is what the host presents; both outlive the host.
    virtual void attach(Screen& screen, HostEvents& events) = 0;

    // The files the programs read and write (see files.h).
    virtual Files& files() = 0;
    // Where the game keeps the replays of its games: the same folder,
    // unless the backend keeps them apart (the page does, so that each save
    // of the programs' own files does not carry every replay along).
    virtual Files& replayFiles() { return files(); }

    // A poll begins: the host takes the events it has waiting (or, where
    // taking them costs, every so often).
    virtual void startPoll(PollKind kind) = 0;
    // The poll has read what it reads; a waiting one takes its interval.
    virtual void endPoll(const PollEnd& poll) = 0;

    // Seconds since local midnight, in whole clock ticks (see
    // Platform::timer), read within a poll of PollKind::Clock.
    virtual double timeOfDay() = 0;
    // Plays a tone and returns when it has played (see Platform::sound).
    virtual void sound(double frequencyHz, double durationTicks) = 0;
    // Chance (see Platform::rnd).
    virtual void randomize(double seed) = 0;
    virtual double rnd() = 0;

    // The program starts or stops reading typed text (see
    // Platform::setTyping); a host with a keyboard drawn on the screen
    // brings it up.
    virtual void typingChanged(bool typing) { (void)typing; }
    // The program starts or stops waiting on the clock's ticks (see
    // Platform::beginClockWatch); a host that sleeps long while the program
    // waits wakes at each tick.
    virtual void clockWatchChanged(bool watching) { (void)watching; }

    // The host this one passes its calls to (see HostLayer), or null for a
    // backend's own.
    virtual Host* below() { return nullptr; }
    // The key map the host's keys and controllers type through from now
    // on (key_map.h, as InputMap applies it); null for none, every key as
    // the tables have it. Keys held meanwhile are released as they were
    // pressed.
    virtual void useKeyMap(std::shared_ptr<const KeyMap> map) = 0;
    // The key map's name of the host key or controller input pressed last
    // ("KeyA", "PadStart", "JoyButton3") since the previous call, once;
    // "" for none. How a key setup screen learns the player's keys.
    virtual std::string takePressedInput() = 0;
};

// A host over another host that passes every call through. What sits
// between the front and a backend's host (a recorder of a game, a player
// of one, a test's spy) derives from it and overrides what it changes.
class HostLayer : public Host {
public:
    explicit HostLayer(std::unique_ptr<Host> inner) : inner_(std::move(inner)) {}

    void attach(Screen& screen, HostEvents& events) override { inner_->attach(screen, events); }
    Files& files() override { return inner_->files(); }
    Files& replayFiles() override { return inner_->replayFiles(); }
    void startPoll(PollKind kind) override { inner_->startPoll(kind); }
    void endPoll(const PollEnd& poll) override { inner_->endPoll(poll); }
    double timeOfDay() override { return inner_->timeOfDay(); }
    void sound(double frequencyHz, double durationTicks) override { inner_->sound(frequencyHz, durationTicks); }
    void randomize(double seed) override { inner_->randomize(seed); }
    double rnd() override { return inner_->rnd(); }
    void typingChanged(bool typing) override { inner_->typingChanged(typing); }
    Host* below() override { return inner_.get(); }
    void clockWatchChanged(bool watching) override { inner_->clockWatchChanged(watching); }
    void useKeyMap(std::shared_ptr<const KeyMap> map) override { inner_->useKeyMap(std::move(map)); }
    std::string takePressedInput() override { return inner_->takePressedInput(); }

protected:
    Host& inner() { return *inner_; }

private:
    std::unique_ptr<Host> inner_;
};

// Given a backend's host, gives the host a front runs on: that one
// itself, or a layer over it.
using HostLayering = std::function<std::unique_ptr<Host>(std::unique_ptr<Host> backend)>;

}  // namespace gz

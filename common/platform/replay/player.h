// The player of a replay: a layer between the front and the backend's host
// that answers every poll, clock reading and chance from the replay
// instead, so the program plays the recorded game again exactly.
//
// The host below still shows the pictures and plays the tones; its own
// keys drive the player (with controls: the window and the page), not the
// program:
//   P or Space   pause and go on      1 2 3 4   1x, 2x, 4x, 8x
//   + and -      faster and slower    Esc or Q  leave
// Faster, the host spends one waiting interval on every second, fourth or
// eighth waiting poll and plays each tone for that part of its length at
// its own pitch; the answers stay the recorded ones. Paused (or hidden),
// the player waits on the host's polls inside one of the program's, so
// the program is given no poll it did not have. A line at the foot of the
// picture says how it plays; the program's own screen never holds it.
//
// The program reads and writes files in a folder of the player's own
// (see files()), so playing never changes the player's files. A program
// that goes on past the recorded end, or asks for a clock reading or a
// chance the replay does not hold, is out of step: ReplayOutOfStep.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/files.h"
#include "platform/host.h"
#include "platform/pc_keyboard.h"
#include "platform/replay/replay.h"
#include "platform/replay/witness.h"
#include "platform/screen.h"

namespace gz {

// The program did something the replay holds no answer for.
class ReplayOutOfStep : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The viewer left before the end (Esc, or the window closed).
class ReplayLeft : public std::exception {
public:
    const char* what() const noexcept override { return "the replay was left before its end"; }
};

class ReplayPlayer final : public HostLayer {
public:
    // Throws std::runtime_error when the player's folder cannot be made.
    ReplayPlayer(std::unique_ptr<Host> inner, Replay replay, bool controls);
    ~ReplayPlayer() override;

    void attach(Screen& screen, HostEvents& events) override;
    Files& files() override { return files_; }
    Files& replayFiles() override { return files_; }
    void startPoll(PollKind kind) override;
    void endPoll(const PollEnd& poll) override;
    double timeOfDay() override;
    void sound(double frequencyHz, double durationTicks) override;
    void randomize(double) override {}
    double rnd() override;
    void typingChanged(bool) override {}

    const Replay& replay() const { return replay_; }
    std::uint64_t polls() const { return polls_; }
    // Every recorded answer was given, at the recorded polls.
    bool usedUp() const;
    // What the game showed and sounded, to its end (see witness.h).
    const GameWitness& witnessAtEnd();
    int speed() const { return speed_; }
    // With controls: shows `line` at the foot of the picture until a key
    // or the window's close (the replay is over). Nothing without.
    void holdEnd(const std::string& line);

private:
    class Relay final : public HostEvents {
    public:
        explicit Relay(ReplayPlayer& player) : player_(player) {}
        PcKeyboard& keyboard() override { return player_.controlKeys_; }
        void requestQuit() override { player_.leaving_ = true; }
        bool quitRequested() const override { return player_.leaving_; }
        void setHidden(bool hidden) override { player_.hidden_ = hidden; }
        void saveBeforeEnd() override {}
        void reportFailure(const std::string& line) override { player_.front_->reportFailure(line); }

    private:
        ReplayPlayer& player_;
    };

    void answer();
    // Takes the viewer's keys; true when one was taken.
    bool followControls();
    void waitWhilePaused();
    // The picture the host shows: the program's, with the player's line.
    void showPicture();
    void setSpeed(int speed);
    std::string controlLine() const;

    Replay replay_;
    bool controls_;
    std::filesystem::path folder_;
    Files files_;
    Screen* program_ = nullptr;
    HostEvents* front_ = nullptr;
    Relay relay_{*this};
    PcKeyboard controlKeys_;
    // What the host shows, with controls.
    std::unique_ptr<Screen> shown_;
    std::uint64_t shownVersion_ = ~std::uint64_t{0};
    std::string shownLine_;
    std::string endLine_;
    std::uint64_t polls_ = 0;
    std::size_t nextAnswer_ = 0;
    std::size_t nextClock_ = 0;
    std::size_t nextChance_ = 0;
    std::uint64_t waitingPolls_ = 0;
    GameWitness witness_;
    int speed_ = 1;
    bool paused_ = false;
    bool hidden_ = false;
    bool leaving_ = false;
};

}  // namespace gz

// The recorder of a program's games: a layer between the front and the
// backend's host (see HostLayer) that passes every answer of the host
// through and, while a game is on record, writes it down poll by poll.
//
// Whatever the host tells (keys typed, the keyboard port, a closed window,
// being hidden) is held back until the next poll begins and handed to the
// front there, so every answer belongs to one poll: the host types on a
// keyboard of the recorder's own, whose keys move to the front's at each
// poll. A player (player.h) hands the same answers over at the same polls.
// What the game shows and sounds meanwhile is kept as digests (witness.h),
// so a playback is held to its pictures and tones too.
// Nothing above the front sees a difference; the program's dispatcher,
// which knows where a game begins and ends, finds the recorder with
// Platform::layer and marks them.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/pc_keyboard.h"
#include "platform/replay/replay.h"
#include "platform/replay/witness.h"

namespace gz {

class GameRecorder final : public HostLayer {
public:
    explicit GameRecorder(std::unique_ptr<Host> inner) : HostLayer(std::move(inner)) {}

    void attach(Screen& screen, HostEvents& events) override;
    void startPoll(PollKind kind) override;
    double timeOfDay() override;
    double rnd() override;
    void sound(double frequencyHz, double durationTicks) override;

    // A game begins: from the next poll on, what the host answers is on
    // record. `start` is the program's record of what the game starts
    // from; `recordedBy` and `playRevision` say which program plays it.
    void begin(std::string recordedBy, std::uint32_t playRevision, Bytes start);
    bool recording() const { return recording_; }
    // Polls on record so far.
    std::uint64_t polls() const { return replay_.polls; }
    // The game ended after the polls on record; `endedBySystem` when the
    // system ended the program, at the poll after them. Returns the
    // replay and records nothing more until the next begin().
    Replay finish(Bytes end, bool endedBySystem);

private:
    // What the host says, held for the next poll.
    class Relay final : public HostEvents {
    public:
        explicit Relay(GameRecorder& recorder) : recorder_(recorder) {}
        PcKeyboard& keyboard() override { return recorder_.typed_; }
        void requestQuit() override { recorder_.quitHeld_ = true; }
        bool quitRequested() const override { return recorder_.quitHeld_ || recorder_.front_->quitRequested(); }
        void setHidden(bool hidden) override { recorder_.hiddenHeld_ = hidden; }
        void saveBeforeEnd() override { recorder_.front_->saveBeforeEnd(); }
        void reportFailure(const std::string& line) override { recorder_.front_->reportFailure(line); }

    private:
        GameRecorder& recorder_;
    };

    // Hands what the host said since the last poll to the front; returns it.
    PollAnswer handOver();

    Screen* screen_ = nullptr;
    HostEvents* front_ = nullptr;
    Relay relay_{*this};
    PcKeyboard typed_;
    std::uint8_t portHandedOver_ = 0;
    bool quitHeld_ = false;
    std::optional<bool> hiddenHeld_;
    bool hidden_ = false;
    bool recording_ = false;
    Replay replay_;
    GameWitness witness_;
};

}  // namespace gz

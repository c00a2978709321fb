/*
 * Holds back what the host reports, in the relay's fields and typed_, releases it to the front as
 * each poll starts, and copies it into replay_ while a game is on record. attach() has to come
 * first, since startPoll(), begin() and finish() use the front or the screen it stores. begin()
 * opens a record, startPoll() numbers and fills it, and finish() moves it out. Between games the
 * handover goes on and only the writing stops.
 */
#include "platform/replay/recorder.h"

#include <utility>

namespace gz {

void GameRecorder::attach(Screen& screen, HostEvents& events) {
    screen_ = &screen;
    front_ = &events;
    portHandedOver_ = events.keyboard().port();
    typed_.showOnPort(portHandedOver_);
    inner().attach(screen, relay_);
}

PollAnswer GameRecorder::handOver() {
    PollAnswer answer;
    PcKeyboard& front = front_->keyboard();
    for (std::string key = typed_.read(); !key.empty(); key = typed_.read()) {
        // A full buffer drops the key here as it would have when typed:
        // the front's buffer is as it was then.
        front.press(key, 0);
        answer.keys.push_back(std::move(key));
    }
    // Compared with the last port handed over, so several changes between two polls leave one
    // entry with the final value, and a change there and back leaves none.
    if (typed_.port() != portHandedOver_) {
        portHandedOver_ = typed_.port();
        front.showOnPort(portHandedOver_);
        answer.port = portHandedOver_;
    }
    if (quitHeld_) {
        quitHeld_ = false;
        front_->requestQuit();
        answer.quit = true;
    }
    if (hiddenHeld_ && *hiddenHeld_ != hidden_) {
        hidden_ = *hiddenHeld_;
        front_->setHidden(hidden_);
        answer.hidden = hidden_;
    }
    hiddenHeld_.reset();
    return answer;
}

void GameRecorder::startPoll(PollKind kind) {
    // The host goes first, so that whatever it reports through the relay during this call still
    // belongs to this poll and not to the next.
    inner().startPoll(kind);
    PollAnswer answer = handOver();
    if (!recording_) {
        return;
    }
    answer.poll = ++replay_.polls;
    if (answer.poll == 1) {
        witness_.begin(*screen_);
    } else {
        witness_.look(*screen_, answer.poll);
    }
    // An empty poll is dropped but has already raised the count, so the numbers of the kept
    // answers stay true.
    if (!answer.keys.empty() || answer.port || answer.quit || answer.hidden) {
        replay_.answers.push_back(std::move(answer));
    }
}

double GameRecorder::timeOfDay() {
    const double value = inner().timeOfDay();
    if (recording_) {
        replay_.clock.push_back(value);
    }
    return value;
}

void GameRecorder::sound(double frequencyHz, double durationTicks) {
    if (recording_) {
        // Filed under the latest poll begun, which is 0 for a tone before the game's first poll.
        witness_.tone(replay_.polls, frequencyHz, durationTicks);
    }
    inner().sound(frequencyHz, durationTicks);
}

double GameRecorder::rnd() {
    const double value = inner().rnd();
    if (recording_) {
        replay_.chance.push_back(value);
    }
    return value;
}

void GameRecorder::begin(std::string recordedBy, std::uint32_t playRevision, Bytes start) {
    replay_ = Replay{};
    replay_.recordedBy = std::move(recordedBy);
    replay_.playRevision = playRevision;
    replay_.start = std::move(start);
    witness_ = GameWitness{};
    // The front as the game finds it; what the host typed since the last
    // poll reaches the front at the game's first.
    PcKeyboard& front = front_->keyboard();
    replay_.front = {front.waiting(), front.port(), hidden_, front_->quitRequested()};
    recording_ = true;
}

Replay GameRecorder::finish(Bytes end, bool endedBySystem) {
    recording_ = false;
    // No further poll will look at what was drawn after the last one, so this look stands in for
    // it, numbered one higher. The digests are read only afterwards, or they would lack that
    // picture.
    witness_.look(*screen_, replay_.polls + 1);
    replay_.pictures = witness_.pictures();
    replay_.tones = witness_.tones();
    replay_.end = std::move(end);
    replay_.endedBySystem = endedBySystem;
    return std::exchange(replay_, Replay{});
}

}  // namespace gz

// How much sound a sound server holds ahead of what is heard. Every sample
// of it is time from key to sound, so it starts as small as an idle machine
// allows; a busy one holds up the audio thread or the server, and a stream
// that runs dry is a gap in the sound. So the lead doubles whenever the
// stream is found close to running dry, and halves again, at a quiet moment,
// once a long stretch of sound has gone by in which half of it would have
// sufficed. Pure code: the stream feeds it what it reads from the server.
#pragma once

#include <chrono>
#include <cstdint>

namespace gz {

class OutputLead {
public:
    using Clock = std::chrono::steady_clock;

    // Readings without a dip this long let the lead shrink.
    static constexpr Clock::duration kCalm = std::chrono::seconds(10);

    OutputLead(std::int64_t leastSamples, std::int64_t mostSamples, int sampleRate);

    // The lead to ask the server for.
    std::int64_t samples() const { return lead_; }

    // The stream starts empty (opened, or resumed after a pause): the next
    // request only starts the clock.
    void started() { clockRunning_ = false; }
    // The server asked for `requestSamples` while it held a lead of
    // `heldLeadSamples` (what it granted; it may differ from samples()).
    // The stream was full after the previous request was answered; since
    // then it has played what was asked for, or for as long as the answer
    // took if that is more (a late wake sees one small request at a time).
    // True when samples() grew.
    bool requested(std::int64_t requestSamples, std::int64_t heldLeadSamples, Clock::time_point now);
    // The stream ran dry. True when samples() grew.
    bool ranDry();
    // The stream is quiet, so a smaller lead would not break a sound. True
    // when samples() shrank.
    bool quiet(Clock::time_point now);

private:
    bool grow();

    std::int64_t least_;
    std::int64_t most_;
    std::int64_t lead_;
    int rate_;
    bool clockRunning_ = false;
    Clock::time_point lastRequest_{};
    // Since the first reading after the lead last changed: the least the
    // stream held, and when that first reading came.
    std::int64_t leastHeld_ = 0;
    bool read_ = false;
    Clock::time_point since_{};
};

}  // namespace gz

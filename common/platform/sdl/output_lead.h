// How much sound a sound server holds ahead of what is heard. Every sample
// of it is time from key to sound, so it starts as small as an idle machine
// allows; a busy one holds up the audio thread or the server, and a stream
// that runs dry is a gap in the sound. So the lead grows by half whenever
// the stream is found close to running dry (doubles when it ran dry), and
// halves again when the stream starts after having been idle for
// a while, if in all the sound since it last changed half of it would have
// sufficed. Pure code: the stream feeds it what it reads from the server.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace gz {

class OutputLead {
public:
    using Clock = std::chrono::steady_clock;

    // An idle stream this long may start with a smaller lead: a busy
    // machine's sounds come closer together than that (a game's falls, a
    // player's keys).
    static constexpr Clock::duration kIdle = std::chrono::seconds(4);
    static constexpr Clock::duration kStalled = std::chrono::milliseconds(100);

    OutputLead(std::int64_t leastSamples, std::int64_t mostSamples, int sampleRate);

    // The lead to ask the server for.
    std::int64_t samples() const { return lead_; }

    // The stream stops (paused); it starts again empty (opened, or resumed),
    // when the lead may shrink (true when it did) and the next request
    // only starts the clock.
    void stopped(Clock::time_point now) { stoppedAt_ = now; }
    bool started(Clock::time_point now);
    // The server asked for `requestSamples` while it held a lead of
    // `heldLeadSamples` (what it granted; it may differ from samples()).
    // The stream was full after the previous request was answered; since
    // then it has played what was asked for, or for as long as the answer
    // took if that is more (a late wake sees one small request at a time).
    // Requests more than kStalled apart only start the clock again: the
    // server was not playing (a null sink's new stream waits for its idle
    // wake) or the stream has run dry, which the server reports itself.
    // True when samples() grew.
    bool requested(std::int64_t requestSamples, std::int64_t heldLeadSamples, Clock::time_point now);
    // The stream ran dry. True when samples() grew.
    bool ranDry();

private:
    // Grows the lead by times / parts.
    bool grow(std::int64_t times, std::int64_t parts);

    std::int64_t least_;
    std::int64_t most_;
    std::int64_t lead_;
    int rate_;
    bool clockRunning_ = false;
    Clock::time_point lastRequest_{};
    std::optional<Clock::time_point> stoppedAt_;
    // Since the lead last changed: whether the stream was read, and held
    // enough every time that half the lead would have done.
    bool read_ = false;
    bool halfWouldDo_ = false;
};

}  // namespace gz

// The program's side of a speaker that plays on a host clock: where each
// tone sits in time. Pure code, shared by the backends that play real
// sound; the samples come from SpeakerSynth.
#pragma once

#include <chrono>
#include <cstdint>

namespace gz {

class ToneTimeline {
public:
    using Clock = std::chrono::steady_clock;

    // A tone queued no later than `joinTolerance` after the previous tone's
    // end continues its run.
    explicit ToneTimeline(Clock::duration joinTolerance) : joinTolerance_(joinTolerance) {}

    struct Placed {
        bool startsRun;         // the tone opens a new run
        Clock::time_point end;  // when it has played, and the caller may go on
    };
    // Places a tone of `durationTicks` (finite, above 0) queued at `now`. A
    // tone that continues a run starts exactly where the previous one ended,
    // whatever the caller's own delay, so a run lasts the sum of its
    // durations; any other starts a new run at `now`.
    Placed place(double durationTicks, Clock::time_point now);

private:
    Clock::duration joinTolerance_;
    bool runOpen_ = false;
    Clock::time_point runStart_;
    double runTicks_ = 0;
    Clock::time_point runEnd_;
};

// The delay in samples at which a synth starts a new run queued at `now`,
// when its output pulls `blockSamples` at a time and last pulled at
// `lastPull`: the lead-in plus the time since that pull (at most a block).
// The synth's position jumps by a whole block at each pull; counting the
// time since the last one keeps the delay from call to sound the same for
// every run instead of varying by up to a block.
std::int64_t newRunDelaySamples(std::int64_t leadInSamples, ToneTimeline::Clock::time_point lastPull,
                                ToneTimeline::Clock::time_point now, int sampleRate, std::int64_t blockSamples);

}  // namespace gz

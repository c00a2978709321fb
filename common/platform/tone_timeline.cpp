/*
 * Places tones end to end on a steady clock and works out how many samples to delay a new run.
 */
#include "platform/tone_timeline.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace gz {

ToneTimeline::Placed ToneTimeline::place(double durationTicks, Clock::time_point now) {
    const bool startsRun = !runOpen_ || now > runEnd_ + joinTolerance_;
    if (startsRun) {
        runOpen_ = true;
        runStart_ = now;
        runTicks_ = 0;
    }
    runTicks_ += durationTicks;
    // Computed afresh from the run's total, so rounding to clock units never adds up from tone to
    // tone.
    runEnd_ = runStart_ +
              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(runTicks_ * kTickSeconds));
    return {startsRun, runEnd_};
}

std::int64_t newRunDelaySamples(std::int64_t leadInSamples, ToneTimeline::Clock::time_point lastPull,
                                ToneTimeline::Clock::time_point now, int sampleRate, std::int64_t blockSamples) {
    const double sincePull = std::chrono::duration<double>(now - lastPull).count();
    // At 48000 Hz, 2 ms since the pull adds 96 samples; a pull later than `now` adds none.
    return leadInSamples + std::clamp<std::int64_t>(std::llround(sincePull * sampleRate), 0, blockSamples);
}

}  // namespace gz

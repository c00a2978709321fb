#include "platform/sdl/output_lead.h"

#include <algorithm>
#include <cmath>

namespace gz {

OutputLead::OutputLead(std::int64_t leastSamples, std::int64_t mostSamples, int sampleRate)
    : least_(leastSamples), most_(std::max(leastSamples, mostSamples)), lead_(leastSamples), rate_(sampleRate) {}

bool OutputLead::requested(std::int64_t requestSamples, std::int64_t heldLeadSamples, Clock::time_point now) {
    const bool timed = clockRunning_;
    const Clock::duration since = now - lastRequest_;
    clockRunning_ = true;
    lastRequest_ = now;
    if (!timed || since > kStalled) {
        return false;
    }
    const std::int64_t played =
        std::max<std::int64_t>(requestSamples, std::llround(std::chrono::duration<double>(since).count() * rate_));
    const std::int64_t held = std::max<std::int64_t>(0, heldLeadSamples - played);
    // Under a quarter of the lead left: one more late wake and it is dry.
    if (held * 4 < heldLeadSamples) {
        return grow(3, 2);
    }
    // Half the lead would have done if the stream never held less than
    // half of what it was granted, plus the quarter that counts as close
    // to dry for that half.
    const bool halfWouldDo = held * 8 >= heldLeadSamples * 5;
    halfWouldDo_ = read_ ? halfWouldDo_ && halfWouldDo : halfWouldDo;
    read_ = true;
    return false;
}

bool OutputLead::ranDry() { return grow(2, 1); }

bool OutputLead::grow(std::int64_t times, std::int64_t parts) {
    read_ = false;
    if (lead_ >= most_) {
        return false;
    }
    lead_ = std::min(most_, lead_ * times / parts);
    return true;
}

bool OutputLead::started(Clock::time_point now) {
    clockRunning_ = false;
    const bool idled = stoppedAt_ && now - *stoppedAt_ >= kIdle;
    stoppedAt_.reset();
    if (!idled || lead_ <= least_ || !read_ || !halfWouldDo_) {
        return false;
    }
    lead_ = std::max(least_, lead_ / 2);
    read_ = false;
    return true;
}

}  // namespace gz

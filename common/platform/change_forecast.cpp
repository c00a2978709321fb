#include "platform/change_forecast.h"

#include <algorithm>

namespace gz {

namespace {

using Duration = ChangeForecast::Clock::duration;

// Whether `gap` is a whole number of `interval`s, as when a change between
// was the key's or did not happen: the interval still holds.
bool wholeIntervals(Duration gap, Duration interval) {
    const Duration tolerance = std::max<Duration>(std::chrono::milliseconds(1), interval / 32);
    const auto count = (gap + interval / 2) / interval;
    return count >= 1 && (gap - count * interval <= tolerance) && (count * interval - gap <= tolerance);
}

}  // namespace

void ChangeForecast::changed(Clock::time_point at) {
    lastAny_ = at;
    if (at >= lastKey_ && at - lastKey_ <= kKeyEcho) {
        return;
    }
    if (seen_) {
        const Duration gap = at - last_;
        if (gap < kShortestInterval) {
            // One change drawn over a few passes: it counts from its start.
            return;
        }
        if (gap > kLongestInterval) {
            interval_ = Duration{0};
        } else if (interval_ == Duration{0} || !wholeIntervals(gap, interval_)) {
            interval_ = gap;
        }
    }
    seen_ = true;
    last_ = at;
}

void ChangeForecast::delay(Clock::duration gap) {
    if (seen_) {
        last_ += gap;
    }
}

ChangeForecast::Clock::time_point ChangeForecast::sleepEnd(Clock::time_point now, Clock::duration longest,
                                                           Clock::duration learning) {
    const Clock::time_point limit = now + longest;
    if (interval_ != Duration{0}) {
        // The first change due that is not yet past watching for; the ones
        // before it did not come.
        Clock::time_point due = last_ + interval_;
        long missed = 0;
        if (now > due + kWatch) {
            missed = static_cast<long>((now - due - kWatch) / interval_) + 1;
            due += missed * interval_;
        }
        if (missed < kMissesToForget) {
            return std::min(limit, due + kMargin > now ? due + kMargin : now + kWatchSleep);
        }
        interval_ = Duration{0};
    }
    // Changes of its own may follow any change, a key's too (a game that
    // starts): the first ones are not to be seen a longest sleep late.
    const bool recent = lastAny_ != Clock::time_point::min() && now - lastAny_ < kLongestInterval;
    return std::min(limit, recent ? now + learning : limit);
}

}  // namespace gz

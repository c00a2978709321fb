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
    if (!seen_) {
        seen_ = true;
        last_ = at;
        previous_ = at;
        return;
    }
    const Duration sincePrevious = at - previous_;
    if (sincePrevious < kShortestInterval) {
        // One change drawn over a few passes: it counts from its start.
        return;
    }
    previous_ = at;
    if (interval_ != Duration{0} && (wholeIntervals(at - last_, interval_) || wholeIntervals(sincePrevious, interval_))) {
        // In step, or in step again from a change out of step (a new piece
        // that falls from where it appeared).
        last_ = at;
        candidate_ = Duration{0};
    } else if (sincePrevious > kLongestInterval) {
        candidate_ = Duration{0};
    } else if (interval_ == Duration{0} || (candidate_ != Duration{0} && wholeIntervals(sincePrevious, candidate_) &&
                                            wholeIntervals(candidate_, sincePrevious))) {
        // Nothing known yet, or a new interval twice in a row.
        interval_ = sincePrevious;
        last_ = at;
        candidate_ = Duration{0};
    } else {
        // Out of step once (a landing, a line cleared): the interval holds
        // until another one comes twice.
        candidate_ = sincePrevious;
    }
}

void ChangeForecast::delay(Clock::duration gap) {
    if (seen_) {
        last_ += gap;
        previous_ += gap;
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
            Clock::time_point end = due + kMargin > now ? due + kMargin : now + kWatchSleep;
            if (missed > 0) {
                // A change that did not come may come out of step: watch
                // for it as for one whose interval is not known.
                end = std::min(end, now + learning);
            }
            return std::min(limit, end);
        }
        interval_ = Duration{0};
    }
    // Changes of its own may follow any change, a key's too (a game that
    // starts): the first ones are not to be seen a longest sleep late.
    const bool recent = lastAny_ != Clock::time_point::min() && now - lastAny_ < kLongestInterval;
    return std::min(limit, recent ? now + learning : limit);
}

}  // namespace gz

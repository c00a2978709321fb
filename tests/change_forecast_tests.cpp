#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/change_forecast.h"

namespace gz {
namespace {

using Clock = ChangeForecast::Clock;
using std::chrono::milliseconds;

constexpr auto kLongest = milliseconds(250);
constexpr auto kLearning = milliseconds(50);

// A program that changes its picture at the given times by itself, and
// presses of keys that change it 1 ms later; it sleeps as the forecast says
// and sees each change at the first wake at or after it. Gives how late each
// change of its own was seen, and counts the wakes.
struct Sleeper {
    ChangeForecast forecast;
    Clock::time_point now{};
    int wakes = 0;

    std::vector<Clock::duration> run(const std::vector<Clock::time_point>& changes,
                                     const std::vector<Clock::time_point>& keys, Clock::time_point until) {
        std::vector<Clock::duration> late;
        std::size_t nextChange = 0;
        std::size_t nextKey = 0;
        while (now < until) {
            // A key wakes the sleeper at once.
            Clock::time_point end = forecast.sleepEnd(now, kLongest, kLearning);
            if (nextKey < keys.size() && keys[nextKey] < end) {
                end = keys[nextKey];
            }
            now = end;
            ++wakes;
            while (nextKey < keys.size() && keys[nextKey] <= now) {
                forecast.keyRead(keys[nextKey]);
                forecast.changed(keys[nextKey] + milliseconds(1));
                ++nextKey;
            }
            while (nextChange < changes.size() && changes[nextChange] <= now) {
                forecast.changed(changes[nextChange]);
                late.push_back(now - changes[nextChange]);
                ++nextChange;
            }
        }
        return late;
    }
};

// `count` changes `interval` apart, the tenth of them `jitter` late.
std::vector<Clock::time_point> every(Clock::duration interval, Clock::duration jitter, int count) {
    std::vector<Clock::time_point> times;
    for (int i = 1; i <= count; ++i) {
        times.push_back(Clock::time_point{} + i * interval + (i == 10 ? jitter : Clock::duration{0}));
    }
    return times;
}

TEST(ChangeForecast, SteadyChangesAreSeenJustAfterTheyComeWithFewWakes) {
    struct Case {
        milliseconds interval;
        milliseconds jitter;  // the tenth change comes this much late
    };
    for (const Case c : {Case{milliseconds(55), milliseconds(0)}, Case{milliseconds(200), milliseconds(0)},
                         Case{milliseconds(1000), milliseconds(0)}, Case{milliseconds(1000), milliseconds(9)},
                         Case{milliseconds(300), milliseconds(-5)}}) {
        SCOPED_TRACE(testing::Message() << c.interval.count() << " ms, jitter " << c.jitter.count());
        Sleeper sleeper;
        const auto changes = every(c.interval, c.jitter, 40);
        const auto late = sleeper.run(changes, {}, changes.back() + milliseconds(1));
        ASSERT_EQ(late.size(), changes.size());
        // The first ones, after a still picture, are seen at most a longest
        // sleep late and learnt from; from then on each is seen at once, the
        // one out of step and the one after it up to as much late as it was
        // out of step.
        const std::size_t learnt = 2 + static_cast<std::size_t>(kLongest / c.interval);
        for (std::size_t i = 0; i < late.size(); ++i) {
            const auto allowed =
                i < learnt ? Clock::duration(kLongest)
                : i == 9 || i == 10
                    ? ChangeForecast::kMargin + std::max(ChangeForecast::kWatchSleep, std::chrono::abs(c.jitter))
                           : ChangeForecast::kMargin + ChangeForecast::kWatchSleep;
            EXPECT_LE(late[i], allowed) << c.interval.count() << " ms, change " << i;
        }
        // About one wake a change, a few more where the longest sleep is
        // shorter than the interval or a change comes late.
        const double perChange = static_cast<double>(sleeper.wakes) / changes.size();
        EXPECT_LE(perChange, 1.1 + static_cast<double>(c.interval / milliseconds(1)) / kLongest.count());
    }
}

TEST(ChangeForecast, TheKeysChangesDoNotUnsettleTheInterval) {
    Sleeper sleeper;
    const auto changes = every(milliseconds(1000), milliseconds(0), 12);
    // Keys between the changes, and one 10 ms before a change, whose own
    // change is then taken for the key's.
    std::vector<Clock::time_point> keys;
    for (int i = 2; i < 12; ++i) {
        keys.push_back(Clock::time_point{} + i * milliseconds(1000) + milliseconds(370));
    }
    keys.push_back(Clock::time_point{} + milliseconds(5990));
    std::sort(keys.begin(), keys.end());
    const auto late = sleeper.run(changes, keys, changes.back() + milliseconds(1));
    for (std::size_t i = 3; i < late.size(); ++i) {
        EXPECT_LE(late[i], ChangeForecast::kMargin + ChangeForecast::kWatchSleep) << "change " << i;
    }
}

TEST(ChangeForecast, AChangeOutOfStepAndANewStepAreSeenAtMostALearningSleepLate) {
    // A piece falls every second and lands at 5 s; the next appears 30 ms
    // later and falls from there, every second again.
    std::vector<Clock::time_point> changes = every(milliseconds(1000), milliseconds(0), 5);
    changes.push_back(Clock::time_point{} + milliseconds(5030));
    for (int i = 1; i <= 10; ++i) {
        changes.push_back(Clock::time_point{} + milliseconds(5030) + i * milliseconds(1000));
    }
    Sleeper sleeper;
    const auto late = sleeper.run(changes, {}, changes.back() + milliseconds(1));
    ASSERT_EQ(late.size(), changes.size());
    // Nothing foretells the new piece; its first fall, out of the old step,
    // is watched for once a fall did not come; then the new step holds.
    EXPECT_LE(late[5], kLongest);
    EXPECT_LE(late[6], kLearning + ChangeForecast::kMargin);
    for (std::size_t i = 3; i < late.size(); ++i) {
        if (i != 5 && i != 6) {
            EXPECT_LE(late[i], ChangeForecast::kMargin + ChangeForecast::kWatchSleep) << "change " << i;
        }
    }
}

TEST(ChangeForecast, WhenTheChangesStopItSleepsLongAgain) {
    Sleeper sleeper;
    const auto changes = every(milliseconds(55), milliseconds(0), 20);
    sleeper.run(changes, {}, changes.back() + milliseconds(1));
    // Nothing else changes: after a few forecasts missed, the longest sleeps.
    const Clock::time_point stop = sleeper.now;
    const int before = sleeper.wakes;
    sleeper.run({}, {}, stop + std::chrono::seconds(5));
    const int wakes = sleeper.wakes - before;
    // The misses with their watching, then short sleeps for the two seconds
    // after the last change, then the longest.
    EXPECT_LE(wakes, (ChangeForecast::kMissesToForget + 1) * 4 + 2000 / kLearning.count() + 3000 / kLongest.count() + 2);
    sleeper.wakes = 0;
    sleeper.run({}, {}, sleeper.now + std::chrono::seconds(5));
    EXPECT_EQ(sleeper.wakes, 20);
}

TEST(ChangeForecast, ATimeTheProgramWaitedOutPostponesTheNextChange) {
    ChangeForecast forecast;
    const Clock::time_point start{};
    forecast.changed(start + milliseconds(1000));
    forecast.changed(start + milliseconds(2000));
    EXPECT_EQ(forecast.sleepEnd(start + milliseconds(2100), kLongest, kLearning),
              start + milliseconds(2350));
    EXPECT_EQ(forecast.sleepEnd(start + milliseconds(2900), kLongest, kLearning),
              start + milliseconds(3000) + ChangeForecast::kMargin);
    forecast.delay(milliseconds(300));
    EXPECT_EQ(forecast.sleepEnd(start + milliseconds(3100), kLongest, kLearning),
              start + milliseconds(3300) + ChangeForecast::kMargin);
}

TEST(ChangeForecast, WithoutAnIntervalItSleepsShortOnlyRightAfterAChange) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "a key's change" : "a change of its own");
        ChangeForecast forecast;
        const Clock::time_point start = Clock::time_point{} + std::chrono::seconds(10);
        EXPECT_EQ(forecast.sleepEnd(start, kLongest, kLearning), start + kLongest);
        if (byKey) {
            forecast.keyRead(start);
        }
        forecast.changed(start);
        EXPECT_EQ(forecast.sleepEnd(start + milliseconds(10), kLongest, kLearning), start + milliseconds(60));
        EXPECT_EQ(forecast.sleepEnd(start + std::chrono::seconds(3), kLongest, kLearning),
                  start + std::chrono::seconds(3) + kLongest);
    }
}

}  // namespace
}  // namespace gz

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/pass_clock.h"

namespace gz {
namespace {

using Clock = PassClock::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr auto kInterval = microseconds(500);

// A program on a virtual wall clock: a waiting poll whose turn lies ahead
// sleeps until the clock says wake, unless `eventAt` comes first.
struct Loop {
    PassClock clock;
    Clock::time_point now{};
    int polls = 0;
    int sleeps = 0;

    explicit Loop(Clock::duration batch) : clock(kInterval, batch) {}

    void poll(Clock::duration work = {}, Clock::time_point eventAt = Clock::time_point::max()) {
        now += work;
        const PassClock::Turn turn = clock.waitingPoll(now);
        if (turn.due > now) {
            ++sleeps;
            now = std::max(turn.due, std::min(turn.wakeBy, eventAt));
        }
        clock.resumed(now);
        ++polls;
    }
    int pollsFor(Clock::duration span) {
        const Clock::time_point end = now + span;
        const int before = polls;
        while (now < end) {
            poll();
        }
        return polls - before;
    }
};

TEST(PassClock, AWaitingLoopRunsTwoThousandPassesASecondHoweverItsSleepsAreGathered) {
    for (const Clock::duration batch : {Clock::duration{}, Clock::duration(milliseconds(1)),
                                        Clock::duration(milliseconds(10)), Clock::duration(milliseconds(50))}) {
        Loop loop(batch);
        const int passes = loop.pollsFor(std::chrono::seconds(1));
        EXPECT_NEAR(passes, 2000, 1 + batch / kInterval) << batch.count();
        // One sleep a batch instead of one a pass.
        const int sleeps = loop.sleeps;
        EXPECT_LE(sleeps, batch > Clock::duration{} ? 1 + std::chrono::seconds(1) / batch : 2001) << batch.count();
        // Each pass ends at its turn or later, never before: a loop that
        // counts passes sees its delays end up to a batch late.
        Loop check(batch);
        for (int i = 1; i <= 300; ++i) {
            check.poll();
            EXPECT_GE(check.now - Clock::time_point{}, i * kInterval);
            EXPECT_LE(check.now - Clock::time_point{}, i * kInterval + batch);
        }
    }
}

TEST(PassClock, SlowWorkIsNotCaughtUpAndAStallStartsAfresh) {
    PassClock clock(kInterval, milliseconds(10));
    const Clock::time_point t0{};
    EXPECT_EQ(clock.waitingPoll(t0).due, t0 + kInterval);
    clock.resumed(t0 + kInterval);
    // A pass that draws for 3 ms lasts its 3 ms, and the next turn is a
    // whole interval after it: no rush of passes to make up for the
    // drawing, so a calibration pass and a play pass cost the same.
    const Clock::time_point drawn = t0 + kInterval + milliseconds(3);
    EXPECT_EQ(clock.waitingPoll(drawn).due, drawn);
    clock.resumed(drawn);
    const PassClock::Turn next = clock.waitingPoll(drawn);
    EXPECT_EQ(next.due, drawn + kInterval);
    EXPECT_EQ(next.wakeBy, drawn + kInterval + milliseconds(10));
    // Woken by the batch's end, the passes owed to the wall clock run back
    // to back.
    clock.resumed(next.wakeBy);
    EXPECT_EQ(clock.waitingPoll(next.wakeBy).due, drawn + 2 * kInterval);
    EXPECT_EQ(clock.waitingPoll(next.wakeBy).due, drawn + 3 * kInterval);
    // A sleep the machine stretched by a second starts afresh rather than
    // rushing through two thousand passes.
    const Clock::time_point stalled = next.wakeBy + std::chrono::seconds(1);
    clock.resumed(stalled);
    const PassClock::Turn afresh = clock.waitingPoll(stalled);
    EXPECT_EQ(afresh.due, stalled);
    EXPECT_EQ(afresh.wakeBy, stalled + milliseconds(10));
}

}  // namespace
}  // namespace gz

// Lays the waiting polls of a program's loops onto the wall clock. The game
// counts the passes of its loops as its clock, so every waiting poll must
// last one interval on average; but a program that sleeps after each one
// wakes thousands of times a second, and each wake costs more processor
// than the pass it ends. So the polls keep their turns, one every interval,
// and are gathered: when the next turn lies ahead, the program sleeps until
// a batch of turns has come due, then runs those passes back to back.
// A pass therefore happens up to one batch late, never early, and a loop
// runs as many passes per second as before.
//
// Slow work between two polls (drawing, a tone) is not caught up: the turns
// move on by the time it took, so such a pass lasts as long as its work,
// and a calibration pass and a play pass cost the same interval.
#pragma once

#include <chrono>

namespace gz {

class PassClock {
public:
    using Clock = std::chrono::steady_clock;

    PassClock(Clock::duration interval, Clock::duration batch) : interval_(interval), batch_(batch) {}

    struct Turn {
        // The poll may not return before this moment.
        Clock::time_point due;
        // Sleeping, wake no later than this unless something else calls:
        // the turns of a whole batch have come due by then.
        Clock::time_point wakeBy;
    };

    // A waiting poll made at `now` takes the next turn.
    Turn waitingPoll(Clock::time_point now);
    // The poll returns to the program at `now`.
    void resumed(Clock::time_point now) { resumed_ = now; }

    Clock::duration interval() const { return interval_; }

private:
    Clock::duration interval_;
    Clock::duration batch_;
    bool started_ = false;
    Clock::time_point turn_;
    Clock::time_point resumed_;
};

}  // namespace gz

// When a waiting program's picture will next change by itself. Where a
// program can only be woken by a timer, each wake costs more than the passes
// it runs, so it should sleep long; but a change the program makes on its
// own (a falling piece, a blinking cursor, a rolling text) is seen only when
// it wakes. Such changes come at steady intervals of the program's passes,
// so the forecast learns the interval from the first two and ends the sleep
// just after the next is due, watching a little longer with short sleeps in
// case it comes late. A change out of step (a piece landing) leaves the
// interval as it was; the next in step from it moves the step; another
// interval is taken once it comes twice in a row.
//
// Times are those of the passes that made the change (the pace of the
// program's polls), not of the wake that found it. Changes that follow a key
// are the key's, not the program's own, and are left out.
#pragma once

#include <chrono>

namespace gz {

class ChangeForecast {
public:
    using Clock = std::chrono::steady_clock;

    // A key was read at `at`.
    void keyRead(Clock::time_point at) { lastKey_ = at; }
    // The picture changed at `at`.
    void changed(Clock::time_point at);
    // The program's own time stood still for `gap` (a tone it waited out):
    // its next change comes that much later.
    void delay(Clock::duration gap);

    // When a sleep that starts at `now` should end, at the latest `longest`
    // later; a little while after any change, when no interval is known,
    // at the latest `learning` later.
    Clock::time_point sleepEnd(Clock::time_point now, Clock::duration longest, Clock::duration learning);

    // A change comes this long after a key at most, and is then the key's.
    static constexpr auto kKeyEcho = std::chrono::milliseconds(40);
    // Intervals outside these are not steady changes.
    static constexpr auto kShortestInterval = std::chrono::milliseconds(8);
    static constexpr auto kLongestInterval = std::chrono::seconds(2);
    // How long after the change is due the sleep ends, how long the short
    // sleeps watch for one that comes late, and their length.
    static constexpr auto kMargin = std::chrono::milliseconds(1);
    static constexpr auto kWatch = std::chrono::milliseconds(12);
    static constexpr auto kWatchSleep = std::chrono::milliseconds(4);
    // Forecasts missed in a row before the interval is forgotten.
    static constexpr int kMissesToForget = 3;

private:
    bool seen_ = false;
    Clock::time_point last_;      // the last change of its own in step
    Clock::time_point previous_;  // the last change of its own
    Clock::duration interval_{0};   // zero: not known
    Clock::duration candidate_{0};  // an interval seen once out of step
    Clock::time_point lastAny_ = Clock::time_point::min();  // a key's too
    Clock::time_point lastKey_ = Clock::time_point::min() + std::chrono::hours(1);
};

}  // namespace gz

// The PC's time-of-day clock on the host's wall clock, for the backends
// that run on real time.
#pragma once

#include <chrono>
#include <ctime>

namespace gz {

// Seconds since local midnight, floored to whole clock ticks and wrapping
// at the day's last tick, for the given moment.
double timeOfDaySeconds(std::chrono::system_clock::time_point now);

// How long after `now` the clock's reading next changes: a program that
// waits on the clock need not look again before then.
std::chrono::system_clock::duration untilNextTick(std::chrono::system_clock::time_point now);

// The local date and time of `t`.
std::tm localTimeOf(std::time_t t);

}  // namespace gz

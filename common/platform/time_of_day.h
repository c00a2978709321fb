// The PC's time-of-day clock on the host's wall clock, for the backends
// that run on real time.
#pragma once

#include <chrono>

namespace gz {

// Seconds since local midnight, floored to whole clock ticks and wrapping
// at the day's last tick, for the given moment.
double timeOfDaySeconds(std::chrono::system_clock::time_point now);

}  // namespace gz

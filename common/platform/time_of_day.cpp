#include "platform/time_of_day.h"

#include <cmath>
#include <cstdint>
#include <ctime>

#include "platform/platform.h"

namespace gz {

namespace {

// Seconds since local midnight at the start of the whole second t.
double wholeSecondsSinceMidnight(std::time_t t) {
    const std::tm local = localTimeOf(t);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

// Seconds since local midnight, not yet floored to ticks. Waiting loops read
// the clock thousands of times a second, and working out the local time is
// the costly part (in a browser each one makes a date object), so it is
// worked out once for each second.
double secondsSinceMidnight(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto whole = floor<seconds>(now);
    const std::time_t t = system_clock::to_time_t(time_point_cast<system_clock::duration>(whole));
    thread_local std::time_t cachedSecond = 0;
    thread_local double cachedSeconds = -1;
    if (cachedSeconds < 0 || t != cachedSecond) {
        cachedSecond = t;
        cachedSeconds = wholeSecondsSinceMidnight(t);
    }
    return cachedSeconds + duration<double>(now - whole).count();
}

}  // namespace

std::tm localTimeOf(std::time_t t) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return local;
}

double timeOfDaySeconds(std::chrono::system_clock::time_point now) {
    const double seconds = secondsSinceMidnight(now);
    const auto ticks = static_cast<std::uint64_t>(std::floor(seconds / kTickSeconds)) % kTicksPerDay;
    return static_cast<double>(ticks) * kTickSeconds;
}

std::chrono::system_clock::duration untilNextTick(std::chrono::system_clock::time_point now) {
    const double seconds = secondsSinceMidnight(now);
    const double next = (std::floor(seconds / kTickSeconds) + 1) * kTickSeconds;
    return std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(next - seconds));
}

}  // namespace gz

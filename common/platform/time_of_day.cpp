#include "platform/time_of_day.h"

#include <cmath>
#include <cstdint>
#include <ctime>

#include "platform/platform.h"

namespace gz {

double timeOfDaySeconds(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto whole = floor<seconds>(now);
    const std::time_t t = system_clock::to_time_t(time_point_cast<system_clock::duration>(whole));
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    const double seconds =
        local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + duration<double>(now - whole).count();
    const auto ticks = static_cast<std::uint64_t>(std::floor(seconds / kTickSeconds)) % kTicksPerDay;
    return static_cast<double>(ticks) * kTickSeconds;
}

}  // namespace gz

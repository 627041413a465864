// Util's clocks: wall time, local time and the monotonic high-resolution counter.
#include <time.h>

#include "Foundation/Util.h"

namespace {

// The high-resolution counter counts nanoseconds of CLOCK_MONOTONIC.
constexpr int64_t TicksPerSecond = 1000000000;

int64_t monotonicNanoseconds() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * TicksPerSecond + now.tv_nsec;
}

}  // namespace

// Seconds are widened to 64 bits before the multiply, so the product cannot overflow even where
// time_t is narrow; the nanoseconds are truncated to whole microseconds.
int64_t Util::getMicroseconds() noexcept {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

// The wall clock is read once, so the seconds and microseconds stored in now and the broken-down
// time all describe the same instant.
const struct tm* Util::getLocalTime(TimeOfDay* now) noexcept {
    const int64_t microseconds = getMicroseconds();
    now->seconds = microseconds / 1000000;
    now->microseconds = static_cast<int32_t>(microseconds % 1000000);
    // The tm record is per thread, so the pointer returned stays valid until the same thread calls
    // again, and other threads never overwrite it.
    thread_local struct tm local;
    const time_t seconds = static_cast<time_t>(now->seconds);
    return localtime_r(&seconds, &local);
}

int64_t Util::highResolutionTicks() noexcept {
    return monotonicNanoseconds();
}

int64_t Util::getTickFrequency() noexcept {
    return TicksPerSecond;
}

int64_t Util::ticksToMicroseconds(int64_t start, int64_t end) noexcept {
    // A zero or reversed interval gives 0 rather than a negative count.
    if (start >= end)
        return 0;
    // Ticks are nanoseconds: dividing avoids the overflow of (end - start) * 10^6.
    return (end - start) / (getTickFrequency() / 1000000);
}

void Util::queryPerformanceCounter(int64_t* out) noexcept {
    *out = monotonicNanoseconds();
}

int64_t Util::performanceFrequency() noexcept {
    return TicksPerSecond;
}

// The start must come from queryPerformanceCounter; a zero start means the timer never started,
// and the result is 0. For example, 2,500,000 ticks elapsed gives 2 ms, truncated.
int64_t Util::elapsedMilliseconds(const int64_t* start) noexcept {
    if (*start == 0)
        return 0;
    return (monotonicNanoseconds() - *start) / (performanceFrequency() / 1000);
}

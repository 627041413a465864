/*
 * Reads the system clock as microseconds since the Unix epoch.
 */
#include "Foundation/WallClock.h"

#include <chrono>

int64_t wallClockMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

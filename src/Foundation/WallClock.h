#pragma once
// Wall-clock time in microseconds since 1970, for lock stalls and log times.

#include <cstdint>

int64_t wallClockMicroseconds();

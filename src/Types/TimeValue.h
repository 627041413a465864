#pragma once
// A date, time or timestamp: seconds since 1970-01-01 00:00:00 UTC times
// 10^scale. A date holds the instant of its local midnight, a time the
// instant of 1970-01-01 at that local wall-clock time, a timestamp the
// instant itself.

#include <cstdint>

struct TimeValue {
    // Seconds since 1970-01-01 UTC x 10^scale; negative before 1970.
    int64_t value;
    // Decimal fraction digits, 0 to 9 for every value the system makes.
    int32_t scale;
};

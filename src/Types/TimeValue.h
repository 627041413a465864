#pragma once
// A date, time or timestamp: seconds since 1970-01-01 00:00:00 UTC times 10
// to the power of the scale. The calendar work on it lives with the dates.
#include <cstdint>

struct TimeValue {
    int64_t value;  // seconds x 10^scale since the epoch; negative before 1970
    int32_t scale;  // decimal fraction digits, 0 to 9

    void set(int64_t seconds) noexcept {
        value = seconds;
        scale = 0;
    }
    void setMilliseconds(int64_t milliseconds) noexcept {
        value = milliseconds;
        scale = 3;
    }
    void setNanoseconds(int64_t seconds, int32_t nanoseconds) noexcept {
        value = static_cast<int64_t>(static_cast<uint64_t>(seconds) * 1000000000u) + nanoseconds;
        scale = 9;
    }
    // Moves the instant by n whole seconds (SqlCode::ConversionError when the count
    // leaves the 64-bit range at this scale).
    void addSeconds(int64_t n);
};

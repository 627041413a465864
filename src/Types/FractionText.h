#pragma once
// The texts of dates, times and timestamps: the fraction as printed ("." and
// the fraction's digits with trailing zeros removed, or nothing when it is
// zero), and the whole text of broken-down fields.

#include <cstddef>
#include <cstdint>
#include <ctime>

// buffer holds at least 21 bytes.
void formatFractionText(int64_t nonNegativeFraction, int32_t scale, char* buffer);

enum class TemporalText {
    Date,       // "%04d-%02d-%02d"
    Time,       // "%.2d:%.2d:%.2d" and the fraction
    Timestamp,  // "%.4d-%.2d-%.2d %.2d:%.2d:%.2d" and the fraction
};

// The text of the fields (tm_year + 1900, tm_mon + 1) as Util::snprintf
// prints those formats into buffer, failing as it does when it does not fit:
// digits written directly where they are plain (years 0-9999), through
// Util::snprintf elsewhere. Returns the length.
int32_t formatTemporalText(TemporalText kind, const tm& fields, const char* fraction, size_t size,
                           char* buffer);

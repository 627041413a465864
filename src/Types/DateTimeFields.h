#pragma once
// What the date-text scanner found: the C broken-down time (second, minute,
// hour, day, month 0-11 or -1, year - 1900, daylight flag -1) and the fraction
// of the seconds. Callers zero it before the scan.

#include <cstdint>
#include <ctime>

struct DateTimeFields {
    // Fields as written; goes to DateUtils::mktime as it is.
    tm time;
    // The digits after the seconds' dot, read as a number.
    int64_t fraction;
    // How many digits the fraction had.
    int32_t fractionDigits;
    // At least one number was taken as a time field.
    bool hasTime;
    // Year, month and day were all present in the text.
    bool hasDate;
};

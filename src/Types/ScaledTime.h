#pragma once
// A time of day: the instant of 1970-01-01 at which the session zone's wall
// clock shows it, with the fraction's digits as scale. It includes the zone's
// offset on that day and may be negative.

#include <cstddef>

#include "Types/DateTimeBase.h"

class ScaledTimeStamp;

class ScaledTime : public DateTimeBase {
public:
    using DateTimeBase::DateTimeBase;
    using DateTimeBase::format;
    using DateTimeBase::toTm;
    ScaledTime(const TimeValue& value) noexcept : DateTimeBase(value) {}

    // fraction: its decimal digits are the scale (5 is .5, 500 is .500).
    static ScaledTime create(SQLContext* context, int16_t hour, int16_t minute, int16_t second,
                             int32_t fraction);
    static ScaledTime parse(SQLContext* context, const char* text, size_t length);
    static ScaledTime parse(SQLContext* context, const char* text);
    static ScaledTime parseWithPattern(SQLContext* context, const char* text, const char* pattern);
    // The time of day on today's date.
    void toTimestamp(SQLContext* context, ScaledTimeStamp& out) const;
    // "%.2d:%.2d:%.2d%s"
    String toString(SQLContext* context) const;
    int32_t format(SQLContext* context, size_t size, char* buffer) const;
    int32_t validate(SQLContext* context) const;
};

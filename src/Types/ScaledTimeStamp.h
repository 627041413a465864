#pragma once
// A timestamp: the instant itself, with the fraction's digits as scale.

#include <cstddef>

#include "Types/DateTimeBase.h"

class ScaledDate;
class ScaledTime;

class ScaledTimeStamp : public DateTimeBase {
public:
    using DateTimeBase::DateTimeBase;
    using DateTimeBase::format;
    using DateTimeBase::toTm;

    static ScaledTimeStamp create(SQLContext* context, int16_t year, int16_t month, int16_t day,
                                  int16_t hour, int16_t minute, int16_t second, int32_t fraction);
    static ScaledTimeStamp parse(SQLContext* context, const char* text, size_t length);
    static ScaledTimeStamp parse(SQLContext* context, const char* text);
    static ScaledTimeStamp parseWithPattern(SQLContext* context, const char* text,
                                            const char* pattern);
    // Local midnight of the timestamp's day.
    ScaledDate toDate(SQLContext* context) const;
    // The time of day on 1970-01-01.
    void toTime(SQLContext* context, ScaledTime& out) const;
    // "%.4d-%.2d-%.2d %.2d:%.2d:%.2d%s"
    String toString(SQLContext* context) const;
    int32_t format(SQLContext* context, size_t size, char* buffer) const;
    int32_t validate(SQLContext* context) const;
};

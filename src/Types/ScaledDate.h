#pragma once
// A date: the instant at which the day begins in the session zone (local
// midnight), scale 0. Travels on the wire as the UTC midnight of its local
// calendar day (normalize).

#include <cstddef>

#include "Types/DateTimeBase.h"

class KelCalendar;
class ScaledTimeStamp;

class ScaledDate : public DateTimeBase {
public:
    using DateTimeBase::DateTimeBase;
    using DateTimeBase::format;
    using DateTimeBase::toTm;

    // Local midnight of the day through the session calendar (Julian before
    // 1582-10-15).
    static ScaledDate create(SQLContext* context, int16_t year, int16_t month, int16_t day);
    // Local midnight of the proleptic Gregorian day; returns the zone offset used.
    int64_t fromDate(SQLContext* context, int16_t year, int16_t month, int16_t day);
    static ScaledDate parse(SQLContext* context, const char* text, size_t length);
    static ScaledDate parse(SQLContext* context, const char* text);

    void toTm(KelCalendar* calendar, tm& out) const;
    void toTm(SQLContext* context, tm& out) const;
    // "%04d-%02d-%02d"
    String toString(KelCalendar* calendar) const;
    String toString(SQLContext* context) const;
    int32_t format(KelCalendar* calendar, size_t size, char* buffer) const;
    int32_t format(SQLContext* context, size_t size, char* buffer) const;
    ScaledTimeStamp toTimestamp(SQLContext* context) const;
    // Seconds of UTC midnight of the date's local calendar day.
    static int64_t normalize(int64_t value, int32_t scale, SQLContext* context);
    // The second field through the session calendar: fails for any value the
    // calendar refuses ("Year out of bounds" before year 1).
    int32_t validate(SQLContext* context) const;
};

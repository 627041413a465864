// Dates, times and timestamps made from calendar fields read in the
// session's zone.
#include <ctime>

#include "Foundation/Error.h"
#include "Remote/TemporalImpl.h"
#include "Remote/TemporalZones.h"
#include "Types/DateUtils.h"
#include "Types/SQLContext.h"
#include "Types/ScaledDate.h"

void DateImpl::setDate(SQLContext* context, int year, int month, int day) {
    ScaledDate date;
    date.fromDate(context, static_cast<int16_t>(year), static_cast<int16_t>(month),
                  static_cast<int16_t>(day));
    value = date.getTimeValue();
}

TimeImpl::TimeImpl(SQLContext* sqlContext, int hours, int minutes, int seconds)
    : TemporalImpl(TimeValue{0, 0}) {
    ASSERT(sqlContext);
    int64_t local = static_cast<int64_t>(hours) * 3600 + minutes * 60 + seconds;
    value = TimeValue{local - DateUtils::getZoneOffset(sqlContext->getTimeZone(), local), 0};
}

TimestampImpl::TimestampImpl(SQLContext* sqlContext, int year, int month, int day, int hour,
                             int minute, int second)
    : TemporalImpl(TimeValue{0, 0}) {
    ASSERT(sqlContext);
    tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // The zone itself rather than its name: a context left at the host's
    // zone has no name to resolve.
    value = TimeValue{TemporalZones::mktimeInZone(*sqlContext->getTimeZone(), fields), 0};
}

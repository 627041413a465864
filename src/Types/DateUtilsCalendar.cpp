// Local calendar fields <-> seconds since 1970-01-01 UTC through a calendar.

#include <chrono>
#include <cinttypes>
#include <cmath>

#include <unicode/calendar.h>

#include "Foundation/Error.h"
#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Types/DateUtils.h"

namespace {

// Milliseconds as ICU returns them, truncated to whole milliseconds.
int64_t wholeMilliseconds(UDate time) {
    // The cast truncates toward zero, so any sub-millisecond part of ICU's double is dropped:
    // 1500.7 ms becomes 1500.
    return static_cast<int64_t>(time);
}

}  // namespace

// Reads the tm fields as local time in the calendar's zone and returns seconds since 1970. tm_year
// counts from 1900 and tm_mon from 0, the same base as ICU's month field, so only the year is
// shifted.
int64_t DateUtils::mktime(icu::Calendar* calendar, const tm& fields) {
    PRECONDITION(calendar);
    UErrorCode status = U_ZERO_ERROR;
    // clear() resets every field first, so fields and milliseconds from the calendar's previous
    // use cannot reach the result.
    calendar->clear();
    calendar->set(fields.tm_year + 1900, fields.tm_mon, fields.tm_mday, fields.tm_hour,
                  fields.tm_min, fields.tm_sec);
    UDate time = calendar->getTime(status);
    // ICU can refuse a field here, for example day 31 of April on a non-lenient calendar. The
    // message shows the month as 1 to 12.
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError,
                                  "Invalid time %04d/%02d/%02d %02d:%02d:%02d",
                                  fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                                  fields.tm_hour, fields.tm_min, fields.tm_sec);
    // Integer division truncates toward zero, so a time before 1970 with a millisecond part, such
    // as -1500 ms, gives -1 and not -2.
    return wholeMilliseconds(time) / 1000;
}

// Fills a tm with the calendar's local fields for an epoch second and returns ICU's weekday
// number, where Sunday is 1. The calendar is left set to that time.
int32_t DateUtils::toTm(icu::Calendar* calendar, int64_t seconds, tm& out) {
    PRECONDITION(calendar);
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(static_cast<UDate>(seconds) * 1000.0, status);
    // Every call shares one status, and an ICU call does nothing once the status holds a failure,
    // so the single check after the last field covers them all.
    out.tm_isdst = calendar->inDaylightTime(status) ? 1 : 0;
    out.tm_mday = calendar->get(UCAL_DAY_OF_MONTH, status);
    out.tm_mon = calendar->get(UCAL_MONTH, status);
    out.tm_year = calendar->get(UCAL_YEAR, status) - 1900;
    out.tm_sec = calendar->get(UCAL_SECOND, status);
    out.tm_min = calendar->get(UCAL_MINUTE, status);
    out.tm_hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    out.tm_wday = calendar->get(UCAL_DAY_OF_WEEK, status);
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Invalid time %" PRId64 " sec",
                                  seconds);
    return out.tm_wday;
}

void DateUtils::now(icu::Calendar* calendar, tm& out) {
    PRECONDITION(calendar);
    toTm(calendar, currentTime(), out);
}

int32_t DateUtils::today(icu::Calendar* calendar, tm& out) {
    PRECONDITION(calendar);
    now(calendar, out);
    // Zeroing the time fields gives local midnight of the current day. tm_isdst and tm_wday keep
    // the values of the current instant.
    out.tm_sec = out.tm_min = out.tm_hour = 0;
    return 0;
}

int64_t DateUtils::currentTime() {
    using namespace std::chrono;
    // Whole seconds of the system clock since 1970; duration_cast truncates the fraction.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Counts days from 1970-01-01 to a proleptic Gregorian date, using years that start in March so
// the leap day falls last. Worked: 1970-01-01 gives y 1969 and m 10, then 1 + 306 + 25202 + 693960
// - 719469 = 0.
int64_t DateUtils::daysFromCivil(int16_t year, int16_t month, int16_t day) {
    // January and February count as months 10 and 11 of the previous year.
    int32_t y = month <= 2 ? year - 1 : year;
    int32_t m = month <= 2 ? month + 9 : month - 3;
    return static_cast<int64_t>(day) + (153 * m + 2) / 5 + ((y % 100) * 1461) / 4 +
           ((y / 100) * 146097) / 4 - 719469;
}

// The inverse of daysFromCivil over 400-year eras (H. Hinnant's
// civil_from_days, public-domain arithmetic).
void DateUtils::civilFromDays(int64_t days, int32_t& year, int32_t& month, int32_t& day) {
    // Moves the epoch to a March 1 so that each 400-year era of 146097 days starts on March 1; the
    // era is floored for negative counts. Worked: day 0 gives era 4, day of era 135080, year of
    // era 369, day of year 306, then day 1, month 1, year 1970.
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t dayOfEra = z - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t shifted = (5 * dayOfYear + 2) / 153;  // months from March
    day = static_cast<int32_t>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = static_cast<int32_t>(shifted < 10 ? shifted + 3 : shifted - 9);
    year = static_cast<int32_t>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// Sets the calendar to an epoch millisecond and returns its local fields, with the month as 1 to
// 12. Each value is narrowed to int16_t.
int16_t DateUtils::breakDown(icu::Calendar* calendar, int64_t milliseconds, int16_t& year,
                             int16_t& month, int16_t& day, int16_t& hour, int16_t& minute,
                             int16_t& second, int16_t& millisecond) {
    PRECONDITION(calendar);
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(static_cast<UDate>(milliseconds), status);
    year = static_cast<int16_t>(calendar->get(UCAL_YEAR, status));
    month = static_cast<int16_t>(calendar->get(UCAL_MONTH, status) + 1);
    day = static_cast<int16_t>(calendar->get(UCAL_DAY_OF_MONTH, status));
    hour = static_cast<int16_t>(calendar->get(UCAL_HOUR_OF_DAY, status));
    minute = static_cast<int16_t>(calendar->get(UCAL_MINUTE, status));
    second = static_cast<int16_t>(calendar->get(UCAL_SECOND, status));
    millisecond = static_cast<int16_t>(calendar->get(UCAL_MILLISECOND, status));
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Invalid time %" PRId64 " msec",
                                  milliseconds);
    return millisecond;
}

// Formats epoch microseconds in UTC as YYYY-MM-DD HH:MM:SS, adding six fraction digits only when
// the fraction is positive. Worked: 1500000 gives 1970-01-01 00:00:01.500000; 2000000 gives no
// fraction.
String DateUtils::formatUTC(int64_t microseconds) {
    time_t seconds = static_cast<time_t>(microseconds / 1000000);
    int64_t fraction = microseconds % 1000000;
    tm fields{};
    gmtime_r(&seconds, &fields);
    char fractionText[16] = "";
    if (fraction >= 1)
        Util::snprintf(fractionText, sizeof fractionText, ".%06d", static_cast<int>(fraction));
    char text[64];
    Util::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d%s", fields.tm_year + 1900,
                   fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec,
                   fractionText);
    return String(text);
}

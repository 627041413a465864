// Calendar arithmetic: adding intervals, reading fields and counting units.

#include <cinttypes>
#include <limits>

#include <unicode/calendar.h>

#include "Foundation/Error.h"
#include "Foundation/SQLError.h"
#include "Types/DateUtils.h"

namespace {

// Moves the calendar to an instant given in milliseconds. A failure is a conversion error that
// names the value.
void setMilliseconds(icu::Calendar* calendar, int64_t milliseconds) {
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(static_cast<UDate>(milliseconds), status);
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Invalid time %" PRId64 " msec",
                                  milliseconds);
}

int32_t monthQuarter(icu::Calendar* calendar, int64_t milliseconds) {
    // ICU months are 0-11, so dividing by 3 gives quarters 0-3.
    return DateUtils::getField(UCAL_MONTH, calendar, milliseconds) / 3;
}

}  // namespace

int64_t DateUtils::addToTime(icu::Calendar* calendar, int64_t seconds, int32_t field,
                             int32_t amount) {
    PRECONDITION(calendar);
    UErrorCode status = U_ZERO_ERROR;
    // Whole seconds become ICU milliseconds. The calendar is left at the shifted time afterwards.
    calendar->setTime(static_cast<UDate>(seconds) * 1000.0, status);
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Invalid time %" PRId64 " sec",
                                  seconds);
    calendar->add(static_cast<UCalendarDateFields>(field), amount, status);
    // ICU calls skip their work once status holds a failure, so one check covers both add and
    // getTime.
    UDate time = calendar->getTime(status);
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError,
                                  "Cannot add time interval %d to %" PRId64 " sec", amount,
                                  seconds);
    // Fractional milliseconds are dropped, and the division then truncates toward zero: -1500 ms
    // gives -1 s.
    return static_cast<int64_t>(time) / 1000;
}

int32_t DateUtils::getField(int32_t field, icu::Calendar* calendar, int64_t milliseconds) {
    PRECONDITION(calendar);
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(static_cast<UDate>(milliseconds), status);
    // A setTime failure carries into get through status, so one check covers both calls.
    int32_t value = calendar->get(static_cast<UCalendarDateFields>(field), status);
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Invalid time %" PRId64 " msec",
                                  milliseconds);
    return value;
}

int32_t DateUtils::fieldDifference(int32_t field, icu::Calendar* calendar, int64_t from,
                                   int64_t to) {
    PRECONDITION(calendar);
    setMilliseconds(calendar, from);
    UErrorCode status = U_ZERO_ERROR;
    // ICU advances the calendar by the units it counts. boundaryDifference reads that position
    // afterwards.
    int32_t units = calendar->fieldDifference(static_cast<UDate>(to),
                                              static_cast<UCalendarDateFields>(field), status);
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Cannot compute time difference");
    return units;
}

int32_t DateUtils::boundaryDifference(int32_t field, icu::Calendar* calendar, int64_t from,
                                      int64_t to) {
    int32_t units = fieldDifference(field, calendar, from, to);
    UErrorCode status = U_ZERO_ERROR;
    // This is where fieldDifference stopped, which is from plus the counted units. It must be read
    // before getField moves the calendar again.
    UDate reached = calendar->getTime(status);
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Cannot extract field from time");
    int32_t there = getField(field, calendar, static_cast<int64_t>(reached));
    // If the field still differs from to's, one more boundary lies between them. For a day field,
    // 23:00 to 01:00 the next day counts 0 whole days, but the day numbers differ, so the result
    // is 1.
    if (there != getField(field, calendar, to)) {
        if (from < to)
            return units + 1;
        if (to < from)
            return units - 1;
    }
    return units;
}

int32_t DateUtils::quarterBoundaryDifference(icu::Calendar* calendar, int64_t from, int64_t to) {
    PRECONDITION(calendar);
    // Whole quarters are whole months divided by 3, truncated toward zero. The calendar is then
    // reset to from, because fieldDifference moved it.
    int32_t quarters = fieldDifference(UCAL_MONTH, calendar, from, to) / 3;
    setMilliseconds(calendar, from);
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_MONTH, 3 * quarters, status);
    UDate reached = calendar->getTime(status);
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Cannot compute time difference");
    // For Jan 31 to Apr 1, the month count is 2, so quarters is 0. The reached time is still Jan
    // 31, in quarter 0, while Apr 1 is in quarter 1, so the result is 1.
    if (monthQuarter(calendar, static_cast<int64_t>(reached)) != monthQuarter(calendar, to)) {
        if (from < to)
            return quarters + 1;
        if (to < from)
            return quarters - 1;
    }
    return quarters;
}

double DateUtils::fractionalDifference(int32_t field, icu::Calendar* calendar, double from,
                                       double to) {
    PRECONDITION(calendar);
    // Seconds become milliseconds as doubles, which keeps any sub-millisecond part.
    from *= 1000;
    to *= 1000;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(from, status);
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Invalid time %f msec", from);
    int32_t whole = calendar->fieldDifference(to, static_cast<UCalendarDateFields>(field), status);
    // A failed count returns infinity, signed by direction, instead of an error.
    if (U_FAILURE(status))
        return to > from ? std::numeric_limits<double>::infinity()
                         : -std::numeric_limits<double>::infinity();
    UDate start = calendar->getTime(status);
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Cannot retrieve field from time");
    calendar->add(static_cast<UCalendarDateFields>(field), 1, status);
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Cannot increment time");
    UDate end = calendar->getTime(status);
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Cannot retrieve field from time");
    // to's position inside the next unit after start is added to the whole count. For hours from 0
    // to 5400000 ms: whole is 1, start is 3600000, end is 7200000, giving 1.5. The reverse
    // direction gives -1 + (0 - 1800000) / 3600000 = -1.5.
    return (to - start) / (end - start) + whole;
}

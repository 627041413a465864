// ScaledTimeStamp: timestamps as scaled instants.
#include "Types/ScaledTimeStamp.h"

#include <cstring>

#include <unicode/calendar.h>

#include "Foundation/Util.h"
#include "Types/DateUtils.h"
#include "Types/FractionText.h"
#include "Types/KelCalendar.h"
#include "Types/SQLContext.h"
#include "Types/ScaledDate.h"
#include "Types/ScaledTime.h"

namespace {

// Counts decimal digits by dividing by ten until nothing is left: 0 gives 0, 5 gives 1 and 500
// gives 3. A negative fraction counts the same way, since integer division truncates toward zero.
int32_t digitCount(int32_t fraction) {
    int32_t n = 0;
    for (; fraction != 0; fraction /= 10)
        ++n;
    return n;
}

}  // namespace

// The wall-clock fields are turned into whole seconds through the session calendar. A nonzero
// fraction then sets the scale by its digit count. For example, fraction 25 gives scale 2, and the
// result is the seconds brought to scale 2 plus 25, which is .25 of a second.
ScaledTimeStamp ScaledTimeStamp::create(SQLContext* context, int16_t year, int16_t month,
                                        int16_t day, int16_t hour, int16_t minute, int16_t second,
                                        int32_t fraction) {
    context = requireContext(context);
    tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // -1 leaves daylight saving undecided, following the C convention, so the conversion picks it
    // for that date.
    fields.tm_isdst = -1;
    int64_t seconds = DateUtils::mktime(SQLContext::Use(context).getCalendar(), fields);
    // A zero fraction keeps scale 0 rather than counting zero digits.
    if (fraction == 0)
        return ScaledTimeStamp(seconds, 0);
    int32_t digits = digitCount(fraction);
    return ScaledTimeStamp(rescale(seconds, 0, digits) + fraction, digits);
}

ScaledTimeStamp ScaledTimeStamp::parse(SQLContext* context, const char* text, size_t length) {
    context = requireContext(context);
    int32_t scale = 0;
    // The parser reports, through scale, how many fraction digits it read.
    int64_t value =
        DateUtils::parseTimestamp(SQLContext::Use(context).getCalendar(), text, length, scale);
    return ScaledTimeStamp(value, scale);
}

ScaledTimeStamp ScaledTimeStamp::parse(SQLContext* context, const char* text) {
    // The text must be NUL-terminated.
    return parse(context, text, std::strlen(text));
}

ScaledTimeStamp ScaledTimeStamp::parseWithPattern(SQLContext* context, const char* text,
                                                  const char* pattern) {
    TimeValue value{0, 0};
    DateTimeBase::parseWithPattern(context, text, pattern, value, false);
    return ScaledTimeStamp(value);
}

// Clears the time fields and converts back in the session calendar, so the result is local
// midnight with no fraction and scale 0.
ScaledDate ScaledTimeStamp::toDate(SQLContext* context) const {
    tm fields{};
    toTm(context, fields);
    fields.tm_sec = fields.tm_min = fields.tm_hour = 0;
    return ScaledDate(DateUtils::mktime(SQLContext::Use(context).getCalendar(), fields), 0);
}

// Keeps the wall-clock time but moves it onto 1970-01-01 before converting back. The stored
// instant therefore includes the offset the session zone has on that day.
void ScaledTimeStamp::toTime(SQLContext* context, ScaledTime& out) const {
    tm fields{};
    toTm(context, fields);
    fields.tm_year = 70;
    fields.tm_mon = 0;
    fields.tm_mday = 1;
    int64_t seconds = DateUtils::mktime(SQLContext::Use(context).getCalendar(), fields);
    // Scale 0 has no fraction; otherwise the seconds are brought to the timestamp's scale and its
    // fraction is added back.
    if (time.scale == 0)
        out = ScaledTime(seconds, 0);
    else
        out = ScaledTime(rescale(seconds, 0, time.scale) + floorFraction(), time.scale);
}

String ScaledTimeStamp::toString(SQLContext* context) const {
    // The text is written into a 2048-byte stack buffer, and format is told that size.
    char text[2048];
    format(context, sizeof text, text);
    return String(text);
}

int32_t ScaledTimeStamp::format(SQLContext* context, size_t size, char* buffer) const {
    tm fields{};
    toTm(context, fields);
    char fraction[24];
    // The fraction is rendered at the timestamp's own scale into a 24-byte buffer, then placed
    // after the seconds.
    formatFractionText(floorFraction(), time.scale, fraction);
    return formatTemporalText(TemporalText::Timestamp, fields, fraction, size, buffer);
}

int32_t ScaledTimeStamp::validate(SQLContext* context) const {
    // Has the session calendar compute the second field from this value's millisecond instant and
    // returns what that call answers.
    context = requireContext(context);
    return DateUtils::getField(UCAL_SECOND, SQLContext::Use(context).getCalendar(),
                               toMilliseconds());
}

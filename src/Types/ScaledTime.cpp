// ScaledTime: times of day as instants of 1970-01-01 in the session zone.
#include "Types/ScaledTime.h"

#include <cstring>

#include <unicode/calendar.h>

#include "Foundation/Util.h"
#include "Types/DateUtils.h"
#include "Types/FractionText.h"
#include "Types/KelCalendar.h"
#include "Types/SQLContext.h"
#include "Types/ScaledTimeStamp.h"

namespace {

// Decimal digits of a fraction; 0 for 0.
int32_t digitCount(int32_t fraction) {
    // Counts digits by repeated division: 250 gives 3, so the fraction is read as .250.
    int32_t n = 0;
    for (; fraction != 0; fraction /= 10)
        ++n;
    return n;
}

}  // namespace

ScaledTime ScaledTime::create(SQLContext* context, int16_t hour, int16_t minute, int16_t second,
                              int32_t fraction) {
    context = requireContext(context);
    // The seconds of the day are taken as an instant on 1970-01-01, so the zone offset is looked
    // up at that instant.
    int64_t seconds = hour * 3600 + minute * 60 + second;
    int64_t offset = DateUtils::getZoneOffset(context->getTimeZone(), seconds);
    int32_t digits = digitCount(fraction);
    // Subtracting the offset gives the UTC instant of the local time, which is rescaled to the
    // fraction's digit count before the fraction is added. At 12:00:00 with fraction 5 and an
    // offset of 3600, the value is 39600 seconds at 1 place plus 5.
    return ScaledTime(rescale(seconds - offset, 0, digits) + fraction, digits);
}

ScaledTime ScaledTime::parse(SQLContext* context, const char* text, size_t length) {
    context = requireContext(context);
    int32_t scale = 0;
    int64_t value =
        DateUtils::parseTime(SQLContext::Use(context).getCalendar(), text, length, scale);
    return ScaledTime(value, scale);
}

ScaledTime ScaledTime::parse(SQLContext* context, const char* text) {
    return parse(context, text, std::strlen(text));
}

ScaledTime ScaledTime::parseWithPattern(SQLContext* context, const char* text,
                                        const char* pattern) {
    TimeValue value{0, 0};
    DateTimeBase::parseWithPattern(context, text, pattern, value, true);
    // The pattern parser fills the seconds and scale of a TimeValue, and the time is built from
    // it.
    return ScaledTime(value);
}

void ScaledTime::toTimestamp(SQLContext* context, ScaledTimeStamp& out) const {
    context = requireContext(context);
    SQLContext::Use use(context);
    KelCalendar* calendar = use.getCalendar();
    tm timeOfDay{};
    // The time of day comes from the stored instant read through the session calendar.
    DateUtils::toTm(calendar, floorSeconds(), timeOfDay);
    tm fields{};
    // It is joined to today's date in the same calendar, so the timestamp depends on the day of
    // the call.
    DateUtils::today(calendar, fields);
    fields.tm_sec = timeOfDay.tm_sec;
    fields.tm_min = timeOfDay.tm_min;
    fields.tm_hour = timeOfDay.tm_hour;
    int64_t seconds = DateUtils::mktime(calendar, fields);
    // The whole seconds are rebuilt from the fields, and then the original fraction is added back
    // at the time's own scale.
    if (time.scale == 0)
        out = ScaledTimeStamp(seconds, 0);
    else
        out = ScaledTimeStamp(rescale(seconds, 0, time.scale) + floorFraction(), time.scale);
}

String ScaledTime::toString(SQLContext* context) const {
    // The result is built from this buffer; format's return value is not checked.
    char text[2048];
    format(context, sizeof text, text);
    return String(text);
}

int32_t ScaledTime::format(SQLContext* context, size_t size, char* buffer) const {
    tm fields{};
    toTm(context, fields);
    char fraction[24];
    // The fraction text is produced at the time's scale and joined to the hour, minute and second
    // fields.
    formatFractionText(floorFraction(), time.scale, fraction);
    return formatTemporalText(TemporalText::Time, fields, fraction, size, buffer);
}

int32_t ScaledTime::validate(SQLContext* context) const {
    context = requireContext(context);
    // Reading the second field through the session calendar makes the calendar check the instant;
    // any failure it raises reaches the caller.
    return DateUtils::getField(UCAL_SECOND, SQLContext::Use(context).getCalendar(),
                               toMilliseconds());
}

// ScaledDate: dates as the instant their day begins in the session zone.
#include "Types/ScaledDate.h"

#include <cstring>

#include <unicode/calendar.h>

#include "Foundation/Error.h"
#include "Foundation/Util.h"
#include "Types/DateUtils.h"
#include "Types/FractionText.h"
#include "Types/KelCalendar.h"
#include "Types/SQLContext.h"
#include "Types/ScaledTimeStamp.h"

namespace {

// Builds the broken-down fields of 00:00:00 on the given day, with the year counted from 1900 and
// a zero-based month; 2024-03-05 gives tm_year 124, tm_mon 2, tm_mday 5. tm_isdst is -1, the tm
// value for an unknown daylight-saving state.
tm midnight(int16_t year, int16_t month, int16_t day) {
    tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_isdst = -1;
    return fields;
}

// Dates carry no fractional seconds, so the fraction text passed to the formatter is empty.
int32_t dateText(const tm& fields, size_t size, char* buffer) {
    return formatTemporalText(TemporalText::Date, fields, "", size, buffer);
}

}  // namespace

// The fields are turned into seconds through the session calendar, so the day is local midnight at
// scale 0.
ScaledDate ScaledDate::create(SQLContext* context, int16_t year, int16_t month, int16_t day) {
    tm fields = midnight(year, month, day);
    return ScaledDate(
        DateUtils::mktime(SQLContext::Use(requireContext(context)).getCalendar(), fields), 0);
}

int64_t ScaledDate::fromDate(SQLContext* context, int16_t year, int16_t month, int16_t day) {
    context = requireContext(context);
    // Days since 1970-01-01 times 86400 give the UTC midnight of the proleptic Gregorian day.
    int64_t seconds = DateUtils::daysFromCivil(year, month, day) * 86400;
    // The offset is read at that UTC-midnight instant and subtracted to reach local midnight. With
    // an offset of +3600, 1970-01-02 gives 86400 - 3600 = 82800.
    int64_t offset = DateUtils::getZoneOffset(context->getTimeZone(), seconds);
    time = {seconds - offset, 0};
    return offset;
}

ScaledDate ScaledDate::parse(SQLContext* context, const char* text, size_t length) {
    int32_t scale = 0;
    int64_t value = DateUtils::parseDate(SQLContext::Use(requireContext(context)).getCalendar(),
                                         text, length, scale);
    return ScaledDate(value, scale);
}

ScaledDate ScaledDate::parse(SQLContext* context, const char* text) {
    return parse(context, text, std::strlen(text));
}

// floorSeconds drops any fraction before the seconds are broken into fields.
void ScaledDate::toTm(KelCalendar* calendar, tm& out) const {
    PRECONDITION(calendar);
    DateUtils::toTm(calendar, floorSeconds(), out);
}

void ScaledDate::toTm(SQLContext* context, tm& out) const {
    DateTimeBase::toTm(context, out);
}

String ScaledDate::toString(KelCalendar* calendar) const {
    char text[32];
    format(calendar, sizeof text, text);
    return String(text);
}

String ScaledDate::toString(SQLContext* context) const {
    return toString(SQLContext::Use(requireContext(context)).getCalendar());
}

int32_t ScaledDate::format(KelCalendar* calendar, size_t size, char* buffer) const {
    tm fields{};
    toTm(calendar, fields);
    return dateText(fields, size, buffer);
}

int32_t ScaledDate::format(SQLContext* context, size_t size, char* buffer) const {
    tm fields{};
    toTm(context, fields);
    return dateText(fields, size, buffer);
}

// Going through the fields, with the same calendar for both steps, gives the timestamp of the same
// day's midnight at scale 0, with any fraction dropped.
ScaledTimeStamp ScaledDate::toTimestamp(SQLContext* context) const {
    SQLContext::Use use(requireContext(context));
    KelCalendar* calendar = use.getCalendar();
    tm fields{};
    toTm(calendar, fields);
    return ScaledTimeStamp(DateUtils::mktime(calendar, fields), 0);
}

int64_t ScaledDate::normalize(int64_t value, int32_t scale, SQLContext* context) {
    SQLContext::Use use(requireContext(context));
    tm fields{};
    // The stored instant is read as fields in the session zone, giving its local calendar day.
    ScaledDate(value, scale).toTm(use.getCalendar(), fields);
    // Clearing the time of day means a value that is not exactly local midnight still maps to the
    // start of its day.
    fields.tm_sec = fields.tm_min = fields.tm_hour = 0;
    // The same fields rebuilt through the UTC calendar give that day's UTC midnight. Local
    // midnight in a +02:00 zone is 22:00 UTC of the day before, but the local fields name day D,
    // so the result is D 00:00 UTC.
    return DateUtils::mktime(use.getUTCCalendar(), fields);
}

int32_t ScaledDate::validate(SQLContext* context) const {
    // Reading the second field through the session calendar makes the calendar check the instant;
    // any failure it raises reaches the caller.
    return DateUtils::getField(UCAL_SECOND, SQLContext::Use(requireContext(context)).getCalendar(),
                               toMilliseconds());
}

#pragma once
// The calendar primitives of dates, times and timestamps: session calendars,
// time zones by name, local fields <-> seconds since 1970-01-01 UTC, zone
// offsets, calendar arithmetic and differences, ICU date patterns and the
// free-form date text scanner. Instants go to ICU as milliseconds; results
// coming back are truncated to whole milliseconds, and milliseconds to
// seconds truncate toward zero. Failures are SQL error -8 unless said.

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "Foundation/StringClass.h"
#include "Types/DateTimeFields.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
class TimeZone;
class SimpleDateFormat;
U_NAMESPACE_END

class KelCalendar;

class DateUtils {
public:
    // Calendars and zones. Zones from getTimeZone and calendars are the
    // caller's; the default and UTC zones are cached for the process.
    static KelCalendar* createCalendar(const icu::TimeZone& zone);
    static icu::TimeZone* getTimeZone(const char* name);
    static icu::TimeZone* getDefaultTimeZone();
    static String& getDefaultTimeZoneId(String& out);
    static icu::TimeZone* getUTC();
    static String& getTimeZoneId(String& out, const icu::TimeZone* zone);

    // Offsets at local wall-clock seconds, in seconds.
    static int64_t getZoneOffset(const icu::TimeZone* zone, int64_t localSeconds);
    static int64_t getRawOffset(const icu::TimeZone* zone, int64_t localSeconds);
    static int64_t getDstOffset(const icu::TimeZone* zone, int64_t localSeconds);
    static bool inDaylightTime(const icu::TimeZone* zone, int64_t seconds);

    // Conversions through the calendar's zone.
    static int64_t mktime(icu::Calendar* calendar, const tm& fields);
    static int32_t toTm(icu::Calendar* calendar, int64_t seconds, tm& out);
    static void now(icu::Calendar* calendar, tm& out);
    static int32_t today(icu::Calendar* calendar, tm& out);
    static int64_t currentTime();
    // Proleptic Gregorian day count from 1970-01-01.
    static int64_t daysFromCivil(int16_t year, int16_t month, int16_t day);
    // Its inverse: the proleptic Gregorian date of a day count (month 1-12).
    static void civilFromDays(int64_t days, int32_t& year, int32_t& month, int32_t& day);
    static int16_t breakDown(icu::Calendar* calendar, int64_t milliseconds, int16_t& year,
                             int16_t& month, int16_t& day, int16_t& hour, int16_t& minute,
                             int16_t& second, int16_t& millisecond);
    static String formatUTC(int64_t microseconds);

    // Calendar arithmetic; field is an ICU calendar field number.
    static int64_t addToTime(icu::Calendar* calendar, int64_t seconds, int32_t field,
                             int32_t amount);
    static int32_t getField(int32_t field, icu::Calendar* calendar, int64_t milliseconds);
    static int32_t fieldDifference(int32_t field, icu::Calendar* calendar, int64_t from,
                                   int64_t to);
    static int32_t boundaryDifference(int32_t field, icu::Calendar* calendar, int64_t from,
                                      int64_t to);
    static int32_t quarterBoundaryDifference(icu::Calendar* calendar, int64_t from, int64_t to);
    static double fractionalDifference(int32_t field, icu::Calendar* calendar, double from,
                                       double to);

    // ICU date patterns.
    static String& format(String& out, icu::Calendar* calendar, int64_t milliseconds,
                          int32_t fraction, int32_t scale, icu::SimpleDateFormat* format);
    static int64_t parseWithPattern(const char* text, icu::SimpleDateFormat* format, bool isTime);

    // Free-form date and time text.
    static void parseDateTime(icu::Calendar* calendar, const char* text, size_t length,
                              DateTimeFields& out);
    static bool parseCompactDate(const char* text, size_t length, DateTimeFields& out);
    static int32_t lookupWord(const char* word, const char* const* table);
    static bool matchesPrefix(const char* word, const char* entry);
    static bool matchesPrefixN(const char* word, const char* entry, size_t n);
    static int64_t parseDate(icu::Calendar* calendar, const char* text, size_t length,
                             int32_t& scale);
    static int64_t parseTime(icu::Calendar* calendar, const char* text, size_t length,
                             int32_t& scale);
    static int64_t parseTimestamp(icu::Calendar* calendar, const char* text, size_t length,
                                  int32_t& scale);
    static bool isNumber(const char* text, size_t length, int64_t& value, int32_t& scale);

    // Word tables of the scanner, each ended by a null entry.
    static const char* const months[];
    static const char* const weekdays[];
    static const char* const halfDays[];
};

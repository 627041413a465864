#pragma once
// Local calendar fields of instants in one session zone, the same as the
// session calendar gives (DateUtils::toTm), without running the calendar for
// each value: the zone's offset is kept for the span between two of its
// transitions, and inside a span of the Gregorian range the fields are day
// arithmetic. Instants before 1582-10-15 (local), past year 9999, or in a zone
// that cannot tell its transitions go through the calendar.

#include <cstddef>
#include <cstdint>
#include <ctime>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class BasicTimeZone;
U_NAMESPACE_END

class KelCalendar;

class CivilClock {
public:
    // The calendar stays the caller's and must outlive the clock; its zone
    // must not change while the clock lives.
    explicit CivilClock(KelCalendar* calendar);

    // As DateUtils::toTm(calendar, seconds, out): fields, daylight flag and
    // ICU's weekday (1 = Sunday), which is also returned.
    int32_t toTm(int64_t seconds, tm& out);
    // As DateUtils::mktime(calendar, fields): the instant of local fields, the
    // later one where the local time occurs twice. Fields the calendar refuses
    // (out of range, in a daylight gap) go to it for its error.
    int64_t mktime(const tm& fields);

    // The first and the last day (from 1970-01-01) of the arithmetic's range.
    static constexpr int64_t FirstGregorianDay = -141427;  // 1582-10-15
    static constexpr int64_t LastDay = 2932896;            // 9999-12-31

private:
    // An interval of instants with one offset: [start, end) in milliseconds.
    struct Span {
        int64_t start = 0;      // first millisecond; start == end: none
        int64_t end = 0;        // first millisecond after it
        int32_t offset = 0;     // raw + daylight offset, milliseconds
        bool daylight = false;  // the calendar's daylight flag
    };
    // Spans are kept by the 2^22-second window (about 48 days) an instant
    // falls in, 1024 windows round, two spans a window (a window may straddle
    // a change): values of a column seldom share one span, but they keep
    // coming back to the same few hundred.
    static constexpr int WindowBits = 22;
    static constexpr size_t Slots = 1024;

    // Loads the span holding milliseconds; false when the zone cannot say.
    bool loadSpan(int64_t milliseconds, Span& span) const;
    // The cached span holding milliseconds, loaded when missing; null when
    // the zone cannot say.
    const Span* spanAt(int64_t milliseconds);

    KelCalendar* calendar;           // the session calendar: the fallback and the zone's owner
    const icu::BasicTimeZone* zone;  // the calendar's zone when it tells transitions, else null
    Span spans[Slots][2];            // by window; the one found last first
};

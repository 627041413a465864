// CivilClock: local fields by day arithmetic inside a cached zone span.
#include "Types/CivilClock.h"

#include <limits>
#include <utility>

#include <unicode/basictz.h>
#include <unicode/tztrans.h>

#include "Foundation/Error.h"
#include "Types/DateUtils.h"
#include "Types/HostZones.h"
#include "Types/KelCalendar.h"

namespace {

constexpr int64_t MillisecondsPerDay = 86400000;
// Instants this far outside the day range cannot fall in it (offsets stay
// within HostZones::OffsetReachMs).
constexpr int64_t MarginSeconds = 2 * 86400;

int64_t floorDivide(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

CivilClock::CivilClock(KelCalendar* calendar)
    : calendar(calendar), zone(dynamic_cast<const icu::BasicTimeZone*>(&calendar->getTimeZone())) {
    PRECONDITION(calendar);
}

bool CivilClock::loadSpan(int64_t milliseconds, Span& span) const {
    auto offsetAt = [this](int64_t at, int32_t& total, bool& daylight) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t raw = 0, dst = 0;
        zone->getOffset(static_cast<UDate>(at), false, raw, dst, status);
        total = raw + dst;
        daylight = dst != 0;
        return U_SUCCESS(status);
    };
    span = Span{};
    if (!offsetAt(milliseconds, span.offset, span.daylight))
        return false;
    constexpr int64_t Earliest = std::numeric_limits<int64_t>::min();
    constexpr int64_t Latest = std::numeric_limits<int64_t>::max();
    int64_t start = Earliest;
    int64_t end = Latest;
    icu::TimeZoneTransition transition;
    if (zone->getPreviousTransition(static_cast<UDate>(milliseconds), true, transition))
        start = static_cast<int64_t>(transition.getTime());
    if (zone->getNextTransition(static_cast<UDate>(milliseconds), false, transition))
        end = static_cast<int64_t>(transition.getTime());
    // The span is kept only where the zone's own offsets at both of its ends
    // agree with the one found; otherwise it is this millisecond alone.
    auto same = [&](int64_t at) {
        int32_t total = 0;
        bool daylight = false;
        return offsetAt(at, total, daylight) && total == span.offset && daylight == span.daylight;
    };
    bool sound = start <= milliseconds && milliseconds < end &&
                 (start == Earliest || same(start)) && (end == Latest || same(end - 1));
    // The calendar's flag, which ICU gives only where useDaylightTime() holds:
    // ICU's own zones answer from today's rules (none in the past of a zone
    // that has stopped), the host database's zones from every rule they had.
    span.daylight = span.daylight && zone->useDaylightTime();
    span.start = sound ? start : milliseconds;
    span.end = sound ? end : milliseconds + 1;
    return true;
}

const CivilClock::Span* CivilClock::spanAt(int64_t milliseconds) {
    Span* slot = spans[static_cast<uint64_t>(floorDivide(milliseconds, 1000) >> WindowBits) % Slots];
    auto holds = [milliseconds](const Span& span) {
        return milliseconds >= span.start && milliseconds < span.end;
    };
    if (holds(slot[0]))
        return &slot[0];
    if (holds(slot[1])) {
        std::swap(slot[0], slot[1]);
        return &slot[0];
    }
    slot[1] = slot[0];
    return loadSpan(milliseconds, slot[0]) ? &slot[0] : nullptr;
}

int32_t CivilClock::toTm(int64_t seconds, tm& out) {
    if (zone && seconds > FirstGregorianDay * 86400 - MarginSeconds &&
        seconds < (LastDay + 1) * 86400 + MarginSeconds) {
        int64_t milliseconds = seconds * 1000;
        if (const Span* found = spanAt(milliseconds)) {
            const Span& span = *found;
            // The calendar's own steps: local milliseconds, their day and the
            // milliseconds into it.
            int64_t local = milliseconds + span.offset;
            int64_t days = floorDivide(local, MillisecondsPerDay);
            if (days >= FirstGregorianDay && days <= LastDay) {
                int64_t inDay = (local - days * MillisecondsPerDay) / 1000;
                int32_t year = 0, month = 0, day = 0;
                DateUtils::civilFromDays(days, year, month, day);
                out.tm_isdst = span.daylight ? 1 : 0;
                out.tm_mday = day;
                out.tm_mon = month - 1;
                out.tm_year = year - 1900;
                out.tm_sec = static_cast<int>(inDay % 60);
                out.tm_min = static_cast<int>(inDay / 60 % 60);
                out.tm_hour = static_cast<int>(inDay / 3600);
                // 1970-01-01 was a Thursday, ICU's day 5 (Sunday is 1).
                out.tm_wday = static_cast<int>(days + 4 - floorDivide(days + 4, 7) * 7) + 1;
                return out.tm_wday;
            }
        }
    }
    return DateUtils::toTm(calendar, seconds, out);
}

int64_t CivilClock::mktime(const tm& fields) {
    int64_t year = int64_t{fields.tm_year} + 1900;
    // Whole years of the arithmetic's range, with the fields the calendar takes.
    static constexpr int8_t MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (zone && year >= 1583 && year <= 9999 && fields.tm_mon >= 0 && fields.tm_mon < 12 &&
        fields.tm_mday >= 1 &&
        fields.tm_mday <= MonthDays[fields.tm_mon] + (fields.tm_mon == 1 && leap ? 1 : 0) &&
        fields.tm_hour >= 0 && fields.tm_hour < 24 && fields.tm_min >= 0 && fields.tm_min < 60 &&
        fields.tm_sec >= 0 && fields.tm_sec < 60) {
        int64_t days = DateUtils::daysFromCivil(static_cast<int16_t>(year),
                                                static_cast<int16_t>(fields.tm_mon + 1),
                                                static_cast<int16_t>(fields.tm_mday));
        int64_t local =
            days * MillisecondsPerDay +
            (int64_t{fields.tm_hour} * 3600 + fields.tm_min * 60 + fields.tm_sec) * 1000;
        // Every instant showing this local time lies in a span within the
        // offsets' reach either side. Of the instants that show it, the
        // calendar takes the later.
        bool sound = true;
        bool found = false;
        int64_t instant = 0;
        int64_t at = local - HostZones::OffsetReachMs;
        for (int spansSeen = 0; sound && at <= local + HostZones::OffsetReachMs; ++spansSeen) {
            const Span* span = spanAt(at);
            // A span of one millisecond is an instant the zone could not place.
            sound = span && spansSeen < 8 &&
                    static_cast<uint64_t>(span->end) - static_cast<uint64_t>(span->start) >= 1000;
            if (!sound)
                break;
            int64_t candidate = local - span->offset;
            if (candidate >= span->start && candidate < span->end) {
                instant = candidate;
                found = true;
            }
            if (span->end == std::numeric_limits<int64_t>::max())
                break;
            at = span->end;
        }
        if (sound && found)
            return instant / 1000;
    }
    return DateUtils::mktime(calendar, fields);
}

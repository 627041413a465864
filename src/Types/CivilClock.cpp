// CivilClock: local fields by day arithmetic inside a cached zone span.
#include "Types/CivilClock.h"

#include <limits>
#include <utility>

#include <unicode/basictz.h>
#include <unicode/tztrans.h>

#include "Foundation/Error.h"
#include "Types/DateUtils.h"
#include "Types/KelCalendar.h"

namespace {

constexpr int64_t MillisecondsPerDay = 86400000;
// Offsets stay well inside a day, so instants this far outside the day
// range cannot fall in it.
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

int32_t CivilClock::toTm(int64_t seconds, tm& out) {
    if (zone && seconds > FirstGregorianDay * 86400 - MarginSeconds &&
        seconds < (LastDay + 1) * 86400 + MarginSeconds) {
        int64_t milliseconds = seconds * 1000;
        Span* slot = spans[static_cast<uint64_t>(seconds >> WindowBits) % Slots];
        auto holds = [milliseconds](const Span& span) {
            return milliseconds >= span.start && milliseconds < span.end;
        };
        bool found = holds(slot[0]);
        if (!found && holds(slot[1])) {
            std::swap(slot[0], slot[1]);
            found = true;
        } else if (!found) {
            slot[1] = slot[0];
            found = loadSpan(milliseconds, slot[0]);
        }
        const Span& span = slot[0];
        if (found) {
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

// Broken-down times and instants through a per-thread calendar set to a zone,
// or for a shared zone through the thread's civil clock on it.
#include "Remote/TemporalZones.h"

#include <cstdint>
#include <memory>

#include <unicode/timezone.h>

#include "Foundation/SQLError.h"
#include "Foundation/ThreadKept.h"
#include "Kelvo/SqlTemporal.h"
#include "Types/CivilClock.h"
#include "Types/DateUtils.h"
#include "Types/KelCalendar.h"
#include "Types/SharedZone.h"

namespace {

// A thread's civil clock on one shared zone, with the calendar it answers
// for. The calendar's copy of the zone keeps the built zone alive, so the
// same built zone at the same address is the same zone.
struct ZoneClock {
    std::unique_ptr<KelCalendar> calendar;
    std::unique_ptr<CivilClock> clock;     // over calendar
    const icu::TimeZone* built = nullptr;  // the zone the calendar answers from
    uint64_t lastUse = 0;                  // 0: never used
};

// What a thread's zone calls keep (ThreadKept): one calendar set to the zone
// of the moment, and clocks on the last shared zones used, so that a thread
// going through a few zones in turn (a report in several offices' zones)
// builds each clock once. Past that many zones the clock used least lately
// makes room: a clock is some 50 KiB.
struct ThreadZones {
    static constexpr size_t MostClocks = 8;

    std::unique_ptr<KelCalendar> calendar;  // made on first use
    ZoneClock clocks[MostClocks];
    uint64_t uses = 0;

    KelCalendar* calendarFor(const icu::TimeZone& zone) {
        if (!calendar) {
            calendar.reset(DateUtils::createCalendar(zone));
        } else {
            calendar->clear();
            calendar->setTimeZone(zone);
        }
        return calendar.get();
    }

    // The clock on a shared zone; null for any other zone.
    CivilClock* clockFor(const icu::TimeZone& zone) {
        if (!dynamic_cast<const SharedZone*>(&zone))
            return nullptr;
        const icu::TimeZone* built = &SharedZone::builtOf(zone);
        ZoneClock* unused = &clocks[0];
        for (ZoneClock& kept : clocks) {
            if (kept.built == built) {
                kept.lastUse = ++uses;
                return kept.clock.get();
            }
            if (kept.lastUse < unused->lastUse)
                unused = &kept;
        }
        ZoneClock& made = *unused;
        made.built = nullptr;
        made.clock.reset();
        made.calendar.reset(DateUtils::createCalendar(zone));
        made.clock = std::make_unique<CivilClock>(made.calendar.get());
        made.built = &SharedZone::builtOf(made.calendar->getTimeZone());
        made.lastUse = ++uses;
        return made.clock.get();
    }
};

// The thread's, or at its end objects made for the one call.
using Zones = ThreadKept<ThreadZones>::Use;

std::unique_ptr<icu::TimeZone> resolve(const char* name) {
    std::unique_ptr<icu::TimeZone> zone(name ? DateUtils::getTimeZone(name) : nullptr);
    if (!zone)
        throw SQLEngine::SQLError(SqlCode::DatabaseOpenFailed, "Timezone %s is not recognized",
                                  name ? name : "(null)");
    return zone;
}

}  // namespace

namespace TemporalZones {

int64_t mktimeInZone(const icu::TimeZone& zone, const tm& fields) {
    Zones zones;
    if (CivilClock* clock = zones->clockFor(zone))
        return clock->mktime(fields);
    return DateUtils::mktime(zones->calendarFor(zone), fields);
}

int64_t mktimeInZoneNamed(const char* zone, const tm& fields) {
    return mktimeInZone(*resolve(zone), fields);
}

int64_t mkdateInZone(const icu::TimeZone& zone, const tm& fields) {
    tm midnight = fields;
    midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
    return mktimeInZone(zone, midnight);
}

int64_t mkdateInZoneNamed(const char* zone, const tm& fields) {
    return mkdateInZone(*resolve(zone), fields);
}

void toTmInZone(const icu::TimeZone& zone, int64_t seconds, tm& fields) {
    Zones zones;
    if (CivilClock* clock = zones->clockFor(zone))
        clock->toTm(seconds, fields);
    else
        DateUtils::toTm(zones->calendarFor(zone), seconds, fields);
}

void toTmInZoneNamed(const char* zone, int64_t seconds, tm& fields) {
    toTmInZone(*resolve(zone), seconds, fields);
}

}  // namespace TemporalZones

using namespace TemporalZones;

namespace Kelvo {

void SqlDate::setDate(const tm* fields) {
    setSeconds(mkdateInZone(*DateUtils::getUTC(), *fields));
}
void SqlDate::setDate(const char* zone, const tm* fields) {
    setSeconds(mkdateInZoneNamed(zone, *fields));
}
void SqlDate::getDate(tm* fields) {
    toTmInZone(*DateUtils::getUTC(), getSeconds(), *fields);
}
void SqlDate::getDate(const char* zone, tm* fields) {
    toTmInZoneNamed(zone, getSeconds(), *fields);
}

void SqlTime::setTime(const tm* fields) {
    setMilliseconds(static_cast<int64_t>(
        (fields->tm_hour * 3600 + fields->tm_min * 60 + fields->tm_sec) * 1000));
}

void SqlTime::setTime(const char* zone, const tm* fields) {
    tm day{};
    day.tm_year = 70;
    day.tm_mday = 1;
    day.tm_hour = fields->tm_hour;
    day.tm_min = fields->tm_min;
    day.tm_sec = fields->tm_sec;
    setSeconds(mktimeInZoneNamed(zone, day));
}

void SqlTime::getTime(tm* fields) {
    toTmInZone(*DateUtils::getUTC(), getSeconds(), *fields);
}
void SqlTime::getTime(const char* zone, tm* fields) {
    toTmInZoneNamed(zone, getSeconds(), *fields);
}

void SqlTimestamp::setTimestamp(const tm* fields) {
    setSeconds(mktimeInZone(*DateUtils::getUTC(), *fields));
}
void SqlTimestamp::setTimestamp(const char* zone, const tm* fields) {
    setSeconds(mktimeInZoneNamed(zone, *fields));
}
void SqlTimestamp::getTimestamp(tm* fields) {
    toTmInZone(*DateUtils::getUTC(), getSeconds(), *fields);
}
void SqlTimestamp::getTimestamp(const char* zone, tm* fields) {
    toTmInZoneNamed(zone, getSeconds(), *fields);
}

}  // namespace Kelvo

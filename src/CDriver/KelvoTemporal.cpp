// Kelvo_Temporal and Kelvo_Timezone: dates, times and timestamps as
// milliseconds since 1970 UTC, and their broken-down times in a zone.
#include <climits>

#include <unicode/timezone.h>

#include "CDriver/CDriver.h"
#include "Foundation/SQLError.h"
#include "Remote/TemporalZones.h"
#include "Types/DateUtils.h"

using CDriver::Blame;

namespace {

// Milliseconds in one day (24 × 60 × 60 × 1000), used to reduce a time value to its time of day.
constexpr int64_t millisecondsPerDay = 86400000;

// A Kelvo_Timezone handle is the icu::TimeZone pointer made by Kelvo_Timezone_create. A null
// handle throws InvalidValue, which the surrounding guard in setFrom or getInto catches.
const icu::TimeZone& zoneOf(Kelvo_Timezone* zone) {
    if (!zone)
        throw SQLEngine::SQLError(SqlCode::InvalidValue, "Invalid null pointer passed to %s",
                                  "Kelvo_Temporal::setTmInZone");
    return *reinterpret_cast<icu::TimeZone*>(zone);
}

// A null temporal gives kind 0.
int32_t getType(Kelvo_Temporal* self) {
    return self ? self->kind : 0;
}

void setMilliseconds(Kelvo_Temporal* self, int64_t ms) {
    if (!self)
        return;
    switch (self->kind) {
    case KELVO_TEMPORAL_DATE:
        self->milliseconds = ms;
        self->nanos = 0;
        break;
    case KELVO_TEMPORAL_TIME:
        // A time keeps only the time of day: 90061000 ms becomes 90061000 % 86400000 = 3661000
        // (01:01:01).
        self->milliseconds = ms % millisecondsPerDay;
        self->nanos = 0;
        break;
    case KELVO_TEMPORAL_TIMESTAMP:
        // A timestamp keeps whole seconds in milliseconds and the rest as nanos: 1234 ms gives
        // milliseconds 1000 and nanos 234000000.
        self->milliseconds = ms / 1000 * 1000;
        self->nanos = static_cast<int32_t>(ms % 1000) * 1000000;
        break;
    default:
        break;
    }
}

// Adds the whole milliseconds held in nanos back on, so the timestamp above reads 1000 + 234000000
// / 1000000 = 1234. Dates and times carry nanos 0.
int64_t getMilliseconds(Kelvo_Temporal* self) {
    return self ? self->milliseconds + self->nanos / 1000000 : 0;
}

// Stores the value as given, for any kind, with no range check.
void setNanos(Kelvo_Temporal* self, int32_t nanos) {
    if (self)
        self->nanos = nanos;
}

int32_t getNanos(Kelvo_Temporal* self) {
    return self ? self->nanos : 0;
}

// A broken-down time read in a zone; the value changes only on success.
template <typename Seconds>
int64_t setFrom(Kelvo_Temporal* self, const tm* fields, Seconds&& seconds) {
    return CDriver::guardValue<int64_t>(INT64_MIN, Blame{}, [&] {
        if (!self || !fields)
            throw SQLEngine::SQLError(SqlCode::InvalidValue, "Invalid null pointer passed to %s",
                                      "Kelvo_Temporal::setTm");
        int64_t result = seconds(*fields);
        // Only whole seconds are stored (86400 s becomes 86400000 ms), and nanos keeps its old
        // value. Unlike setMilliseconds, no kind rule applies here.
        self->milliseconds = result * 1000;
        return result;
    });
}

// Fills a local tm and copies it to the caller only after fill returns, so a throwing conversion
// leaves *fields untouched. Success returns 0.
template <typename Fill>
int32_t getInto(Kelvo_Temporal* self, tm* fields, Fill&& fill) {
    return CDriver::guardStatus(Blame{}, [&] {
        if (!self || !fields)
            throw SQLEngine::SQLError(SqlCode::InvalidValue, "Invalid null pointer passed to %s",
                                      "Kelvo_Temporal::getTm");
        // Zeroed, so any field the conversion does not set reads as 0.
        tm out{};
        // The sub-second part is dropped: 1234 ms is converted as 1 s.
        fill(self->milliseconds / 1000, out);
        *fields = out;
        return 0;
    });
}

int64_t setTm(Kelvo_Temporal* self, const tm* fields) {
    return setFrom(self, fields, [](const tm& f) {
        return TemporalZones::mktimeInZone(*DateUtils::getUTC(), f);
    });
}

int32_t getTm(Kelvo_Temporal* self, tm* fields) {
    return getInto(self, fields, [](int64_t s, tm& out) {
        TemporalZones::toTmInZone(*DateUtils::getUTC(), s, out);
    });
}

int64_t setTmInZoneNamed(Kelvo_Temporal* self, const char* zone, const tm* fields) {
    return setFrom(self, fields,
                   [&](const tm& f) { return TemporalZones::mktimeInZoneNamed(zone, f); });
}

int32_t getTmInZoneNamed(Kelvo_Temporal* self, const char* zone, tm* fields) {
    return getInto(self, fields,
                   [&](int64_t s, tm& out) { TemporalZones::toTmInZoneNamed(zone, s, out); });
}

// zoneOf runs inside the lambda, after the null checks on self and fields, so its throw is caught
// by the guard.
int64_t setTmInZone(Kelvo_Temporal* self, Kelvo_Timezone* zone, const tm* fields) {
    return setFrom(self, fields,
                   [&](const tm& f) { return TemporalZones::mktimeInZone(zoneOf(zone), f); });
}

int32_t getTmInZone(Kelvo_Temporal* self, Kelvo_Timezone* zone, tm* fields) {
    return getInto(self, fields,
                   [&](int64_t s, tm& out) { TemporalZones::toTmInZone(zoneOf(zone), s, out); });
}

}  // namespace

extern "C" {

// Sets the kind, zero milliseconds and nanos, and the whole function table. The kind is not
// checked; with an unknown kind, setMilliseconds ignores every value.
void Kelvo_Temporal_init(Kelvo_Temporal* temporal, int32_t kind) {
    if (!temporal)
        return;
    *temporal = Kelvo_Temporal{
        kind,     0,     0,     getType,          setMilliseconds,  getMilliseconds, setNanos,
        getNanos, setTm, getTm, setTmInZoneNamed, getTmInZoneNamed, setTmInZone,     getTmInZone};
}

// The handle comes from allocateHandle and is released with Kelvo_Temporal_free.
Kelvo_Temporal* Kelvo_Temporal_create(int32_t kind) {
    return CDriver::guardValue<Kelvo_Temporal*>(nullptr, Blame{}, [&] {
        auto* temporal = CDriver::allocateHandle<Kelvo_Temporal>();
        Kelvo_Temporal_init(temporal, kind);
        return temporal;
    });
}

void Kelvo_Temporal_free(Kelvo_Temporal* temporal) {
    Kelvo_free(temporal);
}

// A null name gives null without an error. Otherwise the caller owns the returned zone until
// Kelvo_Timezone_free.
Kelvo_Timezone* Kelvo_Timezone_create(const char* name) {
    return CDriver::guardValue<Kelvo_Timezone*>(nullptr, Blame{}, [&] {
        return name ? reinterpret_cast<Kelvo_Timezone*>(DateUtils::getTimeZone(name)) : nullptr;
    });
}

// Deleting a null handle does nothing.
void Kelvo_Timezone_free(Kelvo_Timezone* zone) {
    delete reinterpret_cast<icu::TimeZone*>(zone);
}

}  // extern "C"

// A session's zone made as a connection makes it (the zone, the session
// calendar, the date format's calendar and zone, a first timestamp text),
// from the host database's file beside ICU's compiled data for the same name,
// and the civil clock's field breakdown over each, in one run: the ratios are
// what reading the host's zone rules costs at start-up and at fetch. Then,
// over session zones of the database and of TZ rules, the clock's and the
// calendar's breakdowns and instants, and TZ values read.

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

#include <unicode/basictz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Foundation/SQLError.h"
#include "Types/CivilClock.h"
#include "Types/DateUtils.h"
#include "Types/HostZones.h"
#include "Types/KelCalendar.h"
#include "Types/SharedZone.h"

namespace {

const char* const Names[] = {"America/New_York", "Europe/Berlin", "Asia/Kolkata"};

icu::TimeZone* hostZone(const char* name) {
    return HostZones::loadZone(name);
}

icu::TimeZone* icuZone(const char* name) {
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name));
}

template <icu::TimeZone* (*Make)(const char*)>
void SessionZoneMade(benchmark::State& state) {
    const char* name = Names[state.range(0)];
    for (auto _ : state) {
        std::unique_ptr<icu::TimeZone> zone(Make(name));
        std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*zone));
        UErrorCode status = U_ZERO_ERROR;
        icu::SimpleDateFormat format(status);
        format.adoptCalendar(DateUtils::createCalendar(*zone));
        format.setTimeZone(*zone);
        CivilClock clock(calendar.get());
        tm fields{};
        clock.toTm(1751371200, fields);
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK_TEMPLATE(SessionZoneMade, icuZone)->DenseRange(0, 2);
BENCHMARK_TEMPLATE(SessionZoneMade, hostZone)->DenseRange(0, 2);

// Fields of a column of timestamps spread over 1990-2030, as a fetch formats them.
template <icu::TimeZone* (*Make)(const char*)>
void ClockFields(benchmark::State& state) {
    std::unique_ptr<icu::TimeZone> zone(Make(Names[state.range(0)]));
    std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*zone));
    CivilClock clock(calendar.get());
    int64_t seconds = 631152000;
    for (auto _ : state) {
        tm fields{};
        clock.toTm(seconds, fields);
        benchmark::DoNotOptimize(fields);
        seconds = 631152000 + (seconds - 631152000 + 7777777) % 1262304000;
    }
}
BENCHMARK_TEMPLATE(ClockFields, icuZone)->DenseRange(0, 2);
BENCHMARK_TEMPLATE(ClockFields, hostZone)->DenseRange(0, 2);

// Session zones: database zones, and TZ rules (a plain one, one west of
// -24:00, one whose two changes lie closer together than the hour they move).
const char* const SessionZones[] = {"America/New_York",
                                    "Europe/Berlin",
                                    "Asia/Kolkata",
                                    "EST5EDT,M3.2.0,M11.1.0",
                                    "AAA24:59BBB23:59,M3.2.0,M11.1.0",
                                    "bIVb-2jvgU,M12.4.2/25:03:03,M12.4.2/25:03:04"};

icu::TimeZone* sessionZone(const char* name) {
    std::string problem;
    if (icu::BasicTimeZone* rule = HostZones::parseRule(name, problem))
        return new SharedZone(std::shared_ptr<const icu::BasicTimeZone>(rule));
    return DateUtils::getTimeZone(name);
}

// Seconds of a column spread over 1990-2030.
std::vector<int64_t> column() {
    std::vector<int64_t> out;
    for (int64_t seconds = 631152000; out.size() < 4096;
         seconds = 631152000 + (seconds - 631152000 + 7777777) % 1262304000)
        out.push_back(seconds);
    return out;
}

// Local fields of the column's seconds, as typed values give them, but
// those skipped in the calendar's zone.
std::vector<tm> localFields(KelCalendar* calendar) {
    std::vector<tm> out;
    for (int64_t seconds : column()) {
        time_t at = static_cast<time_t>(seconds);
        tm fields{};
        gmtime_r(&at, &fields);
        try {
            DateUtils::mktime(calendar, fields);
            out.push_back(fields);
        } catch (const SQLEngine::SQLError&) {
        }
    }
    return out;
}

void SessionClockFields(benchmark::State& state) {
    std::unique_ptr<icu::TimeZone> zone(sessionZone(SessionZones[state.range(0)]));
    std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*zone));
    CivilClock clock(calendar.get());
    std::vector<int64_t> seconds = column();
    size_t i = 0;
    for (auto _ : state) {
        tm fields{};
        clock.toTm(seconds[i++ % seconds.size()], fields);
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(SessionClockFields)->DenseRange(0, 5);

void SessionClockInstants(benchmark::State& state) {
    std::unique_ptr<icu::TimeZone> zone(sessionZone(SessionZones[state.range(0)]));
    std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*zone));
    CivilClock clock(calendar.get());
    std::vector<tm> fields = localFields(calendar.get());
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(clock.mktime(fields[i++ % fields.size()]));
}
BENCHMARK(SessionClockInstants)->DenseRange(0, 5);

void SessionCalendarFields(benchmark::State& state) {
    std::unique_ptr<icu::TimeZone> zone(sessionZone(SessionZones[state.range(0)]));
    std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*zone));
    std::vector<int64_t> seconds = column();
    size_t i = 0;
    for (auto _ : state) {
        tm fields{};
        DateUtils::toTm(calendar.get(), seconds[i++ % seconds.size()], fields);
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(SessionCalendarFields)->DenseRange(0, 5);

void SessionCalendarInstants(benchmark::State& state) {
    std::unique_ptr<icu::TimeZone> zone(sessionZone(SessionZones[state.range(0)]));
    std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*zone));
    std::vector<tm> fields = localFields(calendar.get());
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(DateUtils::mktime(calendar.get(), fields[i++ % fields.size()]));
}
BENCHMARK(SessionCalendarInstants)->DenseRange(0, 5);

// TZ values read into zones: a database name, a path into the database, rules.
const char* const TZValues[] = {"Europe/Berlin", "/usr/share/zoneinfo/Asia/Tokyo",
                                "EST5EDT,M3.2.0,M11.1.0", "AAA24:59BBB23:59,M3.2.0,M11.1.0",
                                "<+0530>-5:30"};

void TZRead(benchmark::State& state) {
    for (auto _ : state)
        std::unique_ptr<icu::TimeZone>(HostZones::zoneForTZ(TZValues[state.range(0)]));
}
BENCHMARK(TZRead)->DenseRange(0, 4);

}  // namespace
BENCHMARK_MAIN();

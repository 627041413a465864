// A session's zone made as a connection makes it (the zone, the session
// calendar, the date format's calendar and zone, a first timestamp text),
// from the host database's file beside ICU's compiled data for the same name,
// and the civil clock's field breakdown over each, in one run: the ratios are
// what reading the host's zone rules costs at start-up and at fetch.

#include <benchmark/benchmark.h>

#include <memory>

#include <unicode/basictz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Types/CivilClock.h"
#include "Types/DateUtils.h"
#include "Types/HostZones.h"
#include "Types/KelCalendar.h"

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

}  // namespace
BENCHMARK_MAIN();

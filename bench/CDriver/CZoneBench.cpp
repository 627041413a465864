// The C API's zone operations in New York beside the same calls in UTC and
// beside glibc's localtime_r/mktime under TZ=America/New_York, one run, the
// calling thread's CPU per call; the named calls over several zones in turn
// beside one; a zone handle made by name; a session's
// timestamps as text and read from text; and the client's CPU for opening a
// C connection with a TimeZone, New York beside UTC, against the test peer.
//
// The program speaks only the public C header and links the shared
// library, so one binary measures two builds side by side:
//   LD_LIBRARY_PATH=OTHER/build/src/CDriver/kelclient bench/CDriver/cdriver_zone_bench
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "Remote/Connection/PeerFixture.h"
#include "kelclient.h"

namespace {

const char* const NewYork = "America/New_York";
// Instants spread over 1990-2030, as a column of timestamps spreads.
constexpr int64_t First = 631152000;
constexpr int64_t Span = 1262304000;

int64_t nextInstant(int64_t seconds) {
    return First + (seconds - First + 7777777) % Span;
}

// Local fields at noon on the day of an instant: never in a daylight gap.
tm noonOf(int64_t seconds) {
    time_t at = static_cast<time_t>(seconds);
    tm fields{};
    gmtime_r(&at, &fields);
    fields.tm_hour = 12;
    fields.tm_min = 0;
    fields.tm_sec = 0;
    fields.tm_isdst = -1;
    return fields;
}

Kelvo_Temporal timestamp() {
    Kelvo_Temporal value;
    Kelvo_Temporal_init(&value, KELVO_TEMPORAL_TIMESTAMP);
    return value;
}

void fail(benchmark::State& state, const char* what) {
    state.SkipWithError(what);
}

// getTm: UTC; getTmInZone: a Kelvo_Timezone made once; getTmInZoneNamed: the name each call.
void getTmUtc(benchmark::State& state) {
    Kelvo_Temporal value = timestamp();
    int64_t seconds = First;
    for (auto _ : state) {
        value.milliseconds = seconds * 1000;
        tm fields{};
        if (value.getTm(&value, &fields) != 0)
            return fail(state, "getTm failed");
        benchmark::DoNotOptimize(fields);
        seconds = nextInstant(seconds);
    }
}
BENCHMARK(getTmUtc);

void getTmInZone(benchmark::State& state) {
    Kelvo_Timezone* zone = Kelvo_Timezone_create(NewYork);
    Kelvo_Temporal value = timestamp();
    int64_t seconds = First;
    for (auto _ : state) {
        value.milliseconds = seconds * 1000;
        tm fields{};
        if (value.getTmInZone(&value, zone, &fields) != 0)
            return fail(state, "getTmInZone failed");
        benchmark::DoNotOptimize(fields);
        seconds = nextInstant(seconds);
    }
    Kelvo_Timezone_free(zone);
}
BENCHMARK(getTmInZone);

void getTmInZoneNamed(benchmark::State& state) {
    Kelvo_Temporal value = timestamp();
    int64_t seconds = First;
    for (auto _ : state) {
        value.milliseconds = seconds * 1000;
        tm fields{};
        if (value.getTmInZoneNamed(&value, NewYork, &fields) != 0)
            return fail(state, "getTmInZoneNamed failed");
        benchmark::DoNotOptimize(fields);
        seconds = nextInstant(seconds);
    }
}
BENCHMARK(getTmInZoneNamed);

// getTmInZoneNamed and setTmInZoneNamed going through the argument's count
// of zones in turn, as a report in several offices' zones does: against one
// zone, the cost of keeping several.
const char* const Offices[] = {
    NewYork,        "Europe/Berlin", "Asia/Tokyo",   "Australia/Sydney", "America/Sao_Paulo",
    "Asia/Kolkata", "Africa/Cairo",  "Europe/London"};

void getTmInZonesNamed(benchmark::State& state) {
    const size_t zones = static_cast<size_t>(state.range(0));
    Kelvo_Temporal value = timestamp();
    int64_t seconds = First;
    size_t next = 0;
    for (auto _ : state) {
        value.milliseconds = seconds * 1000;
        tm fields{};
        if (value.getTmInZoneNamed(&value, Offices[next], &fields) != 0)
            return fail(state, "getTmInZoneNamed failed");
        benchmark::DoNotOptimize(fields);
        seconds = nextInstant(seconds);
        next = (next + 1) % zones;
    }
}
BENCHMARK(getTmInZonesNamed)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(8);

void setTmInZonesNamed(benchmark::State& state) {
    const size_t zones = static_cast<size_t>(state.range(0));
    Kelvo_Temporal value = timestamp();
    int64_t seconds = First;
    size_t next = 0;
    for (auto _ : state) {
        tm fields = noonOf(seconds);
        benchmark::DoNotOptimize(value.setTmInZoneNamed(&value, Offices[next], &fields));
        seconds = nextInstant(seconds);
        next = (next + 1) % zones;
    }
}
BENCHMARK(setTmInZonesNamed)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(8);

void setTmUtc(benchmark::State& state) {
    Kelvo_Temporal value = timestamp();
    int64_t seconds = First;
    for (auto _ : state) {
        tm fields = noonOf(seconds);
        benchmark::DoNotOptimize(value.setTm(&value, &fields));
        seconds = nextInstant(seconds);
    }
}
BENCHMARK(setTmUtc);

void setTmInZone(benchmark::State& state) {
    Kelvo_Timezone* zone = Kelvo_Timezone_create(NewYork);
    Kelvo_Temporal value = timestamp();
    int64_t seconds = First;
    for (auto _ : state) {
        tm fields = noonOf(seconds);
        benchmark::DoNotOptimize(value.setTmInZone(&value, zone, &fields));
        seconds = nextInstant(seconds);
    }
    Kelvo_Timezone_free(zone);
}
BENCHMARK(setTmInZone);

void setTmInZoneNamed(benchmark::State& state) {
    Kelvo_Temporal value = timestamp();
    int64_t seconds = First;
    for (auto _ : state) {
        tm fields = noonOf(seconds);
        benchmark::DoNotOptimize(value.setTmInZoneNamed(&value, NewYork, &fields));
        seconds = nextInstant(seconds);
    }
}
BENCHMARK(setTmInZoneNamed);

// glibc under TZ=America/New_York, read once by tzset.
void glibcLocaltime(benchmark::State& state) {
    setenv("TZ", NewYork, 1);
    tzset();
    int64_t seconds = First;
    for (auto _ : state) {
        time_t at = static_cast<time_t>(seconds);
        tm fields{};
        benchmark::DoNotOptimize(localtime_r(&at, &fields));
        seconds = nextInstant(seconds);
    }
}
BENCHMARK(glibcLocaltime);

void glibcMktime(benchmark::State& state) {
    setenv("TZ", NewYork, 1);
    tzset();
    int64_t seconds = First;
    for (auto _ : state) {
        tm fields = noonOf(seconds);
        benchmark::DoNotOptimize(mktime(&fields));
        seconds = nextInstant(seconds);
    }
}
BENCHMARK(glibcMktime);

// A zone handle made and freed: a zone named before, one name that names no
// zone, and after 4,200 such names of 1 KiB (made once, before the first
// round) a zone named for the first time afterwards.
void timezoneCreate(benchmark::State& state, const char* name) {
    // Untimed: a name that is no zone ID builds the display-name index once.
    Kelvo_Timezone_free(Kelvo_Timezone_create(name));
    for (auto _ : state) {
        Kelvo_Timezone* zone = Kelvo_Timezone_create(name);
        if (!zone != (name[0] == 'N'))
            return fail(state, "Kelvo_Timezone_create");
        Kelvo_Timezone_free(zone);
    }
}
BENCHMARK_CAPTURE(timezoneCreate, NewYork, NewYork);
BENCHMARK_CAPTURE(timezoneCreate, NoZone, "No/Such_Zone");

void timezoneCreateAfterNoZones(benchmark::State& state) {
    static bool named = [] {
        std::string junk(1024, 'x');
        for (int i = 0; i < 4200; ++i)
            Kelvo_Timezone_free(Kelvo_Timezone_create((std::to_string(i) + junk).c_str()));
        return true;
    }();
    benchmark::DoNotOptimize(named);
    timezoneCreate(state, "Asia/Tokyo");
}
BENCHMARK(timezoneCreateAfterNoZones);

// A connection in New York reading a table of 2,000 timestamps beside their
// text, all in one reply, again and again: per row the fetch's next, and
// then the timestamp as text or the text read as a timestamp.
void sessionTimestamps(benchmark::State& state, bool parse) {
    std::unique_ptr<PeerProcess> peer;
    try {
        PeerProcess::Options options;
        options.transcript = false;
        options.arguments = {"--rows-per-reply", "2000"};
        peer = std::make_unique<PeerProcess>(options);
    } catch (const std::exception& error) {
        return fail(state, error.what());
    }
    Kelvo_Options* options = Kelvo_Options_create();
    options->set(options, "TimeZone", NewYork);
    Kelvo_Connection* c = Kelvo_Connection_createUtf8();
    int32_t status = c->openDatabase(c, peer->connectString().c_str(), "scott", "tiger", options);
    Kelvo_Options_free(options);
    Kelvo_Statement* s = Kelvo_Statement_create(c);
    std::string rows;
    for (int i = 0; i < 2000; ++i) {
        // Days over 1990-2030 at 12:00-22:02 UTC: as New York's local text,
        // never in a daylight gap.
        int64_t day = int64_t{631141} * (i / 60) % Span / 86400 * 86400;
        time_t at = static_cast<time_t>(First + day + 43200 + (i % 60) * 613);
        tm fields{};
        gmtime_r(&at, &fields);
        char text[32];
        strftime(text, sizeof text, "%F %T", &fields);
        rows += std::string(i ? ", " : "") + "('" + text + "', '" + text + "')";
    }
    if (status != 0 ||
        s->execute(s, "CREATE TABLE d (ts TIMESTAMP, local VARCHAR(20))", KELVO_EXECUTEUPDATE) ||
        s->execute(s, ("INSERT INTO d VALUES " + rows).c_str(), KELVO_EXECUTEUPDATE))
        return fail(state, "the table");
    Kelvo_ResultSet* r = nullptr;
    for (auto _ : state) {
        if (!r || r->next(r) != 0) {
            state.PauseTiming();
            Kelvo_ResultSet_free(r);
            r = nullptr;
            if (s->execute(s, "SELECT ts, local FROM d", KELVO_EXECUTEQUERY) == 0)
                r = s->getResultSet(s);
            state.ResumeTiming();
            if (!r || r->next(r) != 0)
                return fail(state, "query failed");
        }
        if (parse) {
            Kelvo_Temporal* stamp = nullptr;
            if (r->getTemporal(r, 2, KELVO_TEMPORAL_TIMESTAMP, &stamp) != 0)
                return fail(state, "getTemporal failed");
            Kelvo_Temporal_free(stamp);
        } else {
            const char* text = nullptr;
            if (r->getString(r, 1, &text) != 0)
                return fail(state, "getString failed");
            benchmark::DoNotOptimize(text);
        }
    }
    Kelvo_ResultSet_free(r);
    Kelvo_Statement_free(s);
    Kelvo_Connection_free(c);
}
BENCHMARK_CAPTURE(sessionTimestamps, Text, false);
BENCHMARK_CAPTURE(sessionTimestamps, FromText, true);

// Opening (and freeing) a C connection whose TimeZone is the argument's
// zone, or that names none (the host's zone: run under TZ to choose it);
// the CPU column is the client thread's alone, the peer being another
// process.
void openWithZone(benchmark::State& state, const char* zone) {
    std::unique_ptr<PeerProcess> peer;
    try {
        PeerProcess::Options options;
        options.transcript = false;
        peer = std::make_unique<PeerProcess>(options);
    } catch (const std::exception& error) {
        return fail(state, error.what());
    }
    std::string where = peer->connectString();
    Kelvo_Options* options = Kelvo_Options_create();
    if (zone)
        options->set(options, "TimeZone", zone);
    for (auto _ : state) {
        Kelvo_Connection* c = Kelvo_Connection_createUtf8();
        int32_t status = c->openDatabase(c, where.c_str(), "scott", "tiger", options);
        Kelvo_Connection_free(c);
        if (status != 0)
            return fail(state, "open failed");
    }
    Kelvo_Options_free(options);
}
BENCHMARK_CAPTURE(openWithZone, NewYork, NewYork)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(openWithZone, UTC, "UTC")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(openWithZone, Host, nullptr)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

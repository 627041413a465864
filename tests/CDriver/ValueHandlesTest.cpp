// The small value handles: options, large objects, temporals and zones.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "CDriver/CDriver.h"
#include "CDriver/KelvoLob.h"
#include "CDriver/KelvoOptions.h"
#include "Types/Value.h"
#include "kelclient.h"

namespace {

TEST(OptionsTest, NamesMatchWithoutCaseAndNewEntriesGoFirst) {
    Kelvo_Options* o = Kelvo_Options_create();
    o->set(o, "user", "scott");
    Kelvo_OptionsEntry* entry = o->set(o, "User", "adams");
    EXPECT_EQ(o->getCount(o), 1);
    EXPECT_STREQ(entry->name, "user");
    EXPECT_STREQ(o->get(o, "USER"), "adams");
    o->set(o, "USER", nullptr);  // a null value keeps the one there
    EXPECT_STREQ(o->get(o, "user"), "adams");
    o->set(o, "flag", nullptr);
    EXPECT_EQ(o->get(o, "flag"), nullptr);
    EXPECT_EQ(o->getCount(o), 2);
    EXPECT_EQ(o->get(o, "missing"), nullptr);
    o->clear(o);
    EXPECT_EQ(o->getCount(o), 0);
    EXPECT_EQ(o->get(o, "user"), nullptr);

    // a, b, c set in that order stand c, b, a; copying them from the front puts a in front.
    for (const char* name : {"a", "b", "c"})
        o->set(o, name, name);
    Kelvo_Options* copy = Kelvo_Options_create();
    copy->copyFrom(copy, o);
    ASSERT_EQ(copy->getCount(copy), 3);
    Kelvo_OptionsEntry* head = _Kelvo_Options_first(copy);
    EXPECT_STREQ(head->name, "a");
    Kelvo_Options_free(copy);
    Kelvo_Options_free(o);
    Kelvo_Options_free(nullptr);
}

// The large object holds the caller's bytes as they are: it neither copies
// nor frees them, and keeps a block of its own until it is freed.
TEST(LobTest, SetDataHoldsTheCallersBytes) {
    Kelvo_Lob* lob = Kelvo_Lob_create(nullptr, KELVO_LOB_CHARACTER);
    EXPECT_EQ(lob->getKind(lob), KELVO_LOB_CHARACTER);
    EXPECT_EQ(lob->getLength(lob), 0);
    EXPECT_EQ(lob->getData(lob), nullptr);
    Value text;
    text.setString(5, "hello");
    ASSERT_EQ(_Kelvo_Lob_fillFromValue(lob, text, nullptr), 0);  // a block of its own
    const char* own = lob->getData(lob);
    EXPECT_EQ(lob->setData(lob, own + 1, 3), 0);  // bytes of that block stay good
    EXPECT_EQ(std::string(lob->getData(lob), 3), "ell");
    char mine[] = "bytes";  // on the stack: freeing it would abort
    EXPECT_EQ(lob->setData(lob, mine, 5), 0);
    EXPECT_EQ(lob->getData(lob), mine);
    EXPECT_EQ(lob->getLength(lob), 5);
    EXPECT_EQ(lob->setData(lob, nullptr, 0), 0);
    EXPECT_EQ(lob->getData(lob), nullptr);
    EXPECT_EQ(lob->getLength(lob), 0);
    EXPECT_EQ(lob->setData(lob, mine, 5), 0);
    Kelvo_Lob_free(lob);
}

TEST(TemporalTest, MillisecondsByKind) {
    struct {
        int32_t kind;
        int64_t set;
        int64_t milliseconds;
        int32_t nanos;
        int64_t get;
    } const cases[] = {
        {KELVO_TEMPORAL_TIMESTAMP, 1234567, 1234000, 567000000, 1234567},
        {KELVO_TEMPORAL_TIMESTAMP, -1500, -1000, -500000000, -1500},
        {KELVO_TEMPORAL_TIME, 90000000, 3600000, 0, 3600000},
        {KELVO_TEMPORAL_TIME, -3600000, -3600000, 0, -3600000},
        {KELVO_TEMPORAL_DATE, 86400123, 86400123, 0, 86400123},
        {9, 5000, 0, 0, 0},  // an unknown kind changes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " set " << c.set);
        Kelvo_Temporal t;
        Kelvo_Temporal_init(&t, c.kind);
        t.setMilliseconds(&t, c.set);
        EXPECT_EQ(t.milliseconds, c.milliseconds);
        EXPECT_EQ(t.getNanos(&t), c.nanos);
        EXPECT_EQ(t.getMilliseconds(&t), c.get);
        EXPECT_EQ(t.getType(&t), c.kind);
    }
}

// Expected instants from Python's zoneinfo: datetime(..., tzinfo=ZoneInfo(zone)).timestamp().
TEST(TemporalTest, BrokenDownTimesInZones) {
    struct {
        const char* zone;
        int year, month, day, hour, minute, second;
        int64_t seconds;
    } const cases[] = {
        {"UTC", 1970, 1, 1, 0, 0, 10, 10},
        {"America/New_York", 2021, 3, 14, 3, 30, 0, 1615707000},
        {"Europe/Berlin", 2020, 10, 25, 12, 0, 0, 1603623600},
        {"Asia/Kolkata", 1999, 12, 31, 23, 59, 59, 946664999},
    };
    Kelvo_Temporal* t = Kelvo_Temporal_create(KELVO_TEMPORAL_TIMESTAMP);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        tm fields{};
        fields.tm_year = c.year - 1900;
        fields.tm_mon = c.month - 1;
        fields.tm_mday = c.day;
        fields.tm_hour = c.hour;
        fields.tm_min = c.minute;
        fields.tm_sec = c.second;
        t->setNanos(t, 42);
        EXPECT_EQ(t->setTmInZoneNamed(t, c.zone, &fields), c.seconds);
        EXPECT_EQ(t->milliseconds, c.seconds * 1000);
        EXPECT_EQ(t->nanos, 42);  // the tm setters change milliseconds only
        tm back{};
        EXPECT_EQ(t->getTmInZoneNamed(t, c.zone, &back), 0);
        EXPECT_EQ(std::make_tuple(back.tm_year, back.tm_mon, back.tm_mday, back.tm_hour,
                                  back.tm_min, back.tm_sec),
                  std::make_tuple(fields.tm_year, fields.tm_mon, fields.tm_mday, fields.tm_hour,
                                  fields.tm_min, fields.tm_sec));
        Kelvo_Timezone* zone = Kelvo_Timezone_create(c.zone);
        ASSERT_NE(zone, nullptr);
        t->milliseconds = 0;
        EXPECT_EQ(t->setTmInZone(t, zone, &fields), c.seconds);
        tm again{};
        EXPECT_EQ(t->getTmInZone(t, zone, &again), 0);
        EXPECT_EQ(again.tm_hour, c.hour);
        Kelvo_Timezone_free(zone);
    }
    tm ten{};
    ten.tm_year = 70;
    ten.tm_mday = 1;
    ten.tm_sec = 10;
    EXPECT_EQ(t->setTm(t, &ten), 10);
    EXPECT_EQ(t->milliseconds, 10000);
    tm utc{};
    EXPECT_EQ(t->getTm(t, &utc), 0);
    EXPECT_EQ(utc.tm_sec, 10);
    EXPECT_EQ(Kelvo_Timezone_create("No/Such_Zone"), nullptr);
    Kelvo_Timezone_free(nullptr);
    Kelvo_Temporal_free(t);
}

// A thread going through more zones in turn than it keeps clocks for: every
// call gives the C library's local time (and instant) in its own zone, by
// name and by handle, whichever clocks were kept or made room.
TEST(TemporalTest, ZonesInTurnGiveEachZonesTimes) {
    const char* const zones[] = {"America/New_York", "Europe/Berlin",   "Asia/Kolkata",
                                 "Australia/Sydney", "America/Sao_Paulo", "Asia/Tokyo",
                                 "Africa/Cairo",     "Pacific/Chatham", "America/St_Johns",
                                 "Europe/London",    "Asia/Kathmandu",  "UTC"};
    constexpr size_t Count = std::size(zones);
    std::vector<int64_t> instants;
    for (int64_t t = 631152000; t < 2524608000; t += 86400 * 37 + 3607)
        instants.push_back(t);
    auto shown = [](const tm& f) {
        return std::make_tuple(f.tm_year, f.tm_mon, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec);
    };
    // The C library's fields of each instant in each zone, and the instant
    // of those fields: the later one where they show twice (an hour on).
    std::vector<std::vector<tm>> expected(Count);
    std::vector<std::vector<int64_t>> instantOf(Count);
    for (size_t z = 0; z < Count; ++z) {
        setenv("TZ", zones[z], 1);
        tzset();
        for (int64_t t : instants) {
            time_t at = static_cast<time_t>(t), later = at + 3600;
            tm local{}, then{};
            localtime_r(&at, &local);
            localtime_r(&later, &then);
            expected[z].push_back(local);
            instantOf[z].push_back(shown(then) == shown(local) ? later : t);
        }
    }
    unsetenv("TZ");
    tzset();
    std::vector<Kelvo_Timezone*> handles;
    for (const char* zone : zones)
        handles.push_back(Kelvo_Timezone_create(zone));
    Kelvo_Temporal* t = Kelvo_Temporal_create(KELVO_TEMPORAL_TIMESTAMP);
    int differ = 0;
    for (size_t i = 0; i < instants.size(); ++i) {
        // Every zone in turn, then the first few again, so that a zone comes
        // back after others made room.
        for (size_t k = 0; k < Count + 3; ++k) {
            const size_t z = (i + k) % Count;
            tm want = expected[z][i], got{};
            t->milliseconds = instants[i] * 1000;
            ASSERT_EQ(k % 2 ? t->getTmInZone(t, handles[z], &got)
                            : t->getTmInZoneNamed(t, zones[z], &got),
                      0);
            tm fields = want;
            const int64_t back = k % 2 ? t->setTmInZoneNamed(t, zones[z], &fields)
                                       : t->setTmInZone(t, handles[z], &fields);
            if ((shown(got) != shown(want) || back != instantOf[z][i]) && ++differ <= 5)
                ADD_FAILURE() << zones[z] << " at " << instants[i] << ": "
                              << std::get<3>(shown(got)) << ":" << std::get<4>(shown(got))
                              << " against " << want.tm_hour << ":" << want.tm_min
                              << ", instant back " << back;
        }
    }
    for (Kelvo_Timezone* handle : handles)
        Kelvo_Timezone_free(handle);
    Kelvo_Temporal_free(t);
}

}  // namespace

namespace {

TEST(LobTest, FilledFromValues) {
    Value text;
    text.setString(5, "hello");
    Kelvo_Lob* clob = Kelvo_Lob_create(nullptr, KELVO_LOB_CHARACTER);
    EXPECT_EQ(_Kelvo_Lob_fillFromValue(clob, text, nullptr), 0);
    EXPECT_EQ(clob->getLength(clob), 5);
    EXPECT_EQ(std::memcmp(clob->getData(clob), "hello", 6), 0);  // the NUL is there, not counted
    Kelvo_Lob_free(clob);

    Value bytes;
    bytes.setBytes(3, "a\0b");
    Kelvo_Lob* blob = Kelvo_Lob_create(nullptr, KELVO_LOB_BINARY);
    EXPECT_EQ(_Kelvo_Lob_fillFromValue(blob, bytes, nullptr), 0);
    EXPECT_EQ(blob->getLength(blob), 3);
    EXPECT_EQ(std::memcmp(blob->getData(blob), "a\0b", 3), 0);

    // A failure that is no SQL error (here: no memory for the copy) is -17 with its text.
    CDriverTesting::failAllocation(1);
    EXPECT_EQ(_Kelvo_Lob_fillFromValue(blob, bytes, nullptr), -17);
    CDriverTesting::failAllocation(0);
    Kelvo_Error* e = Kelvo_Error_getLastErrorInfo();
    EXPECT_EQ(e->getCode(e), -17);
    EXPECT_STREQ(e->getMessage(e), "Out of memory");
    EXPECT_EQ(blob->getLength(blob), 3);  // the earlier contents stay
    Kelvo_Lob_free(blob);
}

}  // namespace

// The civil clock against the session calendar it stands in for: the same
// fields, daylight flag, weekday and failures for a table of instants in every
// zone the tests use (each zone change, both sides of the Julian switch, leap
// days, leap-second instants, negative and far instants, a random sweep in
// order and out of it), and against Python's zoneinfo around zone changes.

#include <array>
#include <cstdint>
#include <ctime>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/basictz.h>
#include <unicode/tztrans.h>

#include "DateTables.h"
#include "Foundation/Exception.h"
#include "Foundation/Util.h"
#include "Support/SqlErrorExpect.h"
#include "Types/CivilClock.h"
#include "Types/DateUtils.h"
#include "Types/FractionText.h"
#include "Types/KelCalendar.h"
#include "Types/SQLContext.h"
#include "Types/ScaledDate.h"
#include "Types/ScaledTime.h"
#include "Types/ScaledTimeStamp.h"

namespace {

// Every zone name the tests set, the host zone (empty name) and fixed ones.
const char* const Zones[] = {
    "",
    "UTC",
    "GMT",
    "EST",
    "CET",
    "EST5EDT",
    "Etc/GMT-1",
    "GMT+05:30",
    "Etc/GMT-14",
    "Asia/Kolkata",
    "Asia/Tokyo",
    "America/New_York",
    "America/St_Johns",
    "Australia/Lord_Howe",
    "Europe/Berlin",
    "Europe/London",
    "Europe/Paris",
    "Pacific/Chatham",
    "Pacific/Kiritimati",
    "Pacific/Pago_Pago",
};

constexpr int64_t Day = 86400;

int64_t at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return DateUtils::daysFromCivil(static_cast<int16_t>(year), static_cast<int16_t>(month),
                                    static_cast<int16_t>(day)) *
               Day +
           hour * 3600 + minute * 60 + second;
}

// Instants that matter in any zone, UTC seconds.
std::vector<int64_t> fixedInstants() {
    std::vector<int64_t> out;
    // Around the switch to the Gregorian calendar, hour by hour: the local
    // day crosses it at a different instant in each zone.
    for (int64_t h = -72; h <= 72; ++h)
        out.push_back(at(1582, 10, 15) + h * 3600);
    for (int64_t s : {at(1582, 10, 4), at(1582, 10, 15) - 1, at(1582, 10, 15) + 1, at(1583, 1, 1)})
        out.push_back(s);
    // Year 1 and before (the calendar refuses these), year 9999 and after.
    for (int64_t s : {at(1, 1, 1), at(1, 1, 1) - 1, at(1, 1, 2) + 1, at(1000, 6, 1),
                      at(9999, 12, 31, 23, 59, 59), at(9999, 12, 31), at(9999, 12, 30),
                      at(9999, 12, 31) + Day, at(9999, 12, 31) + 2 * Day, at(12000, 1, 1)})
        out.push_back(s);
    // Leap days and the days around them, century rules included.
    for (int year : {1600, 1700, 1900, 1972, 2000, 2024, 2100, 2400, 9996})
        for (int64_t s : {at(year, 2, 28, 23, 59, 59), at(year, 3, 1) - 1, at(year, 3, 1),
                          at(year, 2, 28, 12), at(year, 12, 31, 23, 30)})
            out.push_back(s);
    // Instants at which UTC inserted a leap second: ICU counts none, and
    // neither may the clock.
    for (int64_t s : {at(1972, 6, 30, 23, 59, 59), at(1972, 7, 1), at(1998, 12, 31, 23, 59, 59),
                      at(1999, 1, 1), at(2016, 12, 31, 23, 59, 59), at(2017, 1, 1)})
        out.push_back(s);
    // Negative instants and the edges of 32-bit time.
    for (int64_t s :
         {int64_t{-1}, -Day + 1, -Day, -Day - 1, int64_t{0}, int64_t{1}, at(1900, 1, 1),
          at(1901, 12, 13, 20, 45, 52) - 1, int64_t{-2147483648LL}, int64_t{2147483647LL},
          int64_t{2147483648LL}, at(1883, 11, 18, 17), at(1847, 12, 1)})
        out.push_back(s);
    return out;
}

// Seconds either side of each of the zone's changes from 1800 to 2100, in
// order, as the zone itself lists them.
std::vector<int64_t> changesOf(const icu::TimeZone& zone) {
    std::vector<int64_t> out;
    auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&zone);
    if (!basic)
        return out;
    icu::TimeZoneTransition transition;
    UDate from = static_cast<UDate>(at(1800, 1, 1)) * 1000.0;
    UDate until = static_cast<UDate>(at(2100, 1, 1)) * 1000.0;
    while (basic->getNextTransition(from, false, transition) && transition.getTime() < until) {
        from = transition.getTime();
        int64_t change = static_cast<int64_t>(from / 1000.0);
        for (int64_t d : {-7201, -3601, -3600, -1801, -1, 0, 1, 1799, 3599, 3600, 7200})
            out.push_back(change + d);
    }
    return out;
}

// A reproducible spread over [low, high).
std::vector<int64_t> sweep(int64_t low, int64_t high, int count, uint64_t seed) {
    std::vector<int64_t> out;
    uint64_t state = seed;
    for (int i = 0; i < count; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        out.push_back(low +
                      static_cast<int64_t>((state >> 11) % static_cast<uint64_t>(high - low)));
    }
    return out;
}

struct Fields {
    int32_t weekday;
    tm time;
};

// What a breakdown gave: the fields, or the SQL error it raised.
template <typename Breakdown>
std::pair<std::optional<Fields>, std::optional<CaughtSqlError>> clockOutcome(Breakdown&& breakdown) {
    Fields fields{0, {}};
    auto error = catchSqlError([&] { fields.weekday = breakdown(fields.time); });
    if (error)
        return {std::nullopt, error};
    return {fields, std::nullopt};
}

std::string show(const std::optional<Fields>& fields, const std::optional<CaughtSqlError>& error) {
    if (error)
        return "error " + error->message;
    const tm& t = fields->time;
    std::ostringstream out;
    out << t.tm_year + 1900 << '-' << t.tm_mon + 1 << '-' << t.tm_mday << ' ' << t.tm_hour << ':'
        << t.tm_min << ':' << t.tm_sec << " dst " << t.tm_isdst << " wday " << t.tm_wday
        << " returned " << fields->weekday;
    return out.str();
}

TEST(CivilClockTest, SameFieldsAsTheSessionCalendar) {
    std::vector<int64_t> fixed = fixedInstants();
    std::vector<int64_t> near = sweep(at(1850, 1, 1), at(2150, 1, 1), 20000, 42);
    std::vector<int64_t> far =
        sweep(at(1, 1, 1) - 400 * 366 * Day, at(9999, 1, 1) + 400 * 366 * Day, 5000, 7);
    size_t compared = 0;
    for (const char* name : Zones) {
        SQLContext context;
        ASSERT_TRUE(context.setTimeZone(name)) << name;
        SQLContext::Use use(&context);
        KelCalendar* calendar = use.getCalendar();
        CivilClock* clock = use.getClock();
        std::vector<int64_t> instants = changesOf(calendar->getTimeZone());
        instants.insert(instants.end(), fixed.begin(), fixed.end());
        instants.insert(instants.end(), near.begin(), near.end());
        instants.insert(instants.end(), far.begin(), far.end());
        // Each change again in reverse, so the clock keeps leaving its span.
        std::vector<int64_t> changes = changesOf(calendar->getTimeZone());
        instants.insert(instants.end(), changes.rbegin(), changes.rend());
        for (int64_t seconds : instants) {
            auto [expected, expectedError] =
                clockOutcome([&](tm& out) { return DateUtils::toTm(calendar, seconds, out); });
            auto [actual, actualError] =
                clockOutcome([&](tm& out) { return clock->toTm(seconds, out); });
            ASSERT_EQ(show(actual, actualError), show(expected, expectedError))
                << "zone '" << name << "' instant " << seconds;
            ++compared;
        }
    }
    RecordProperty("instants", static_cast<int>(compared));
    EXPECT_GT(compared, 500000u);
}

// Local fields as UTC shows the seconds: wall-clock times for mktime.
tm wallFields(int64_t seconds) {
    time_t at = static_cast<time_t>(seconds);
    tm fields{};
    gmtime_r(&at, &fields);
    fields.tm_isdst = -1;
    return fields;
}

// Local times to instants: the same instant, or the same error, as the
// calendar gives, in daylight gaps (no instant) and overlaps (the later one)
// of every change, for fields the calendar refuses, and at the range's ends.
TEST(CivilClockTest, SameInstantsAsTheSessionCalendar) {
    std::vector<tm> odd;
    for (int64_t s : {at(1583, 1, 1), at(1583, 1, 1) - 1, at(1582, 10, 15, 12), at(9999, 12, 31, 23),
                      at(2024, 2, 29, 12), at(1600, 2, 29), at(1, 1, 1), at(10000, 1, 1)})
        odd.push_back(wallFields(s));
    for (auto [year, month, day, hour, minute, second] :
         {std::array{2023, 1, 29, 12, 0, 0}, std::array{2100, 1, 29, 0, 0, 0},
          std::array{2021, 3, 31, 0, 0, 0}, std::array{2021, 12, 1, 0, 0, 0},
          std::array{2021, 5, 0, 0, 0, 0}, std::array{2021, 5, 1, 24, 0, 0},
          std::array{2021, 5, 1, 23, 60, 0}, std::array{2021, 5, 1, 23, 59, 60},
          std::array{2021, 5, 1, -1, 0, 0}, std::array{2021, -1, 1, 0, 0, 0}}) {
        tm fields{};
        fields.tm_year = year - 1900;
        fields.tm_mon = month;
        fields.tm_mday = day;
        fields.tm_hour = hour;
        fields.tm_min = minute;
        fields.tm_sec = second;
        odd.push_back(fields);
    }
    std::vector<int64_t> near = sweep(at(1850, 1, 1), at(2150, 1, 1), 5000, 11);
    size_t compared = 0;
    for (const char* name : Zones) {
        SQLContext context;
        ASSERT_TRUE(context.setTimeZone(name)) << name;
        SQLContext::Use use(&context);
        KelCalendar* calendar = use.getCalendar();
        CivilClock* clock = use.getClock();
        const icu::TimeZone& zone = calendar->getTimeZone();
        std::vector<tm> wall = odd;
        for (int64_t s : near)
            wall.push_back(wallFields(s));
        // Every ten minutes of wall time from three hours before each change
        // to three hours after, on the clock as it read before the change.
        std::vector<int64_t> changes = changesOf(zone);
        for (size_t i = 5; i < changes.size(); i += 11) {
            int64_t change = changes[i];
            int32_t raw = 0, dst = 0;
            UErrorCode status = U_ZERO_ERROR;
            zone.getOffset(static_cast<UDate>(change - 1) * 1000.0, false, raw, dst, status);
            int64_t before = change + (raw + dst) / 1000;
            for (int64_t d = -10800; d <= 10800; d += 600)
                wall.push_back(wallFields(before + d));
        }
        for (const tm& fields : wall) {
            std::string expected, actual;
            auto error = catchSqlError(
                [&] { expected = std::to_string(DateUtils::mktime(calendar, fields)); });
            if (error)
                expected = "error " + error->message;
            error = catchSqlError([&] { actual = std::to_string(clock->mktime(fields)); });
            if (error)
                actual = "error " + error->message;
            ASSERT_EQ(actual, expected)
                << "zone '" << name << "' " << fields.tm_year + 1900 << '-' << fields.tm_mon + 1
                << '-' << fields.tm_mday << ' ' << fields.tm_hour << ':' << fields.tm_min << ':'
                << fields.tm_sec;
            ++compared;
        }
    }
    EXPECT_GT(compared, 100000u);
}

// The texts of values as the calendar's fields printed by printf's formats.
TEST(CivilClockTest, TextsAsTheCalendarsFieldsPrinted) {
    std::vector<int64_t> instants = sweep(at(1500, 1, 1), at(2200, 1, 1), 3000, 99);
    std::vector<int64_t> fixed = fixedInstants();
    instants.insert(instants.end(), fixed.begin(), fixed.end());
    for (const char* name : {"America/New_York", "Australia/Lord_Howe", "Pacific/Kiritimati"}) {
        SQLContext context;
        ASSERT_TRUE(context.setTimeZone(name));
        for (int64_t seconds : instants) {
            for (int32_t scale : {0, 3, 9}) {
                TimeValue value{DateTimeBase::rescale(seconds, 0, scale) + (scale ? 5 : 0), scale};
                DateTimeBase base(value);
                tm fields{};
                auto refused = catchSqlError([&] {
                    DateUtils::toTm(SQLContext::Use(&context).getCalendar(), base.floorSeconds(),
                                    fields);
                });
                char fraction[24];
                formatFractionText(base.floorFraction(), scale, fraction);
                char expected[3][64] = {};
                if (!refused) {
                    Util::snprintf(expected[0], 64, "%04d-%02d-%02d", fields.tm_year + 1900,
                                   fields.tm_mon + 1, fields.tm_mday);
                    Util::snprintf(expected[1], 64, "%.2d:%.2d:%.2d%s", fields.tm_hour,
                                   fields.tm_min, fields.tm_sec, fraction);
                    Util::snprintf(expected[2], 64, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d%s",
                                   fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                                   fields.tm_hour, fields.tm_min, fields.tm_sec, fraction);
                }
                char actual[3][64] = {};
                auto failed = catchSqlError([&] {
                    ScaledDate(value).format(&context, 64, actual[0]);
                    ScaledTime(value).format(&context, 64, actual[1]);
                    ScaledTimeStamp(value).format(&context, 64, actual[2]);
                });
                SCOPED_TRACE(std::string(name) + " " + std::to_string(seconds) + " scale " +
                             std::to_string(scale));
                ASSERT_EQ(failed.has_value(), refused.has_value());
                for (int i = 0; i < 3; ++i)
                    ASSERT_STREQ(actual[i], expected[i]);
            }
        }
    }
}

// Fields the digits are not written for directly, and buffers too small,
// as printf's formats print or refuse them.
TEST(CivilClockTest, TextsOfUnusualFieldsAsPrintf) {
    struct Case {
        int year, month, day, hour, minute, second;
    };
    const Case cases[] = {
        {-5, 1, 1, 0, 0, 0},        {0, 1, 1, 0, 0, 0},        {9999, 12, 31, 23, 59, 59},
        {10000, 1, 1, 0, 0, 0},     {123456, 7, 8, 9, 10, 11}, {1, 0, 0, 0, 0, 0},
        {2000, 13, 32, 24, 60, 61}, {2000, 100, 5, 100, 5, 5}, {-1900, -1, -1, -1, -1, -1}};
    for (const Case& c : cases) {
        tm fields{};
        fields.tm_year = c.year - 1900;
        fields.tm_mon = c.month - 1;
        fields.tm_mday = c.day;
        fields.tm_hour = c.hour;
        fields.tm_min = c.minute;
        fields.tm_sec = c.second;
        for (const char* fraction : {"", ".5", ".123456789"}) {
            char expected[3][64], actual[3][64];
            Util::snprintf(expected[0], 64, "%04d-%02d-%02d", c.year, c.month, c.day);
            Util::snprintf(expected[1], 64, "%.2d:%.2d:%.2d%s", c.hour, c.minute, c.second,
                           fraction);
            Util::snprintf(expected[2], 64, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d%s", c.year, c.month,
                           c.day, c.hour, c.minute, c.second, fraction);
            const TemporalText kinds[] = {TemporalText::Date, TemporalText::Time,
                                          TemporalText::Timestamp};
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(expected[i]);
                int32_t length = formatTemporalText(kinds[i], fields, fraction, 64, actual[i]);
                EXPECT_STREQ(actual[i], expected[i]);
                EXPECT_EQ(length, static_cast<int32_t>(std::strlen(expected[i])));
                // One byte short of the text and its NUL: refused, as printf's is.
                char small[64];
                EXPECT_THROW(
                    formatTemporalText(kinds[i], fields, fraction, std::strlen(expected[i]), small),
                    PlatformException);
                EXPECT_EQ(formatTemporalText(kinds[i], fields, fraction,
                                             std::strlen(expected[i]) + 1, small),
                          length);
            }
        }
    }
}

// The clock alone against zoneinfo's local fields around zone changes.
TEST(CivilClockTest, InstantsAroundZoneChangesAsZoneinfo) {
    std::vector<std::unique_ptr<SQLContext>> contexts;
    std::string lastZone;
    CivilClock* clock = nullptr;
    int rows = 0;
    for (const auto& line : readDateTable("zones.txt")) {
        std::istringstream in(line);
        std::string kind, zone;
        in >> kind >> zone;
        if (kind != "I")
            continue;
        if (zone != lastZone) {
            contexts.push_back(std::make_unique<SQLContext>());
            ASSERT_TRUE(contexts.back()->setTimeZone(zone.c_str()));
            clock = SQLContext::Use(contexts.back().get()).getClock();
            lastZone = zone;
        }
        int64_t epoch;
        int year, month, day, hour, minute, second, dst, weekday;
        in >> epoch >> year >> month >> day >> hour >> minute >> second >> dst >> weekday;
        tm out{};
        EXPECT_EQ(clock->toTm(epoch, out), weekday) << line;
        EXPECT_EQ(out.tm_year + 1900, year) << line;
        EXPECT_EQ(out.tm_mon + 1, month) << line;
        EXPECT_EQ(out.tm_mday, day) << line;
        EXPECT_EQ(out.tm_hour, hour) << line;
        EXPECT_EQ(out.tm_min, minute) << line;
        EXPECT_EQ(out.tm_sec, second) << line;
        EXPECT_EQ(out.tm_isdst, dst) << line;
        ++rows;
    }
    EXPECT_GT(rows, 500);
}

}  // namespace

// Day counts, local fields around daylight-saving changes, the Julian switch
// and the wire form of dates, checked against Python's datetime and zoneinfo.

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include "DateTables.h"
#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"
#include "Types/DateUtils.h"
#include "Types/KelCalendar.h"
#include "Types/SQLContext.h"
#include "Types/ScaledDate.h"

namespace {

// Builds a struct tm from calendar numbers. tm counts years from 1900 and months from 0, so
// 2021-03-04 becomes tm_year 121, tm_mon 2, tm_mday 4. A tm_isdst of -1 is the C convention for
// "not known", so the fields carry no daylight-time hint of their own.
tm fieldsOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return fields;
}

// Looks up the zone and builds a calendar on it. gtest's ASSERT_* only works in void functions,
// and this helper returns a value, so an unknown zone is reported with EXPECT_TRUE and the zone
// name.
std::unique_ptr<KelCalendar> calendarOn(const char* zoneName) {
    std::unique_ptr<icu::TimeZone> zone(DateUtils::getTimeZone(zoneName));
    EXPECT_TRUE(zone) << zoneName;
    return std::unique_ptr<KelCalendar>(DateUtils::createCalendar(*zone));
}

TEST(DateReferenceTest, DaysFromCivilEveryDay1900To2100) {
    auto lines = readDateTable("days.txt");
    // 73414 is 201 years of 365 days plus the 49 leap days from 1904 to 2096 (1900 and 2100 are
    // not leap years). A lost or truncated line fails here, before the per-day checks.
    ASSERT_EQ(lines.size(), 73414u);
    for (const auto& line : lines) {
        std::istringstream in(line);
        int year, month, day;
        int64_t days;
        in >> year >> month >> day >> days;
        // ASSERT rather than EXPECT stops at the first wrong day, so one off-by-one does not
        // report tens of thousands of lines.
        ASSERT_EQ(DateUtils::daysFromCivil(year, month, day), days) << line;
    }
}

TEST(DateReferenceTest, InstantsAndWallTimesAroundZoneChanges) {
    // Holds one calendar per zone name, built on the first line that names the zone and then
    // reused. operator[] inserts an empty pointer for a new name, which the check below fills.
    std::map<std::string, std::unique_ptr<KelCalendar>> calendars;
    int skipped = 0, instants = 0;
    for (const auto& line : readDateTable("zones.txt")) {
        std::istringstream in(line);
        std::string kind, zone;
        in >> kind >> zone;
        auto& calendar = calendars[zone];
        if (!calendar)
            calendar = calendarOn(zone.c_str());
        // "I" lines give an instant plus the local fields, daylight flag and weekday it must break
        // down to. Every other line gives wall-clock fields and either the instant mktime must
        // return or SKIP.
        if (kind == "I") {
            int64_t epoch;
            int year, month, day, hour, minute, second, dst, weekday;
            in >> epoch >> year >> month >> day >> hour >> minute >> second >> dst >> weekday;
            tm out{};
            // toTm's return value is checked against the weekday column, while the broken-down
            // fields land in out.
            EXPECT_EQ(DateUtils::toTm(calendar.get(), epoch, out), weekday) << line;
            EXPECT_EQ(out.tm_year + 1900, year) << line;
            EXPECT_EQ(out.tm_mon + 1, month) << line;
            EXPECT_EQ(out.tm_mday, day) << line;
            EXPECT_EQ(out.tm_hour, hour) << line;
            EXPECT_EQ(out.tm_min, minute) << line;
            EXPECT_EQ(out.tm_sec, second) << line;
            EXPECT_EQ(out.tm_isdst, dst) << line;
            ++instants;
        } else {
            int year, month, day, hour, minute, second;
            std::string expected;
            in >> year >> month >> day >> hour >> minute >> second >> expected;
            tm fields = fieldsOf(year, month, day, hour, minute, second);
            // SKIP marks a wall time the table gives no instant for; mktime must throw SQLError
            // instead of choosing one.
            if (expected == "SKIP") {
                EXPECT_THROW(DateUtils::mktime(calendar.get(), fields), SQLEngine::SQLError)
                    << line;
                ++skipped;
            } else {
                EXPECT_EQ(DateUtils::mktime(calendar.get(), fields), std::stoll(expected)) << line;
            }
        }
    }
    // Lower bounds on both kinds catch a table that was read only in part or whose lines all took
    // one branch.
    EXPECT_GT(skipped, 20);
    EXPECT_GT(instants, 500);
}

TEST(DateReferenceTest, OffsetsAtLocalTimes) {
    std::unique_ptr<icu::TimeZone> zone(DateUtils::getTimeZone("Australia/Lord_Howe"));
    ASSERT_TRUE(zone);
    // 2021-01-15 12:00 local: +11:00 with half an hour of daylight time.
    int64_t summer = DateUtils::daysFromCivil(2021, 1, 15) * 86400 + 12 * 3600;
    // Lord Howe's daylight shift is half an hour, so the total, raw and daylight parts all differ
    // and a mix-up between them shows. summer is local noon counted from the epoch as if it were
    // UTC.
    EXPECT_EQ(DateUtils::getZoneOffset(zone.get(), summer), 11 * 3600);
    EXPECT_EQ(DateUtils::getRawOffset(zone.get(), summer), 10 * 3600 + 1800);
    EXPECT_EQ(DateUtils::getDstOffset(zone.get(), summer), 1800);
    int64_t winter = DateUtils::daysFromCivil(2021, 7, 15) * 86400;
    EXPECT_EQ(DateUtils::getZoneOffset(zone.get(), winter), 10 * 3600 + 1800);
    EXPECT_FALSE(DateUtils::inDaylightTime(zone.get(), winter));
    // inDaylightTime is given summer minus the 11-hour summer offset, which is local noon moved
    // back to the matching UTC instant.
    EXPECT_TRUE(DateUtils::inDaylightTime(zone.get(), summer - 11 * 3600));
}

TEST(DateReferenceTest, JulianCalendarBeforeTheSwitchAndYearBounds) {
    auto utc = calendarOn("UTC");
    for (const auto& line : readDateTable("julian.txt")) {
        std::istringstream in(line);
        int year, month, day;
        int64_t epoch;
        in >> year >> month >> day >> epoch;
        // Each line is checked both ways: mktime turns the fields into the instant, and toTm turns
        // the instant back into the same year, month and day.
        EXPECT_EQ(DateUtils::mktime(utc.get(), fieldsOf(year, month, day)), epoch) << line;
        tm out{};
        DateUtils::toTm(utc.get(), epoch, out);
        EXPECT_EQ(out.tm_year + 1900, year) << line;
        EXPECT_EQ(out.tm_mon + 1, month) << line;
        EXPECT_EQ(out.tm_mday, day) << line;
    }
    // October 4 (Julian) is followed by October 15 (Gregorian).
    EXPECT_EQ(DateUtils::mktime(utc.get(), fieldsOf(1582, 10, 15)) -
                  DateUtils::mktime(utc.get(), fieldsOf(1582, 10, 4)),
              86400);
    // Midnight of 1 January of year 1 must still break down. One day earlier must fail with code
    // -8 and the exact text checked below.
    int64_t firstDay = DateUtils::mktime(utc.get(), fieldsOf(1, 1, 1));
    tm out{};
    EXPECT_NO_THROW(DateUtils::toTm(utc.get(), firstDay, out));
    // catchSqlError yields the caught error or nothing, so the else branch means toTm returned
    // normally.
    if (auto caught = catchSqlError([&] { DateUtils::toTm(utc.get(), firstDay - 86400, out); })) {
        EXPECT_EQ(caught->code, -8);
        EXPECT_STREQ(caught->text(), "Year out of bounds");
    } else {
        FAIL() << "a day before year 1 was broken down";
    }
    SQLContext context;
    ASSERT_TRUE(context.setTimeZone("UTC"));
    // One unit before the first day already fails validate, while the first day itself returns 0,
    // so the bound is exact to the second.
    ScaledDate early(firstDay - 1, 0);
    EXPECT_THROW(early.validate(&context), SQLEngine::SQLError);
    EXPECT_EQ(ScaledDate(firstDay, 0).validate(&context), 0);
}

TEST(DateReferenceTest, WireFormOfDatesIsUtcMidnightOfTheLocalDay) {
    std::map<std::string, std::unique_ptr<SQLContext>> contexts;
    for (const auto& line : readDateTable("wire.txt")) {
        std::istringstream in(line);
        std::string zone;
        int year, month, day;
        int64_t local, utc;
        in >> zone >> year >> month >> day >> local >> utc;
        auto& context = contexts[zone];
        if (!context) {
            context = std::make_unique<SQLContext>();
            ASSERT_TRUE(context->setTimeZone(zone.c_str())) << zone;
        }
        // Both the create factory and fromDate must give the table's local value, and printing
        // must give the day back as YYYY-MM-DD.
        ScaledDate date = ScaledDate::create(context.get(), year, month, day);
        EXPECT_EQ(date.getValue(), local) << line;
        ScaledDate fromFields;
        fromFields.fromDate(context.get(), year, month, day);
        EXPECT_EQ(fromFields.getValue(), local) << line;
        // Ten characters for YYYY-MM-DD plus the terminating NUL.
        char text[11];
        snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
        EXPECT_STREQ(date.toString(context.get()).getString(), text) << line;
        // The same day at several scales, with and without a fraction.
        for (int32_t scale : {0, 1, 3, 6, 9}) {
            // At scale s the same day is local times 10^s, and normalize must map it to the
            // table's utc value. Adding half a unit must give the same utc value; at scale 3, for
            // example, power is 1000 and 500 is added.
            int64_t power = DateTimeBase::powerOfTen(scale);
            EXPECT_EQ(ScaledDate::normalize(local * power, scale, context.get()), utc) << line;
            // At scale 0 power is 1 and power / 2 is 0, so there is no fraction to add.
            if (scale > 0) {
                EXPECT_EQ(ScaledDate::normalize(local * power + power / 2, scale, context.get()),
                          utc)
                    << line;
            }
        }
    }
}

}  // namespace

// The session date context: zones made on demand, zone changes, the host
// zone as fallback, and a null context as an SQL error.

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"
#include "Types/DateUtils.h"
#include "Types/KelCalendar.h"
#include "Types/SQLContext.h"
#include "Types/ScaledDate.h"
#include "Types/ScaledTimeStamp.h"

namespace {

std::string hostZoneId() {
    String id;
    return DateUtils::getDefaultTimeZoneId(id).getString();
}

TEST(SQLContextTest, FreshContextAdoptsTheHostZone) {
    SQLContext context;
    EXPECT_STREQ(context.getTimeZoneName(), "");
    ASSERT_TRUE(context.getCalendar());
    EXPECT_EQ(context.getTimeZoneName(), hostZoneId());
    // The host zone is ICU's reading of TZ or /etc/localtime.
    std::unique_ptr<icu::TimeZone> icuDefault(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    std::string idText;
    icuDefault->getID(id).toUTF8String(idText);
    EXPECT_EQ(idText, hostZoneId());
}

TEST(SQLContextTest, ZoneChangesRemakeTheCalendar) {
    SQLContext context;
    ASSERT_TRUE(context.setTimeZone("Europe/Berlin"));
    KelCalendar* first = context.getCalendar();
    EXPECT_TRUE(context.setTimeZone("Europe/Berlin"));
    EXPECT_EQ(context.getCalendar(), first);
    EXPECT_FALSE(context.setTimeZone("Europe"));
    EXPECT_STREQ(context.getTimeZoneName(), "Europe");
    // An unknown name falls back to the host zone at the next use.
    ASSERT_TRUE(context.getCalendar());
    EXPECT_EQ(context.getTimeZoneName(), hostZoneId());
    ASSERT_TRUE(context.setTimeZone(12, "Asia/KolkataX"));
    EXPECT_STREQ(context.getTimeZoneName(), "Asia/Kolkata");
    String id;
    EXPECT_STREQ(DateUtils::getTimeZoneId(id, &context.getCalendar()->getTimeZone()).getString(),
                 "Asia/Kolkata");
}

TEST(SQLContextTest, UtcCalendarIsIndependentOfTheSessionZone) {
    SQLContext context;
    ASSERT_TRUE(context.setTimeZone("Asia/Tokyo"));
    // 2021-03-04 00:30 in Tokyo is 2021-03-03 15:30 UTC.
    ScaledTimeStamp stamp = ScaledTimeStamp::create(&context, 2021, 3, 4, 0, 30, 0, 0);
    tm local{}, utc{};
    DateUtils::toTm(context.getCalendar(), stamp.getValue(), local);
    DateUtils::toTm(context.getUTCCalendar(), stamp.getValue(), utc);
    EXPECT_EQ(local.tm_mday, 4);
    EXPECT_EQ(utc.tm_mday, 3);
    EXPECT_EQ(utc.tm_hour, 15);
}

TEST(SQLContextTest, NullContextIsAnSqlError) {
    struct Case {
        const char* name;
        void (*call)();
    } cases[] = {
        {"create", [] { ScaledDate::create(nullptr, 2021, 3, 4); }},
        {"add", [] { ScaledTimeStamp(0, 0).addDays(nullptr, 1); }},
        {"diff", [] { ScaledTimeStamp(0, 0).diffDays(nullptr, ScaledTimeStamp(1, 0)); }},
        {"toString", [] { ScaledDate(0, 0).toString(static_cast<SQLContext*>(nullptr)); }},
    };
    for (const auto& c : cases) {
        if (auto caught = catchSqlError([&] { c.call(); })) {
            EXPECT_STREQ(caught->text(), "Can't be called on client") << c.name;
        } else {
            ADD_FAILURE() << c.name;
        }
    }
}

TEST(TimeZoneLookupTest, IdsNamesAndUnknowns) {
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"America/New_York", true},
        {"UTC", true},
        {"EST", true},
        {"Nowhere/Else", false},
        {"", false},
        {"America/New_Yorkx", false},
        {"ESTX", false},
        {"04T12", false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<icu::TimeZone> zone(DateUtils::getTimeZone(c.name));
        EXPECT_EQ(zone != nullptr, c.found) << c.name;
    }
    std::unique_ptr<icu::TimeZone> zone(DateUtils::getTimeZone("America/New_York"));
    String id;
    EXPECT_STREQ(DateUtils::getTimeZoneId(id, zone.get()).getString(), "America/New_York");
    // A display name of the default locale finds a zone carrying it.
    icu::UnicodeString longName;
    std::string name;
    zone->getDisplayName(false, icu::TimeZone::LONG, longName).toUTF8String(name);
    std::unique_ptr<icu::TimeZone> byName(DateUtils::getTimeZone(name.c_str()));
    ASSERT_TRUE(byName) << name;
    icu::UnicodeString again;
    std::string againText;
    byName->getDisplayName(false, icu::TimeZone::LONG, again).toUTF8String(againText);
    EXPECT_EQ(againText, name);
}

TEST(KelCalendarTest, ClonesKeepTheYearCheck) {
    std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*DateUtils::getUTC()));
    std::unique_ptr<icu::Calendar> copy(calendar->clone());
    ASSERT_NE(dynamic_cast<KelCalendar*>(copy.get()), nullptr);
    EXPECT_FALSE(copy->isLenient());
    tm fields{};
    fields.tm_year = 1 - 1900;
    fields.tm_mday = 1;
    int64_t firstDay = DateUtils::mktime(copy.get(), fields);
    EXPECT_THROW(DateUtils::toTm(copy.get(), firstDay - 1, fields), SQLEngine::SQLError);
}

TEST(KelCalendarTest, TheSessionDateFormatWorksOnKelCalendars) {
    SQLContext context;
    ASSERT_TRUE(context.setTimeZone("Europe/Paris"));
    const icu::Calendar* calendar = context.getDateFormat()->getCalendar();
    ASSERT_NE(dynamic_cast<const KelCalendar*>(calendar), nullptr);
    std::unique_ptr<icu::Calendar> copy(calendar->clone());
    EXPECT_NE(dynamic_cast<KelCalendar*>(copy.get()), nullptr);
    EXPECT_FALSE(copy->isLenient());
    icu::UnicodeString id;
    std::string idText;
    copy->getTimeZone().getID(id).toUTF8String(idText);
    EXPECT_EQ(idText, "Europe/Paris");
}

TEST(KelCalendarTest, InvalidFieldsNameTheTime) {
    std::unique_ptr<KelCalendar> calendar(DateUtils::createCalendar(*DateUtils::getUTC()));
    tm fields{};
    fields.tm_year = 121;
    fields.tm_mon = 1;
    fields.tm_mday = 30;
    if (auto caught = catchSqlError([&] { DateUtils::mktime(calendar.get(), fields); })) {
        EXPECT_STREQ(caught->text(), "Invalid time 2021/02/30 00:00:00");
    } else {
        FAIL();
    }
    // 2021-03-07 is a Sunday.
    fields.tm_mon = 2;
    fields.tm_mday = 7;
    tm out{};
    EXPECT_EQ(DateUtils::toTm(calendar.get(), DateUtils::mktime(calendar.get(), fields), out), 1);
}

}  // namespace

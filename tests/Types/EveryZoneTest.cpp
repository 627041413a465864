// Every zone of the host's time zone database against Python's zoneinfo,
// which reads the same files on its own: around each change from 1900 to
// 2100 and at random instants of 1600-2200, the civil clock's and the
// calendar's local fields and daylight flag, the DATE, TIME and TIMESTAMP
// texts, and the timestamp text read back to an instant showing the same text.

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/rbtz.h>

#include "DateTables.h"
#include "Types/CivilClock.h"
#include "Types/DateUtils.h"
#include "Types/KelCalendar.h"
#include "Types/SQLContext.h"
#include "Types/ScaledDate.h"
#include "Types/ScaledTime.h"
#include "Types/ScaledTimeStamp.h"
#include "Types/SharedZone.h"

namespace {

std::string fieldsText(const tm& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d dst %d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_isdst);
    return text;
}

TEST(EveryZoneTest, AsZoneinfoReadsTheHostDatabase) {
    std::unique_ptr<SQLContext> context;
    std::string zone;
    size_t zones = 0, rows = 0, failures = 0;
    for (const std::string& line : readDateTable("every_zone.txt")) {
        if (line.compare(0, 2, "Z ") == 0) {
            zone = line.substr(2);
            context = std::make_unique<SQLContext>();
            ASSERT_TRUE(context->setTimeZone(zone.c_str())) << zone;
            // Each of them from the host's files, none left to ICU's data.
            EXPECT_NE(dynamic_cast<const icu::RuleBasedTimeZone*>(
                          &SharedZone::builtOf(*context->getTimeZone())),
                      nullptr)
                << zone;
            ++zones;
            continue;
        }
        std::istringstream in(line);
        int64_t epoch = 0;
        int dst = 0;
        std::string date, time;
        in >> epoch >> dst >> date >> time;
        std::string expected = date + " " + time + " dst " + std::to_string(dst);
        tm clock{}, calendar{};
        SQLContext::Use(context.get()).getClock()->toTm(epoch, clock);
        DateUtils::toTm(SQLContext::Use(context.get()).getCalendar(), epoch, calendar);
        TimeValue value{epoch, 0};
        char texts[3][64];
        ScaledDate(value).format(context.get(), 64, texts[0]);
        ScaledTime(value).format(context.get(), 64, texts[1]);
        ScaledTimeStamp(value).format(context.get(), 64, texts[2]);
        // The text read back names an instant with the same text (a repeated
        // wall time may name the other of its two instants).
        int32_t scale = 0;
        int64_t back = DateUtils::parseTimestamp(SQLContext::Use(context.get()).getCalendar(),
                                                 texts[2], std::strlen(texts[2]), scale);
        char again[64];
        ScaledTimeStamp(TimeValue{back, scale}).format(context.get(), 64, again);
        bool same = fieldsText(clock) == expected && fieldsText(calendar) == expected &&
                    date == texts[0] && time == texts[1] && date + " " + time == texts[2] &&
                    std::strcmp(again, texts[2]) == 0;
        if (!same && ++failures <= 20)
            ADD_FAILURE() << zone << " at " << epoch << ": zoneinfo " << expected << ", clock "
                          << fieldsText(clock) << ", calendar " << fieldsText(calendar)
                          << ", texts " << texts[0] << " | " << texts[1] << " | " << texts[2]
                          << ", read back " << again;
        ++rows;
    }
    EXPECT_EQ(failures, 0u);
    RecordProperty("zones", static_cast<int>(zones));
    RecordProperty("instants", static_cast<int>(rows));
    EXPECT_GT(zones, 500u);
    EXPECT_GT(rows, 300000u);
}

}  // namespace

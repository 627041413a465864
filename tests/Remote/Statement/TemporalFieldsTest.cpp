// Dates, times and timestamps made from calendar fields in a session zone
// with daylight saving; the instants are Python zoneinfo's, e.g.
//   datetime(2024, 3, 10, 3, 30, tzinfo=ZoneInfo("America/New_York")).timestamp()
#include <gtest/gtest.h>

#include "Foundation/SQLError.h"
#include "Remote/TemporalImpl.h"
#include "Support/SqlErrorExpect.h"
#include "Types/SQLContext.h"

namespace {

struct TemporalFields : ::testing::Test {
    SQLContext context;
    void SetUp() override { ASSERT_TRUE(context.setTimeZone("America/New_York")); }
};

TEST_F(TemporalFields, DatesAreLocalMidnightsAndMillisecondsAreKept) {
    auto* date = new DateImpl(int64_t{1500});
    EXPECT_EQ(1500, date->getMilliseconds());
    EXPECT_EQ(1, date->getSeconds());
    struct Case {
        int year, month, day;
        int64_t seconds;  // zoneinfo
    };
    for (Case c : {Case{2024, 3, 10, 1710046800}, Case{2024, 7, 1, 1719806400}}) {
        date->setDate(&context, c.year, c.month, c.day);
        EXPECT_EQ(c.seconds, date->getSeconds()) << c.month;
    }
    EXPECT_EQ(0, date->release());
}

TEST_F(TemporalFields, TimesAndTimestampsReadTheFieldsInTheSessionZone) {
    auto* time = new TimeImpl(&context, 1, 30, 0);
    EXPECT_EQ(23400, time->getSeconds());  // 01:30 EST on 1970-01-01
    EXPECT_EQ(0, time->release());

    struct Case {
        int hour, minute;
        int64_t seconds;  // zoneinfo
    };
    // Either side of the spring-forward at 02:00 on 2024-03-10.
    for (Case c : {Case{1, 30, 1710052200}, Case{3, 30, 1710055800}}) {
        auto* stamp = new TimestampImpl(&context, 2024, 3, 10, c.hour, c.minute, 0);
        EXPECT_EQ(c.seconds, stamp->getSeconds()) << c.hour;
        EXPECT_EQ(0, stamp->getNanos());
        EXPECT_EQ(0, stamp->release());
    }
}

TEST_F(TemporalFields, FieldsOutOfRangeAreRefusedNotRolledOver) {
    for (int month : {0, 13}) {
        if (auto caught =
                catchSqlError([&] { new TimestampImpl(&context, 2024, month, 1, 0, 0, 0); })) {
            EXPECT_EQ(-8, caught->code);
        } else {
            ADD_FAILURE() << "month " << month << " accepted";
        }
    }
    // What a NULL timestamp would be built from.
    EXPECT_THROW(TimestampImpl(&context, 0, 0, 0, 0, 0, 0), SQLEngine::SQLError);
}

}  // namespace

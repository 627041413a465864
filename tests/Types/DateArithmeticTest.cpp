// Scaled temporal values: scale arithmetic, exact comparison, text forms,
// calendar arithmetic, differences and field extraction.

#include <cmath>

#include <gtest/gtest.h>

#include "Foundation/SQLError.h"
#include "Types/DateUtils.h"
#include "Types/SQLContext.h"
#include "Types/ScaledDate.h"
#include "Types/ScaledTime.h"
#include "Types/ScaledTimeStamp.h"

namespace {

// Gives each test a context set to UTC. An ASSERT in SetUp stops the test if the zone is refused.
class DateArithmeticTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(utc.setTimeZone("UTC")); }
    SQLContext utc;
};

TEST(TimeScaleTest, RescaleAndCompare) {
    // Lowering the scale drops digits toward zero: 0.123456789 s gives 0, and -1.5 s gives -1, not
    // -2.
    EXPECT_EQ(DateTimeBase::rescale(123456789, 9, 0), 0);
    EXPECT_EQ(DateTimeBase::rescale(-1500, 3, 0), -1);
    EXPECT_EQ(DateTimeBase::rescale(7, 0, 12), 7000000000000);
    EXPECT_EQ(DateTimeBase::rescale(7000000000000, 12, 0), 7);
    struct Case {
        TimeValue a, b;
        int32_t order;
    } cases[] = {
        {{15, 1}, {1500, 3}, 0}, {{25, 2}, {-5, 1}, 1}, {{-5, 1}, {-49, 2}, -1},
        {{10, 0}, {10, 0}, 0},   {{11, 1}, {1, 0}, 1},  {{-15, 1}, {-1, 0}, -1},
        {{1, 9}, {0, 0}, 1},     {{0, 0}, {1, 9}, -1},
    };
    // compare is exact across scales and must be antisymmetric. For example, 15 at scale 1 equals
    // 1500 at scale 3 (both 1.5 s), and 1 at scale 9 still ranks above 0.
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeBase::compare(c.a, c.b), c.order) << c.a.value << "/" << c.a.scale;
        EXPECT_EQ(DateTimeBase::compare(c.b, c.a), -c.order) << c.a.value << "/" << c.a.scale;
    }
}

TEST_F(DateArithmeticTest, TextForms) {
    SQLContext plusOne;
    ASSERT_TRUE(plusOne.setTimeZone("Etc/GMT-1"));  // UTC+01:00 all year
    ScaledDate date = ScaledDate::create(&plusOne, 2021, 3, 4);
    // At UTC+1, local midnight of 4 March is 3600 seconds before UTC midnight of that day.
    EXPECT_EQ(date.getValue(), DateUtils::daysFromCivil(2021, 3, 4) * 86400 - 3600);
    // normalize maps the local-midnight instant to the UTC-midnight value of the same calendar
    // date.
    EXPECT_EQ(ScaledDate::normalize(date.getValue(), 0, &plusOne),
              DateUtils::daysFromCivil(2021, 3, 4) * 86400);
    EXPECT_STREQ(date.toString(&plusOne).getString(), "2021-03-04");
    ScaledTime halfPast = ScaledTime::create(&plusOne, 0, 30, 0, 0);
    // 00:30 local at UTC+1 is 23:30 UTC of the day before the epoch, i.e. -1800 s.
    EXPECT_EQ(halfPast.getValue(), -1800);
    EXPECT_STREQ(halfPast.toString(&plusOne).getString(), "00:30:00");

    // -0.5 s wraps into the previous day and prints as 23:59:59.5.
    EXPECT_STREQ(ScaledTime(-5, 1).toString(&utc).getString(), "23:59:59.5");
    ScaledTimeStamp today;
    ScaledTime(-5, 1).toTimestamp(&utc, today);
    // Skips the 10-character date, since only the time part is fixed by the input.
    EXPECT_STREQ(today.toString(&utc).getString() + 10, " 23:59:59.5");
    ScaledTimeStamp five = ScaledTimeStamp::create(&utc, 2021, 3, 4, 1, 2, 3, 5);
    ScaledTimeStamp fifty = ScaledTimeStamp::create(&utc, 2021, 3, 4, 1, 2, 3, 50);
    EXPECT_EQ(five.getScale(), 1);
    EXPECT_EQ(fifty.getScale(), 2);
    EXPECT_STREQ(five.toString(&utc).getString(), "2021-03-04 01:02:03.5");
    EXPECT_STREQ(fifty.toString(&utc).getString(), "2021-03-04 01:02:03.5");
    EXPECT_STREQ(ScaledTimeStamp(1120000, 6).toString(&utc).getString(), "1970-01-01 00:00:01.12");
    EXPECT_STREQ(ScaledTimeStamp(1000000, 6).toString(&utc).getString(), "1970-01-01 00:00:01");
    char small[8];
    // Eight bytes cannot hold "1970-01-01" and its NUL, so format throws.
    EXPECT_ANY_THROW(ScaledDate(0, 0).format(&utc, sizeof small, small));
    ScaledTime time;
    // 1614855045.25 s is 10:50:45.25 UTC on 2021-03-04.
    ScaledTimeStamp(int64_t{1614855045} * 100 + 25, 2).toTime(&utc, time);
    EXPECT_STREQ(time.toString(&utc).getString(), "10:50:45.25");
    EXPECT_STREQ(ScaledTimeStamp(1614855045, 0).toDate(&utc).toString(&utc).getString(),
                 "2021-03-04");
}

TEST_F(DateArithmeticTest, AddingCalendarUnits) {
    ScaledTimeStamp endOfJanuary = ScaledTimeStamp::create(&utc, 2021, 1, 31, 0, 0, 0, 250);
    // Adding a month to 31 January clamps to 28 February (2021 is not a leap year) and keeps scale
    // 3.
    endOfJanuary.addMonths(&utc, 1);
    EXPECT_STREQ(endOfJanuary.toString(&utc).getString(), "2021-02-28 00:00:00.25");
    EXPECT_EQ(endOfJanuary.getScale(), 3);
    ScaledTimeStamp beforeEpoch(-5, 1);
    beforeEpoch.addDays(&utc, -1);
    // -0.5 s minus one day at scale 1 is -5 - 864000 = -864005.
    EXPECT_EQ(beforeEpoch.getValue(), -864005);

    SQLContext newYork;
    ASSERT_TRUE(newYork.setTimeZone("America/New_York"));
    ScaledTimeStamp a = ScaledTimeStamp::create(&newYork, 2021, 3, 13, 12, 0, 0, 0);
    ScaledTimeStamp b = a, c = a;
    b.addWeeks(&newYork, 1);
    c.addDays(&newYork, 7);
    EXPECT_EQ(b.getValue(), c.getValue());
    ScaledTimeStamp byDay = a, byHours = a;
    byDay.addDays(&newYork, 1);
    byHours.addHours(&newYork, 24);
    // Daylight time starts in New York early on 14 March, so that calendar day lasts 23 hours.
    // Adding 24 hours therefore lands one hour past adding one day.
    EXPECT_EQ(byHours.getValue() - byDay.getValue(), 3600);

    ScaledTimeStamp micro(10, 0);
    micro.addMicroseconds(&utc, 5);
    // Adding microseconds raises scale 0 to 6: 10 s plus 5 µs is 10000005.
    EXPECT_EQ(micro.getValue(), 10000005);
    EXPECT_EQ(micro.getScale(), 6);
    ScaledTimeStamp nano(10, 9);
    nano.addMicroseconds(&utc, 5);
    // At scale 9 the value 10 ns plus 5 µs is 5010, and the finer scale is kept.
    EXPECT_EQ(nano.getValue(), 5010);
    EXPECT_EQ(nano.getScale(), 9);
}

TEST_F(DateArithmeticTest, DifferencesAndFields) {
    ScaledTimeStamp lateEvening = ScaledTimeStamp::create(&utc, 2021, 3, 1, 23, 0, 0, 0);
    ScaledTimeStamp earlyMorning = ScaledTimeStamp::create(&utc, 2021, 3, 2, 1, 0, 0, 0);
    // Two hours apart: no whole day has passed, yet one midnight is crossed, giving -1 in reverse
    // and a fraction of 2/24.
    EXPECT_EQ(lateEvening.diffDays(&utc, earlyMorning), 0);
    EXPECT_EQ(lateEvening.diffBoundariesDays(&utc, earlyMorning), 1);
    EXPECT_EQ(earlyMorning.diffBoundariesDays(&utc, lateEvening), -1);
    EXPECT_NEAR(lateEvening.diffFractionDays(&utc, earlyMorning), 2.0 / 24, 1e-9);
    ScaledTimeStamp march31 = ScaledTimeStamp::create(&utc, 2021, 3, 31, 0, 0, 0, 0);
    ScaledTimeStamp april1 = ScaledTimeStamp::create(&utc, 2021, 4, 1, 0, 0, 0, 0);
    // Less than a quarter has passed, but the step from 31 March to 1 April crosses a quarter
    // boundary.
    EXPECT_EQ(march31.diffQuarters(&utc, april1), 0);
    EXPECT_EQ(march31.diffBoundariesQuarters(&utc, april1), 1);
    ScaledTimeStamp noon = ScaledTimeStamp::create(&utc, 2021, 3, 31, 12, 0, 0, 0);
    EXPECT_DOUBLE_EQ(march31.diffFractionDays(&utc, noon), 0.5);
    EXPECT_EQ(march31.diffHours(&utc, noon), 12);
    // From 2021-03-31 to 2022-05-01 is 13 whole months.
    EXPECT_EQ(march31.diffMonths(&utc, ScaledTimeStamp::create(&utc, 2022, 5, 1, 0, 0, 0, 0)), 13);

    ScaledTimeStamp november = ScaledTimeStamp::create(&utc, 2021, 11, 5, 7, 8, 9, 0);
    EXPECT_EQ(november.extractQuarter(&utc), 4);
    EXPECT_EQ(november.extractMonth(&utc), 11);
    EXPECT_EQ(november.extractDayOfMonth(&utc), 5);
    EXPECT_EQ(november.extractHourOfDay(&utc), 7);
    EXPECT_EQ(november.extractYear(&utc), 2021);
    // The epoch fell on a Thursday, which gives 5 with Sunday counted as 1. Era 1 is the AD era.
    EXPECT_EQ(ScaledTimeStamp(0, 0).extractDayOfWeek(&utc), 5);
    EXPECT_EQ(ScaledTimeStamp(0, 0).extractEra(&utc), 1);
}

}  // namespace

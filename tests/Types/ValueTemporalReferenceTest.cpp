// Values holding dates, times and timestamps against Python's zoneinfo in
// several session zones, at every offset change of 2024 and at random
// instants: their texts, their readings as the other kinds, the reverse
// parse, and whole days added through the session calendar.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "DateTables.h"
#include "Types/DateTimeBase.h"
#include "Types/SQLContext.h"
#include "Types/Value.h"

namespace {

// Keeps one SQLContext per zone name. Each is created and set to its zone on first use and reused
// after that; the map owns them.
class Sessions {
public:
    SQLContext* get(const std::string& zone) {
        auto& context = contexts[zone];
        if (!context) {
            context = std::make_unique<SQLContext>();
            EXPECT_TRUE(context->setTimeZone(zone.c_str())) << zone;
        }
        return context.get();
    }

private:
    std::map<std::string, std::unique_ptr<SQLContext>> contexts;
};

// The returned text is copied into the std::string before s goes out of scope.
std::string temporalText(const Value& v, SQLContext* context) {
    String s;
    return v.getString(&s, context, false);
}

// toBuffer answers the text length and must leave a zero byte just past it.
std::string buffered(const Value& v, SQLContext* context) {
    char buffer[64];
    uint64_t length = v.toBuffer(sizeof buffer, buffer, context);
    EXPECT_EQ(buffer[length], 0);
    return std::string(buffer, length);
}

int64_t number(const std::string& field) {
    return std::stoll(field);
}

// "V" lines carry a zone, an instant's value and scale, its text, its date value and text, its
// time value and text, and a flag that is 1 when the wall time occurs only once. Only those lines
// are read back as the same instant, since a repeated hour has two candidates.
TEST(ValueTemporalReference, TimestampsReadAsEveryKind) {
    Sessions sessions;
    int checked = 0;
    for (const std::string& line : readDateTable("temporal.txt")) {
        auto f = splitTabs(line);
        if (f[0] != "V")
            continue;
        SCOPED_TRACE(line);
        SQLContext* context = sessions.get(f[1]);
        const TimeValue instant{number(f[2]), static_cast<int32_t>(number(f[3]))};
        Value timestamp;
        timestamp.setScaledTimestamp(instant);
        EXPECT_EQ(temporalText(timestamp, context), f[4]);
        EXPECT_EQ(buffered(timestamp, context), f[4]);

        // Reading as a date always gives a local midnight at scale 0, while reading as a time
        // keeps the instant's scale.
        TimeValue date = timestamp.getDate(context);
        EXPECT_EQ(date.value, number(f[5]));
        EXPECT_EQ(date.scale, 0);
        Value dateValue;
        dateValue.setScaledDate(date);
        EXPECT_EQ(temporalText(dateValue, context), f[6]);
        EXPECT_EQ(dateValue.getTimestamp(context).value, number(f[5]));

        TimeValue time = timestamp.getTime(context);
        EXPECT_EQ(time.value, number(f[7]));
        EXPECT_EQ(time.scale, instant.scale);
        Value timeValue;
        timeValue.setScaledTime(time);
        EXPECT_EQ(temporalText(timeValue, context), f[8]);
        EXPECT_EQ(buffered(timeValue, context), f[8]);

        // The text reads back as the same instant unless its wall time occurs twice.
        Value parsed;
        parsed.setString(f[4].size(), f[4].data());
        if (f[9] == "1") {
            EXPECT_EQ(DateTimeBase::compare(parsed.getTimestamp(context), instant), 0);
            EXPECT_EQ(parsed.compare(timestamp, context), 0);
            EXPECT_EQ(timestamp.compare(parsed, context), 0);
        }
        Value dateText;
        dateText.setString(f[6].size(), f[6].data());
        EXPECT_EQ(dateText.getDate(context).value, number(f[5]));
        EXPECT_EQ(dateText.compare(dateValue, context), 0);
        ++checked;
    }
    EXPECT_GT(checked, 1000);
}

// "D" lines carry a zone, year, month and day, a day count, and the expected date value and text.
// Operation 0 adds and 1 subtracts. The difference between two dates is a Double count of days.
TEST(ValueTemporalReference, DatesMoveByCalendarDays) {
    Sessions sessions;
    int checked = 0;
    for (const std::string& line : readDateTable("temporal.txt")) {
        auto f = splitTabs(line);
        if (f[0] != "D")
            continue;
        SCOPED_TRACE(line);
        SQLContext* context = sessions.get(f[1]);
        // Month and day are padded to two digits to make the year-month-day text.
        std::string start = f[2] + "-" + (f[3].size() == 1 ? "0" : "") + f[3] + "-" +
                            (f[4].size() == 1 ? "0" : "") + f[4];
        Value date;
        date.setString(start.size(), start.data());
        // Parsing first makes the value a Date, so the arithmetic below starts from the date kind
        // rather than a string.
        date.setScaledDate(date.getDate(context));
        Value days;
        days.setInteger(static_cast<int32_t>(number(f[5])), 0);

        Value later;
        later.assign(date);
        later.arithmetic(days, 0, context);
        ASSERT_EQ(later.getType(), Type::Date);
        EXPECT_EQ(later.store.time.value, number(f[6]));
        EXPECT_EQ(temporalText(later, context), f[7]);

        // A number plus a date is the same date.
        Value sum;
        sum.assign(days);
        sum.arithmetic(date, 0, context);
        EXPECT_EQ(sum.getType(), Type::Date);
        EXPECT_EQ(sum.store.time.value, number(f[6]));

        // Back by the same count, and the difference is whole days.
        Value back;
        back.assign(later);
        back.arithmetic(days, 1, context);
        EXPECT_EQ(back.store.time.value, date.store.time.value);
        Value difference;
        difference.assign(later);
        difference.arithmetic(date, 1, context);
        ASSERT_EQ(difference.getType(), Type::Double);
        EXPECT_EQ(difference.getDouble(), static_cast<double>(number(f[5])));
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

// "S" lines carry a zone, a start in seconds, a day count and the expected seconds. A 250 ms
// fraction at scale 3 is added to both, to show that calendar days keep the fraction and the
// scale.
TEST(ValueTemporalReference, TimestampsMoveByCalendarDays) {
    Sessions sessions;
    int checked = 0;
    for (const std::string& line : readDateTable("temporal.txt")) {
        auto f = splitTabs(line);
        if (f[0] != "S")
            continue;
        SCOPED_TRACE(line);
        SQLContext* context = sessions.get(f[1]);
        Value timestamp;
        timestamp.setScaledTimestamp({number(f[2]) * 1000 + 250, 3});
        Value days;
        days.setBigInt(number(f[3]), 0);
        timestamp.arithmetic(days, 0, context);
        ASSERT_EQ(timestamp.getType(), Type::Timestamp);
        EXPECT_EQ(timestamp.store.time.value, number(f[4]) * 1000 + 250);
        EXPECT_EQ(timestamp.store.time.scale, 3);
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

}  // namespace

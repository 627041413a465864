// Dates, times and timestamps inside values: the scale of a number read as
// a date, getters without a session, casts, text into short buffers,
// comparison of unlike kinds and calendar arithmetic with its errors.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Types/DateUtils.h"
#include "Types/KelCalendar.h"
#include "Types/SQLContext.h"
#include "Types/ScaledDate.h"
#include "Types/TypeDescriptor.h"
#include "ValueTestValues.h"

namespace {

using ValueTestValues::make;
using ValueTestValues::outcome;

// Every value read is shown in New York time. value() clears and fills the next of eight slots, so
// references it returns stay valid while later slots are filled.
class ValueTemporalTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(newYork.setTimeZone("America/New_York")); }

    std::string text(const Value& v) {
        String s;
        return v.getString(&s, &newYork, false);
    }
    Value& value(const std::string& recipe) {
        values[used].clear();
        make(values[used], recipe);
        return values[used++];
    }

    SQLContext newYork;
    Value values[8];
    int used = 0;
};

// A number read as a date keeps its scale: 86400 at scale 2 stays 86400 at scale 2. It therefore
// counts as 864 seconds, equal to 864 at scale 0.
TEST_F(ValueTemporalTest, NumbersReadAsDatesKeepTheirScale) {
    // 86400 at scale 2 is 864 seconds, not a day.
    TimeValue date = value("bigint:86400@2").getDate(&newYork);
    EXPECT_EQ(date.value, 86400);
    EXPECT_EQ(date.scale, 2);
    Value asDate;
    asDate.setScaledDate(date);
    EXPECT_EQ(asDate.getSeconds(), 864);
    EXPECT_EQ(asDate.compare(value("bigint:864@0"), &newYork), 0);
    EXPECT_EQ(text(asDate),
              "1969-12-31");  // 864 s after 1970 UTC is the evening before in New York
    // The same count at each integer width.
    EXPECT_EQ(value("smallint:15@1").getDate(&newYork).value, 15);
    EXPECT_EQ(value("integer:15@1").getDate(&newYork).scale, 1);
}

// Without a session, only a null (0) or an already stored date can be read. Anything that needs
// the calendar fails with -17. A time fails with -8 first, because it can never become a date.
TEST_F(ValueTemporalTest, WithoutASession) {
    auto read = [](const Value& v) {
        return outcome([&] { return std::to_string(v.getDate(nullptr).value); });
    };
    EXPECT_EQ(read(value("null")), "0");
    EXPECT_EQ(read(value("date:86400@0")), "86400");
    EXPECT_EQ(read(value("string:2024-03-10")), "!-17 Can't be called on client");
    EXPECT_EQ(read(value("bigint:5@0")), "!-17 Can't be called on client");
    EXPECT_EQ(read(value("time:5@0")),
              "!-8 conversion from type \"time\" to \"date\" is not supported");
    EXPECT_EQ(outcome([&] {
                  String s;
                  return std::string(value("timestamp:0@0").getString(&s, nullptr, false));
              }),
              "!-17 Can't be called on client");
}

// The time is placed on the session's current day. Today's text is taken before and after the
// conversion so that a day change in between still passes. The scale 1 comes from the single
// fraction digit.
TEST_F(ValueTemporalTest, TimeAsTimestampIsOnToday) {
    auto todayAt = [&] {
        tm today{};
        DateUtils::today(SQLContext::Use(&newYork).getCalendar(), today);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%04d-%02d-%02d 12:30:00.5", today.tm_year + 1900,
                      today.tm_mon + 1, today.tm_mday);
        return std::string(expected);
    };
    std::string before = todayAt();
    Value time;
    time.setString(10, "12:30:00.5");
    time.setScaledTime(time.getTime(&newYork));
    Value timestamp;
    timestamp.setScaledTimestamp(time.getTimestamp(&newYork));
    std::string after = todayAt();
    EXPECT_EQ(timestamp.store.time.scale, 1);
    std::string read = text(timestamp);
    EXPECT_TRUE(read == before || read == after) << read;  // the day may turn meanwhile
}

// The buffer needs room for the text and a zero byte: 23 characters need 24. Sizes 23 and 0 both
// fail with -9.
TEST_F(ValueTemporalTest, TextIntoCallerBuffers) {
    Value& stamp = value("timestamp:1710054000123@3");  // 2024-03-10 03:00:00.123 EDT
    char buffer[24];
    EXPECT_EQ(stamp.toBuffer(24, buffer, &newYork), 23u);
    EXPECT_STREQ(buffer, "2024-03-10 03:00:00.123");
    EXPECT_EQ(outcome([&] { return std::to_string(stamp.toBuffer(23, buffer, &newYork)); }),
              "!-9 string truncation during conversion");
    EXPECT_EQ(outcome([&] { return std::to_string(stamp.toBuffer(0, buffer, &newYork)); }),
              "!-9 string truncation during conversion");
    // A nine-digit fraction does not fit the display width: the working buffer grows.
    EXPECT_EQ(text(value("timestamp:1710054000123456789@9")), "2024-03-10 03:00:00.123456789");
    EXPECT_EQ(text(value("time:18000@0")), "00:00:00");
    EXPECT_EQ(value("date:0@0").getStringLength(), 12u);
}

// convertFrom sets both the stored and the declared type to the target. Text is read in the
// session's zone, so 2024-11-03 becomes its midnight in New York. An integer becomes a timestamp
// with its count as is.
TEST_F(ValueTemporalTest, Casts) {
    Value cast;
    cast.convertFrom(Type::Date, 0, value("string:2024-11-03"), &newYork, -1, false);
    EXPECT_EQ(cast.getType(), Type::Date);
    EXPECT_EQ(cast.getDeclaredType(), Type::Date);
    EXPECT_EQ(cast.store.time.value, 1730606400);  // midnight EDT
    cast.convertFrom(Type::VarChar, 0, value("timestamp:1730615400@0"), &newYork, -1, false);
    EXPECT_EQ(std::string(cast.getBufferData(), cast.getBufferLength()),
              "2024-11-03 01:30:00");  // after fall back
    cast.convertFrom(Type::Time, 0, value("timestamp:1730615400@0"), &newYork, -1, false);
    EXPECT_EQ(text(cast), "01:30:00");
    cast.convertFrom(Type::Timestamp, 0, value("integer:7@0"), &newYork, -1, false);
    EXPECT_EQ(cast.store.time.value, 7);

    // A failed cast leaves the value cleared with the target declared.
    EXPECT_EQ(outcome([&] {
                  cast.convertFrom(Type::Time, 0, value("date:0@0"), &newYork, -1, false);
                  return std::string();
              }),
              "!-8 conversion from type \"date\" to \"time\" is not supported");
    EXPECT_EQ(cast.getType(), Type::Null);
    EXPECT_EQ(cast.getDeclaredType(), Type::Time);

    // convertTo also needs a session to parse text; without one it fails with -17.
    Value column;
    column.setString(10, "2024-03-10");
    column.convertTo(TypeDescriptor(Type::Date, 0, 0), &newYork);
    EXPECT_EQ(column.getType(), Type::Date);
    EXPECT_EQ(column.store.time.value, 1710046800);
    Value noSession;
    noSession.setString(10, "2024-03-10");
    EXPECT_EQ(outcome([&] {
                  noSession.convertTo(TypeDescriptor(Type::Date, 0, 0));
                  return std::string();
              }),
              "!-17 Can't be called on client");
}

// With a session, a timestamp and a time are compared as times of day, so 11:30 on any day equals
// a stored time of 11:30. Without a session, the stored instants are compared instead. A string
// against a timestamp needs the session to parse.
TEST_F(ValueTemporalTest, UnlikeKindsCompareThroughTheSession) {
    Value& stamp = value("timestamp:1710084600@0");  // 2024-03-10 11:30 EDT
    Value& halfPastEleven = value("time:59400@0");   // 11:30 EST on 1970-01-01
    // As times of day they are equal; as stored instants they are not.
    EXPECT_EQ(stamp.compare(halfPastEleven, &newYork), 0);
    EXPECT_EQ(halfPastEleven.compare(stamp, &newYork), 0);
    EXPECT_NE(stamp.compare(halfPastEleven), 0);
    Value& text2024 = value("string:2024-03-10 11:30:00");
    EXPECT_EQ(text2024.compare(stamp, &newYork), 0);
    EXPECT_EQ(stamp.compare(text2024, &newYork), 0);
    EXPECT_EQ(outcome([&] { return std::to_string(text2024.compare(stamp)); }),
              "!-8 conversion from type \"string\" to \"timestamp\" is not implemented");
    EXPECT_LT(value("string:2024-03-09").compare(value("date:1710046800@0"), &newYork), 0);
    EXPECT_GT(value("integer:1710084601@0").compare(stamp, &newYork), 0);
    // A date against a time decides as a time, which a date cannot become.
    EXPECT_EQ(outcome([&] {
                  return std::to_string(value("date:0@0").compare(halfPastEleven, &newYork));
              }),
              "!-8 conversion from type \"date\" to \"time\" is not supported");
}

// Operation 0 adds and 1 subtracts, counting in calendar days of the session. 22:30 on 2024-03-09
// plus one day is 22:30 on 2024-03-10, only 23 hours later. Differences are Double days of elapsed
// time: 2024-03-10 03:00 EDT minus that midnight is two hours, 2/24 = 0.0833. A day count of 2^31
// or beyond fails with -8. Other operations on dates, and any arithmetic on a time, are not
// implemented. A null left side stays null and reads as empty text.
TEST_F(ValueTemporalTest, CalendarArithmetic) {
    struct Case {
        const char* left;
        int operation;
        const char* right;
        const char* result;  // text, or "!code message"
    } cases[] = {
        // The night of the spring-forward change is 23 hours long.
        {"date:1710046800@0", 0, "integer:1@0", "2024-03-11"},
        {"integer:1@0", 0, "date:1710046800@0", "2024-03-11"},
        {"date:1710046800@0", 1, "string:1", "2024-03-09"},
        {"date:1710133200@0", 1, "date:1710046800@0", "1"},
        {"timestamp:1710041400@0", 0, "integer:1@0", "2024-03-10 22:30:00"},
        {"timestamp:1710041400@0", 1, "double:-1", "2024-03-10 22:30:00"},
        {"timestamp:1710041400@0", 1, "timestamp:1710045000@0", "-0.04166666666666666"},
        {"timestamp:1710054000@0", 1, "date:1710046800@0", "0.08333333333333333"},
        {"date:1710046800@0", 0, "string:abc",
         "!-8 cannot use numeric operator \"+\" on non numeric string \"abc\" "},
        {"timestamp:0@0", 0, "bigint:2147483648@0", "!-8 timestamp operation exceeds limits"},
        {"timestamp:0@0", 1, "bigint:-2147483648@0", "!-8 timestamp operation exceeds limits"},
        {"date:0@0", 2, "integer:2@0", "!-8 conversion to type \"date\" is not implemented"},
        {"timestamp:0@0", 3, "integer:2@0",
         "!-8 conversion to type \"timestamp\" is not implemented"},
        {"time:0@0", 0, "integer:2@0", "!-8 conversion to type \"time\" is not implemented"},
        {"null", 0, "date:0@0", ""},
    };
    for (const Case& c : cases) {
        Value left;
        make(left, c.left);
        Value right;
        make(right, c.right);
        std::string result = outcome([&] {
            left.arithmetic(right, c.operation, &newYork);
            if (left.getType() == Type::Double)
                return ValueTestValues::doubleText(left.getDouble());
            return text(left);
        });
        EXPECT_EQ(result, c.result) << c.left << " op " << c.operation << " " << c.right;
    }
    // Without a session, timestamps do not move by days.
    Value stamp;
    make(stamp, "timestamp:0@0");
    Value one;
    make(one, "integer:1@0");
    EXPECT_EQ(outcome([&] {
                  stamp.add(one);
                  return std::string();
              }),
              "!-8 conversion to type \"timestamp\" is not implemented");
}

}  // namespace

// coerce parses text into the column's date, timestamp or time kind in the session's zone. Text
// that is not a date fails with -8 quoting that text.
TEST_F(ValueTemporalTest, CoercedIntoDateColumns) {
    struct Case {
        const char* source;
        Type type;
        const char* expected;
    } cases[] = {
        {"string:2024-03-10", Type::Date, "2024-03-10"},
        {"string:2024-03-10 01:30:00", Type::Timestamp, "2024-03-10 01:30:00"},
        {"string:12:30:00", Type::Time, "12:30:00"},
        {"string:not a date", Type::Date, "!-8 error converting not a date to Date/Time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        Value column;
        std::string got = outcome([&] {
            column.coerce(value(c.source), TypeDescriptor(c.type, 0, 0), &newYork);
            return text(column);
        });
        EXPECT_EQ(got, c.expected);
    }
}

// Dates (local midnights), timestamps and their texts in one session:
// antisymmetric and transitive, midnights and daylight-saving days included.
TEST_F(ValueTemporalTest, OrderLawsOverDatesAndTimestamps) {
    // A fixed seed makes the sample repeatable. Each draw lands within two days of the reference
    // instant, as a date midnight, a whole-hour timestamp, a millisecond timestamp or a plain
    // integer.
    std::mt19937_64 random(11);
    const int64_t springForward = 1710054000;  // 2024-03-10 00:00 EST
    std::vector<std::string> sample;
    for (int i = 0; i < 60; ++i) {
        int64_t day = springForward + static_cast<int64_t>(random() % 5 - 2) * 86400;
        switch (random() % 4) {
        case 0: {
            TimeValue midnight = value("timestamp:" + std::to_string(day) + "@0").getDate(&newYork);
            sample.push_back("date:" + std::to_string(midnight.value) + "@" +
                             std::to_string(midnight.scale));
            break;
        }
        case 1:
            sample.push_back(
                "timestamp:" + std::to_string(day + static_cast<int64_t>(random() % 3) * 3600) +
                "@0");
            break;
        case 2:
            sample.push_back("timestamp:" +
                             std::to_string((day + static_cast<int64_t>(random() % 86400)) * 1000 +
                                            static_cast<int64_t>(random() % 1000)) +
                             "@3");
            break;
        default:
            sample.push_back(
                "integer:" + std::to_string(day + static_cast<int64_t>(random() % 7200)) + "@0");
            break;
        }
        // Only the date case takes a slot. Rewinding used after each draw keeps the sixty draws
        // within the eight slots.
        used = 0;
    }
    std::vector<Value> values(sample.size());
    for (size_t i = 0; i < sample.size(); ++i)
        make(values[i], sample[i]);
    // The sign of every ordered pair is stored, then checked for antisymmetry and for transitivity
    // of "not greater".
    std::vector<std::vector<int>> order(sample.size(), std::vector<int>(sample.size()));
    for (size_t i = 0; i < sample.size(); ++i)
        for (size_t j = 0; j < sample.size(); ++j) {
            int c = values[i].compare(values[j], &newYork);
            order[i][j] = (c > 0) - (c < 0);
        }
    for (size_t i = 0; i < sample.size(); ++i)
        for (size_t j = 0; j < sample.size(); ++j) {
            ASSERT_EQ(order[i][j], -order[j][i]) << sample[i] << " vs " << sample[j];
            for (size_t k = 0; k < sample.size(); ++k) {
                if (order[i][j] <= 0 && order[j][k] <= 0) {
                    ASSERT_LE(order[i][k], 0) << sample[i] << " " << sample[j] << " " << sample[k];
                }
            }
        }
}

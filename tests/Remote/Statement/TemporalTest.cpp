// Dates, times and timestamps of result rows in a session zone with daylight
// saving: the instants are those of Python's zoneinfo, e.g.
//   datetime(2024, 3, 10, 3, 30, tzinfo=ZoneInfo("America/New_York")).timestamp()
#include <gtest/gtest.h>

#include "Foundation/SQLError.h"
#include "Kelvo/ResultSet.h"
#include "Kelvo/Statement.h"
#include "Kelvo/Temporal.h"
#include "Remote/TemporalImpl.h"
#include "Support/SqlErrorExpect.h"
#include "Support/StatementPeer.h"

namespace {

// Three rows go in: two on the spring-forward day, one on either side of the skipped hour, and one
// of all NULLs; each temporal getter is checked against zoneinfo's instants.
TEST(Temporal, RowsAroundTheSpringForwardInNewYork) {
    PeerProcess peer;
    // Unlike login, the connection names a session time zone, and every reading below is made in
    // New York.
    auto* connection = static_cast<RemConnection*>(
        Kelvo::Connection::create(peer.connectString().c_str(), "scott", "tiger", 2, "schema",
                                  "APP", "TimeZone", "America/New_York"));
    Kelvo::Statement* statement = connection->createStatement();
    statement->executeUpdate("create table w (d date, t time, s timestamp, v varchar(5))");
    statement->executeUpdate(
        "insert into w values ('2024-03-10', '03:30:00', '2024-03-10 01:30:00.250', 'x'), "
        "('2024-03-10', '03:30:00', '2024-03-10 03:30:00', 'y'), (null, null, null, null)");
    Kelvo::ResultSet* rows = statement->executeQuery("select d, t, s, v from w");
    ASSERT_NE(nullptr, rows);

    struct Expected {
        int64_t timestampMilliseconds;  // zoneinfo
        int32_t nanos;
    };
    // The two stamps are 3600 seconds apart although their clocks differ by two hours, because
    // 02:00 to 03:00 does not exist that day; the .250 shows up both in the milliseconds and as
    // 250000000 nanos.
    for (Expected e : {Expected{1710052200250, 250000000}, Expected{1710055800000, 0}}) {
        ASSERT_TRUE(rows->next());
        Kelvo::Date* date = rows->getDate(1);
        EXPECT_EQ(1710046800, date->getSeconds());  // midnight EST
        EXPECT_EQ(0, date->release());
        Kelvo::Time* time = rows->getTime("T");
        // 30600 is 8.5 hours: 03:30 plus the five-hour EST offset on the epoch day.
        EXPECT_EQ(30600, time->getSeconds());  // 03:30 on 1970-01-01, EST
        EXPECT_EQ(0, time->release());
        Kelvo::Timestamp* stamp = rows->getTimestamp(3);
        EXPECT_EQ(e.timestampMilliseconds, stamp->getMilliseconds());
        EXPECT_EQ(e.timestampMilliseconds / 1000, stamp->getSeconds());
        EXPECT_EQ(e.nanos, stamp->getNanos());
        // An extra reference needs its own release; only the second one reaches 0.
        stamp->addRef();
        EXPECT_EQ(1, stamp->release());
        EXPECT_EQ(0, stamp->release());
        // Column 4 holds 'x' or 'y', which no timestamp parse accepts.
        EXPECT_THROW(rows->getTimestamp(4), SQLEngine::SQLError);  // text is no instant here
    }
    // NULL columns give an object the caller releases, of the value model's
    // reading of a NULL (1970-01-01 00:00:00 UTC for all three, whatever the
    // session's zone); wasNull tells them from real values.
    ASSERT_TRUE(rows->next());
    Kelvo::Date* date = rows->getDate(1);
    EXPECT_TRUE(rows->wasNull());
    Kelvo::Time* time = rows->getTime("T");
    Kelvo::Timestamp* stamp = rows->getTimestamp(3);
    // wasNull describes the last getter only, so it is asked again after getTimestamp.
    EXPECT_TRUE(rows->wasNull());
    for (Kelvo::Date* object :
         {date, static_cast<Kelvo::Date*>(time), static_cast<Kelvo::Date*>(stamp)}) {
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(0, object->getMilliseconds());
    }
    EXPECT_EQ(0, stamp->getNanos());
    EXPECT_EQ(0, date->release());
    EXPECT_EQ(0, time->release());
    EXPECT_EQ(0, stamp->release());
    rows->close();
    statement->close();
    connection->close();
}

// Text and number columns read as dates, times and timestamps through the
// session: texts are parsed in New York, numbers count seconds at their scale.
TEST(Temporal, TextAndNumberColumnsThroughTheSession) {
    PeerProcess peer;
    auto* connection = static_cast<RemConnection*>(
        Kelvo::Connection::create(peer.connectString().c_str(), "scott", "tiger", 2, "schema",
                                  "APP", "TimeZone", "America/New_York"));
    Kelvo::Statement* statement = connection->createStatement();
    statement->executeUpdate(
        "create table c (k integer, v varchar(30), i integer, n decimal(13,3), f double)");
    statement->executeUpdate(
        "insert into c values (1, '2024-03-10 03:30:00.5', 1710055800, 1710055800.250, 1.5), "
        "(2, '2024-11-03 01:30:00', null, null, null), (3, '12:30:00', null, null, null), "
        "(4, 'not a date', null, null, null)");
    Kelvo::ResultSet* rows = statement->executeQuery("select v, i, n, f from c order by k");
    ASSERT_NE(nullptr, rows);
    // Each getter hands out a new object; these helpers read one value and release it, and being
    // generic they take dates, times and timestamps alike.
    auto seconds = [](auto* object) {
        int64_t s = object->getSeconds();
        object->release();
        return s;
    };
    auto milliseconds = [](auto* object) {
        int64_t ms = object->getMilliseconds();
        object->release();
        return ms;
    };

    ASSERT_TRUE(rows->next());
    EXPECT_EQ(1710055800500, milliseconds(rows->getTimestamp(1)));  // 03:30:00.5 EDT
    EXPECT_EQ(1710046800, seconds(rows->getDate(1)));               // midnight EST of that day
    // 30600500 is 30600 seconds times 1000 plus the 500 ms fraction: the time keeps the epoch day
    // and drops the calendar date.
    EXPECT_EQ(30600500, milliseconds(rows->getTime(1)));            // 03:30:00.5 on 1970-01-01, EST
    EXPECT_EQ(1710055800, seconds(rows->getTimestamp(2)));
    // An integer read as a date counts seconds as they are; it is not cut back to midnight.
    EXPECT_EQ(1710055800, seconds(rows->getDate(2)));
    // A decimal keeps its fraction: 1710055800.250 seconds, not 1710055800250.
    EXPECT_EQ(1710055800250, milliseconds(rows->getDate(3)));
    EXPECT_EQ(1710055800250, milliseconds(rows->getTimestamp("N")));
    // Unlike the integer and decimal columns, a double column is refused with -8.
    if (auto caught = catchSqlError([&] { rows->getTimestamp(4); })) {
        EXPECT_EQ(-8, caught->code);
        EXPECT_STREQ("conversion from type \"double\" to \"timestamp\" is not implemented",
                     caught->text());
    } else {
        ADD_FAILURE() << "a double read as a timestamp";
    }

    // 01:30 on the fall-back day occurs twice: the later one (EST) is read.
    ASSERT_TRUE(rows->next());
    // 1730615400 is 9000 seconds, or 2.5 hours, after that day's midnight at 1730606400, because
    // the 01:00 hour is repeated and the EST reading is taken.
    EXPECT_EQ(1730615400, seconds(rows->getTimestamp(1)));
    EXPECT_EQ(1730606400, seconds(rows->getDate(1)));
    // A NULL integer gives the epoch, 0 ms, and only wasNull tells it apart from a real zero.
    EXPECT_EQ(0, milliseconds(rows->getDate(2)));
    EXPECT_TRUE(rows->wasNull());

    ASSERT_TRUE(rows->next());
    // 63000 is 17.5 hours: 12:30 plus five hours.
    EXPECT_EQ(63000, seconds(rows->getTime(1)));  // 12:30 EST on 1970-01-01
    // A text with a time alone has no date to give.
    EXPECT_THROW(rows->getDate(1), SQLEngine::SQLError);

    ASSERT_TRUE(rows->next());
    if (auto caught = catchSqlError([&] { rows->getDate(1); })) {
        EXPECT_EQ(-8, caught->code);
    } else {
        ADD_FAILURE() << "a date read from 'not a date'";
    }
    rows->close();
    statement->close();
    connection->close();
}

TEST(Temporal, ScalesOfTheHandedOutObjects) {
    // setNanos(123) leaves the milliseconds at 5000, since 123 ns is under one millisecond.
    auto* stamp = new TimestampImpl(TimeValue{5, 0});
    stamp->setNanos(123);
    EXPECT_EQ(123, stamp->getNanos());
    EXPECT_EQ(5000, stamp->getMilliseconds());
    stamp->setMilliseconds(-1500);
    EXPECT_EQ(-1, stamp->getSeconds());
    EXPECT_EQ(500000000, stamp->getNanos());
    EXPECT_EQ(0, stamp->release());
}

}  // namespace

#include <ctime>

#include "Kelvo/SqlTemporal.h"

namespace {

// struct tm counts years from 1900 and months from 0; the braces zero every other field, tm_isdst
// included.
tm fieldsOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(SqlTemporal, ValuesAndZones) {
    tm leap = fieldsOf(2020, 2, 29, 10, 30);
    Kelvo::SqlDate date(&leap);
    // The date keeps 2020-02-29 at midnight UTC and drops the 10:30 in the fields.
    EXPECT_EQ(1582934400000, date.getMilliseconds());
    Kelvo::SqlDate named;
    named.setDate("UTC", &leap);
    EXPECT_EQ(1582934400000, named.getMilliseconds());
    named.setDate("Asia/Tokyo", &leap);
    // Tokyo is nine hours ahead of UTC, so its midnight comes 9 * 3600000 ms earlier.
    EXPECT_EQ(1582934400000 - 9 * 3600000, named.getMilliseconds());

    // 03:30 New York on 2024-03-10 is daylight time (zoneinfo: 1710055800).
    tm spring = fieldsOf(2024, 3, 10, 3, 30);
    Kelvo::SqlTimestamp stamp;
    stamp.setTimestamp("America/New_York", &spring);
    EXPECT_EQ(1710055800, stamp.getSeconds());
    tm back{};
    // Reading the instant back in the same zone gives hour 3 with daylight saving on.
    stamp.getTimestamp("America/New_York", &back);
    EXPECT_EQ(3, back.tm_hour);
    EXPECT_EQ(1, back.tm_isdst);

    // 90000000 ms is 25 hours; the constructor keeps one hour of it, while setMilliseconds below
    // keeps -1000 unchanged.
    Kelvo::SqlTime time(90000000);
    EXPECT_EQ(3600000, time.getMilliseconds());
    time.setMilliseconds(-1000);
    EXPECT_EQ(-1000, time.getMilliseconds());
    Kelvo::SqlTimestamp split(1500);
    EXPECT_EQ(500000000, split.getNanos());
    EXPECT_EQ(1500, split.getMilliseconds());
    EXPECT_EQ(1, split.getSeconds());

    // A zone nothing answers to, and fields out of range, are errors.
    if (auto caught = catchSqlError([&] { stamp.setTimestamp("Nowhere/Atlantis", &spring); })) {
        EXPECT_EQ(-10, caught->code);
        EXPECT_STREQ("Timezone Nowhere/Atlantis is not recognized", caught->text());
    } else {
        ADD_FAILURE() << "no error";
    }
    // The refused zone leaves the earlier value in place.
    EXPECT_EQ(1710055800, stamp.getSeconds());
    tm bad = fieldsOf(2024, 13, 1);
    // Month 13 is refused instead of rolling over into the next year.
    EXPECT_THROW(date.setDate(&bad), SQLEngine::SQLError);
}

}  // namespace

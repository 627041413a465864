// ICU date patterns: formatting and parsing through the session context
// agree with a plain ICU SimpleDateFormat on the same pattern and zone; more
// fraction digits than ICU keeps come from the value itself.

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
#include "Types/ScaledTime.h"
#include "Types/ScaledTimeStamp.h"

namespace {

// A zone with daylight changes, used both for the context and for the plain ICU reference.
const char* const Zone = "Europe/London";

// Formats epoch milliseconds with a plain ICU SimpleDateFormat in the named zone. adoptTimeZone
// takes ownership of the created zone.
std::string icuFormat(const char* pattern, const char* zoneName, double milliseconds) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(pattern), status);
    // A bad pattern is only reported through EXPECT, and formatting still goes ahead.
    EXPECT_TRUE(U_SUCCESS(status)) << pattern;
    format.adoptTimeZone(icu::TimeZone::createTimeZone(zoneName));
    icu::UnicodeString text;
    format.format(milliseconds, text);
    std::string out;
    return text.toUTF8String(out);
}

// Reference parse, always in Zone and non-lenient, so out-of-range fields set a failing status. It
// returns epoch milliseconds.
double icuParse(const char* pattern, const char* text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(pattern), status);
    format.adoptTimeZone(icu::TimeZone::createTimeZone(Zone));
    format.setLenient(false);
    UDate value = format.parse(icu::UnicodeString::fromUTF8(text), status);
    EXPECT_TRUE(U_SUCCESS(status)) << pattern << " " << text;
    return value;
}

// The patterns cover era, quarter, weekday, day/week numbers, 12- and 24-hour fields, zone names
// and a quoted literal.
const char* const Patterns[] = {"yyyy-MM-dd",
                                "yyyy-MM-dd HH:mm:ss.SSS",
                                "EEE, d MMM yyyy HH:mm:ss Z",
                                "h:mm a",
                                "D w W",
                                "G yyyy QQQ",
                                "yyyyMMdd'T'HHmmss",
                                "MMMM d, y zzzz",
                                "K k H"};

TEST(DatePatternTest, FormatAgreesWithIcu) {
    SQLContext context;
    ASSERT_TRUE(context.setTimeZone(Zone));
    // Winter, summer, the changes of 2021, before 1970.
    const int64_t instants[] = {1614855045, 1625000000, 1616893200, 1635643800, -86400 * 400 - 1};
    for (int64_t seconds : instants) {
        // Scale 3 with 250 added, so the SSS fields show 250 milliseconds.
        ScaledTimeStamp stamp(seconds * 1000 + 250, 3);
        for (const char* pattern : Patterns) {
            String out;
            // With false the context's zone is used; with true, UTC, judging by the reference each
            // call is compared with.
            stamp.format(out, &context, pattern, false);
            EXPECT_EQ(std::string(out.getString()),
                      icuFormat(pattern, Zone, static_cast<double>(seconds) * 1000 + 250))
                << pattern << " at " << seconds;
            stamp.format(out, &context, pattern, true);
            EXPECT_EQ(std::string(out.getString()),
                      icuFormat(pattern, "UTC", static_cast<double>(seconds) * 1000 + 250))
                << pattern << " in UTC at " << seconds;
        }
    }
}

TEST(DatePatternTest, FractionDigitsBeyondMilliseconds) {
    SQLContext context;
    ASSERT_TRUE(context.setTimeZone("UTC"));
    // 37800 s is 10:30:00, plus 123456 µs at scale 6.
    ScaledTime time(int64_t{37800} * 1000000 + 123456, 6);
    String out;
    time.format(out, &context, "HH:mm:ss.SSSSSS", false);
    // Six S letters print all six digits, beyond ICU's milliseconds. Three S letters print 123.
    EXPECT_STREQ(out.getString(), "10:30:00.123456");
    time.format(out, &context, "HH:mm:ss.SSS", false);
    EXPECT_STREQ(out.getString(), "10:30:00.123");
    ScaledTime nanos(int64_t{37800} * 1000000000 + 1, 9);
    // One nanosecond at scale 9 prints with eight leading zeros.
    nanos.format(out, &context, "ss.SSSSSSSSS", false);
    EXPECT_STREQ(out.getString(), "00.000000001");
}

TEST(DatePatternTest, FormattingBeforeYearOneFails) {
    SQLContext context;
    ASSERT_TRUE(context.setTimeZone("UTC"));
    tm firstDay{};
    firstDay.tm_year = 1 - 1900;
    firstDay.tm_mday = 1;
    // The fields are 1 January of year 1 at midnight, turned into seconds by the calendar.
    int64_t seconds = DateUtils::mktime(SQLContext::Use(&context).getCalendar(), firstDay);
    String out;
    // The first day of year 1 still formats, with era AD.
    ScaledTimeStamp(seconds, 0).format(out, &context, "yyyy-MM-dd G", false);
    EXPECT_STREQ(out.getString(), "0001-01-01 AD");
    // catchSqlError yields the caught error, or nothing when no error was raised, in which case
    // FAIL marks the test.
    if (auto caught = catchSqlError([&] {
            // One day earlier falls before year 1 and must raise "Year out of bounds".
            ScaledTimeStamp(seconds - 86400, 0).format(out, &context, "yyyy-MM-dd", false);
        })) {
        EXPECT_STREQ(caught->text(), "Year out of bounds");
    } else {
        FAIL();
    }
}

TEST(DatePatternTest, ParseAgreesWithIcu) {
    SQLContext context;
    ASSERT_TRUE(context.setTimeZone(Zone));
    struct Case {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2021-03-28 03:30:00"},
        {"yyyy-MM-dd HH:mm:ss.SSS", "2021-10-31 12:00:00.250"},
        {"d MMM yyyy h:mm a", "4 Mar 2021 10:30 PM"},
        {"yyyyMMdd", "19650704"},
    };
    for (const auto& c : cases) {
        ScaledTimeStamp stamp = ScaledTimeStamp::parseWithPattern(&context, c.text, c.pattern);
        // Patterns with at most three S letters parse to scale 3, matching ICU's milliseconds
        // value.
        EXPECT_EQ(stamp.getScale(), 3) << c.pattern;
        EXPECT_EQ(stamp.getValue(), static_cast<int64_t>(icuParse(c.pattern, c.text))) << c.pattern;
    }
}

TEST(DatePatternTest, ParseScalesFollowTheFractionLetters) {
    SQLContext context;
    ASSERT_TRUE(context.setTimeZone("UTC"));
    struct Case {
        const char* pattern;
        const char* text;
        int64_t value;
        int32_t scale;
    } cases[] = {
        {"HH:mm", "10:30", 37800000, 3},
        {"HH:mm:ss.SSSSSS", "10:11:12.345678", 36672345678, 6},
        {"HH:mm:ss.SSS", "10:11:12.345", 36672345, 3},
        {"HH:mm:ss.S", "10:11:12.3", 36672300, 3},
    };
    for (const auto& c : cases) {
        ScaledTime time = ScaledTime::parseWithPattern(&context, c.text, c.pattern);
        EXPECT_EQ(time.getValue(), c.value) << c.pattern;
        EXPECT_EQ(time.getScale(), c.scale) << c.pattern;
    }
    // The text lacks the seconds the pattern asks for, giving code -5 and a message with a
    // trailing space.
    if (auto caught =
            catchSqlError([&] { ScaledTime::parseWithPattern(&context, "10:30", "HH:mm:ss"); })) {
        EXPECT_EQ(caught->code, -5);
        EXPECT_STREQ(caught->text(), "Could not parse 10:30 with pattern HH:mm:ss ");
    } else {
        FAIL();
    }
    // Ten S letters ask for more fraction digits than scale 9 holds, so the parse is refused.
    if (auto caught = catchSqlError([&] {
            ScaledTime::parseWithPattern(&context, "10:11:12.1234567891", "HH:mm:ss.SSSSSSSSSS");
        })) {
        EXPECT_STREQ(caught->text(),
                     "error converting to timestamp from 10:11:12.1234567891 with scale > 9");
    } else {
        FAIL();
    }
}

}  // namespace

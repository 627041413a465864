// The free-form date text scanner: a table of accepted and rejected forms
// whose values Python computed, and the word tables.

#include <string>

#include <gtest/gtest.h>

#include "DateTables.h"
#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"
#include "Types/DateUtils.h"
#include "Types/KelCalendar.h"
#include "Types/SQLContext.h"
#include "Types/ScaledDate.h"
#include "Types/ScaledTime.h"
#include "Types/ScaledTimeStamp.h"

namespace {

// Every test parses in America/New_York. ASSERT in SetUp stops the test if that zone cannot be
// set.
class DateTextTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(context.setTimeZone("America/New_York")); }

    // Dispatches on the table's kind column. "date" and "time" pick those parsers, and any other
    // kind is parsed as a timestamp; all three reduce to a TimeValue of value and scale.
    TimeValue parse(const std::string& kind, const std::string& text) {
        if (kind == "date")
            return ScaledDate::parse(&context, text.data(), text.size()).getTimeValue();
        if (kind == "time")
            return ScaledTime::parse(&context, text.data(), text.size()).getTimeValue();
        return ScaledTimeStamp::parse(&context, text.data(), text.size()).getTimeValue();
    }

    SQLContext context;
};

TEST_F(DateTextTest, AcceptedAndRejectedForms) {
    auto lines = readDateTable("parse.txt");
    ASSERT_GT(lines.size(), 50u);
    for (const auto& line : lines) {
        // Columns are kind and text, then either "ok" followed by the expected value and scale, or
        // another word followed by the expected error text.
        auto fields = splitTabs(line);
        ASSERT_GE(fields.size(), 4u) << line;
        const std::string& kind = fields[0];
        const std::string& text = fields[1];
        if (fields[2] == "ok") {
            TimeValue value{};
            if (auto caught = catchSqlError([&] { value = parse(kind, text); })) {
                ADD_FAILURE() << kind << " '" << text << "': " << caught->text();
                // continue skips the comparisons, since value was never set.
                continue;
            }
            EXPECT_EQ(value.value, std::stoll(fields[3])) << kind << " '" << text << "'";
            EXPECT_EQ(value.scale, std::stoi(fields[4])) << kind << " '" << text << "'";
        } else {
            if (auto caught = catchSqlError([&] { parse(kind, text); })) {
                // Every rejected form must raise code -8 with the table's exact message.
                EXPECT_EQ(caught->code, -8) << text;
                EXPECT_EQ(std::string(caught->text()), fields[3]) << kind << " '" << text << "'";
            } else {
                ADD_FAILURE() << kind << " '" << text << "' was accepted";
            }
        }
    }
}

TEST_F(DateTextTest, MonthAndDayAloneTakeTheCurrentYear) {
    tm now{};
    DateUtils::now(SQLContext::Use(&context).getCalendar(), now);
    tm parsed{};
    // "3/4" is read as month 3, day 4, and tm_mon counts from 0, so March is 2. The year must
    // equal the current one from DateUtils::now on the context's calendar.
    ScaledTimeStamp::parse(&context, "3/4").toTm(&context, parsed);
    EXPECT_EQ(parsed.tm_year, now.tm_year);
    EXPECT_EQ(parsed.tm_mon, 2);
    EXPECT_EQ(parsed.tm_mday, 4);
    // A date needs all three fields in the text.
    EXPECT_THROW(ScaledDate::parse(&context, "3/4"), SQLEngine::SQLError);
}

TEST_F(DateTextTest, FourDigitYearsKeepTheYearAsWritten) {
    // Year 21 written as 0021 stays year 21, and printing pads it back to four digits.
    EXPECT_STREQ(ScaledDate::parse(&context, "3/4/0021").toString(&context).getString(),
                 "0021-03-04");
}

TEST_F(DateTextTest, FiveDigitYearsPrintWhole) {
    // 20924 is divisible by 4 and not by 100, so 29 February exists. The month-name form and the
    // numeric form must give the same value.
    const ScaledDate date = ScaledDate::parse(&context, "Feb 29, 20924");
    EXPECT_STREQ(date.toString(&context).getString(), "20924-02-29");
    EXPECT_EQ(ScaledDate::parse(&context, "20924-02-29").getValue(), date.getValue());
}

TEST_F(DateTextTest, TextNeedNotBeTerminated) {
    const char text[] = "2021-03-04 10:30:45.25 garbage";
    // 22 is the length of "2021-03-04 10:30:45.25", so the parser is handed only that prefix and
    // must not read on into " garbage".
    ScaledTimeStamp stamp = ScaledTimeStamp::parse(&context, text, 22);
    EXPECT_STREQ(stamp.toString(&context).getString(), "2021-03-04 10:30:45.25");
}

TEST(DateWordsTest, PrefixesPickTheFirstEntryInTableOrder) {
    struct Case {
        const char* word;
        const char* const* table;
        int32_t index;
    } cases[] = {
        {"a.m.", DateUtils::halfDays, 0},  {"p.m.", DateUtils::halfDays, 1},
        {"P", DateUtils::halfDays, 1},     {"Ju", DateUtils::months, 5},
        {"J", DateUtils::months, 0},       {"M", DateUtils::months, 2},
        {"A", DateUtils::months, 3},       {"Au", DateUtils::months, 7},
        {"sept", DateUtils::months, 8},    {"Sa", DateUtils::months, -1},
        {"Sa", DateUtils::weekdays, 6},    {"x", DateUtils::months, -1},
        {"Marchy", DateUtils::months, -1}, {"DECEMBER", DateUtils::months, 11},
    };
    // lookupWord returns the index of the first table entry the word is a prefix of, or -1. "J"
    // gives 0 while "Ju" reaches 5, and "A" gives 3 while "Au" reaches 7. Letter case does not
    // matter, as DECEMBER and sept show. "Sa" starts no month but gives 6 among weekdays.
    for (const auto& c : cases)
        EXPECT_EQ(DateUtils::lookupWord(c.word, c.table), c.index) << c.word;
    // With n of 3, the three-letter "Sep" is accepted but "Sept" is not, though both start
    // September.
    EXPECT_TRUE(DateUtils::matchesPrefixN("Sep", "September", 3));
    EXPECT_FALSE(DateUtils::matchesPrefixN("Sept", "September", 3));
}

TEST(DateWordsTest, NullCalendarIsAnInternalError) {
    int32_t scale = 0;
    // A null calendar raises code -17, not the -8 that rejected text gets.
    if (auto caught = catchSqlError([&] { DateUtils::parseTime(nullptr, "10:30", 5, scale); })) {
        EXPECT_EQ(caught->code, -17);
    } else {
        FAIL();
    }
}

}  // namespace

// The free-form date and time scanner: cuts the text into number and word
// tokens at a fixed set of separators and gives each number a field by the
// separators around it and the fields already filled, each word a meaning
// through the month, weekday and half-day tables or the zone lookup.

#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <unicode/timezone.h>

#include "Foundation/Error.h"
#include "Foundation/SQLError.h"
#include "Types/DateUtils.h"
#include "Types/MathException.h"
#include "Types/ScaledNumber.h"

// Null-terminated tables searched by lookupWord. A month's index plus 1 is its number, and in
// halfDays index 0 is am and index 1 is pm, as takeWord reads them.
const char* const DateUtils::months[] = {"January",  "February", "March",  "April",     "May",
                                         "June",     "July",     "August", "September", "October",
                                         "November", "December", nullptr};
const char* const DateUtils::weekdays[] = {"Sunday",   "Monday", "Tuesday",  "Wednesday",
                                           "Thursday", "Friday", "Saturday", nullptr};
const char* const DateUtils::halfDays[] = {"am", "pm", nullptr};

namespace {

// Bytes a token may hold before the scan fails; lookupWord's copy has the same room.
constexpr size_t TokenCapacity = 126;
// Longest digit run read as a number: every 18-digit run fits 64 bits.
constexpr size_t MaxDigits = 18;
// The value of mPrevious before any separator, so the first number is never taken as coming after
// a ':' or '.'.
constexpr int NoSeparator = -1;

// SqlCode::ConversionError quoting the whole input text.
[[noreturn]] void textError(const char* format, const char* text, size_t length) {
    std::string copy(text, length);
    throw SQLEngine::SQLError(SqlCode::ConversionError, format, copy.c_str());
}

[[noreturn]] void textErrorArg(const char* format, const char* text, size_t length,
                               int32_t argument) {
    std::string copy(text, length);
    throw SQLEngine::SQLError(SqlCode::ConversionError, format, copy.c_str(), argument);
}

// The NUL counts as a separator because scan reads one past the end to close the last token. '('
// is not a separator, as scan drops it, and any other non-digit joins a word.
bool isSeparator(unsigned char c) {
    return c == 0 || c == ' ' || c == ')' || c == ',' || c == '-' || c == '.' || c == '/' ||
           c == ':';
}

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// One scan of one text; the fields as the scanner has them so far.
class DateTextScanner {
public:
    DateTextScanner(icu::Calendar* calendar, const char* text, size_t length)
        : mCalendar(calendar), mText(text), mLength(length) {}

    void scan(DateTimeFields& out);

private:
    void appendLetter(unsigned char c);
    void endToken(int separator);
    void takeNumber(int separator);
    void takeTimeField(int64_t n, size_t digits);
    void takeDateNumber(int64_t n, size_t digits);
    void takeWord();
    int32_t narrow(int64_t n) const;
    void finish(DateTimeFields& out);
    [[noreturn]] void fail(const char* format) const { textError(format, mText, mLength); }

    icu::Calendar* mCalendar;                     // session calendar: current year, zone words
    const char* mText;                            // the text, not terminated
    size_t mLength;                               // its length in bytes
    char mToken[TokenCapacity + 1] = {};          // current token, terminated
    size_t mTokenLength = 0;                      // bytes in mToken
    bool mNumeric = true;                         // the token holds only digits
    int mPrevious = NoSeparator;                  // separator that ended the previous token
    int32_t mTimeFields = 0;                      // time fields taken, 0-5
    int32_t mHour = 0, mMinute = 0, mSecond = 0;  // time of day as written
    int32_t mMonth = 0, mDay = 0, mYear = 0;      // date numbers (1-based month)
    bool mMonthGiven = false, mDayGiven = false, mYearGiven = false;
    bool mDateDot = false;        // a '.' came before any time field
    bool mFractionDot = false;    // a '.' came after a time field
    bool mMonthByName = false;    // the month came from the months table
    bool mFourDigitYear = false;  // the year came from a token of more than two digits
    bool mYearFirst = false;      // that year was the first date number (y.m.d)
    int64_t mFraction = 0;        // digits after the seconds' dot
    int32_t mFractionDigits = 0;
    bool mHasTime = false;
};

void DateTextScanner::scan(DateTimeFields& out) {
    // The loop runs one step past the end, where it reads a 0, so the last token is always ended.
    for (size_t i = 0; i <= mLength; ++i) {
        unsigned char c = i < mLength ? static_cast<unsigned char>(mText[i]) : 0;
        // Dropping '(' lets a zone in parentheses such as (UTC) become the word UTC, closed by
        // ')'.
        if (c == '(')
            continue;
        if (isDigit(c)) {
            if (mTokenLength == TokenCapacity)
                fail("error converting %s to Date/Time");
            mToken[mTokenLength++] = static_cast<char>(c);
        } else if (!isSeparator(c)) {
            appendLetter(c);
            // A dot right after a letter stays in the word instead of acting as a separator, so
            // a.m. and Jan. are single words; lookupWord drops the dots later. Such a dot sets
            // neither dot flag.
            if (i + 1 < mLength && mText[i + 1] == '.') {
                appendLetter('.');
                ++i;
            }
        } else {
            // A '.' before any time field marks a dotted date (day first, see finish); after one
            // it marks a fraction of seconds. A run of separators only updates mPrevious.
            if (c == '.')
                (mTimeFields == 0 ? mDateDot : mFractionDot) = true;
            // endToken gets the separator that ends this token while mPrevious still holds the one
            // before it; takeNumber needs both.
            if (mTokenLength != 0)
                endToken(c);
            mPrevious = c;
        }
    }
    finish(out);
}

void DateTextScanner::appendLetter(unsigned char c) {
    if (mTokenLength == TokenCapacity)
        fail("error converting %s to Date/Time");
    mToken[mTokenLength++] = static_cast<char>(c);
    mNumeric = false;
}

void DateTextScanner::endToken(int separator) {
    mToken[mTokenLength] = 0;
    if (mNumeric)
        takeNumber(separator);
    else
        takeWord();
    mTokenLength = 0;
    mNumeric = true;
}

int32_t DateTextScanner::narrow(int64_t n) const {
    // Tokens hold only digits, so only the upper bound can be exceeded.
    if (n > std::numeric_limits<int32_t>::max())
        fail("error converting %s to Date/Time");
    return static_cast<int32_t>(n);
}

void DateTextScanner::takeNumber(int separator) {
    // Longer runs could overflow n; 18 digits always fit.
    if (mTokenLength > MaxDigits)
        fail("error converting %s to Date/Time");
    int64_t n = 0;
    for (size_t i = 0; i < mTokenLength; ++i)
        n = n * 10 + (mToken[i] - '0');
    // The first time field is a number followed by ':'; after that, any number after ':' or '.' is
    // a time field. In 2020-01-02 10:30:15.25, the numbers 2020, 01 and 02 are date numbers, 10 is
    // the hour, 30 and 15 are the minute and second, and 25 is the fraction. A number after a
    // blank is a date number, even once the time has started.
    bool timeField = mTimeFields == 0 ? separator == ':' : mPrevious == ':' || mPrevious == '.';
    if (timeField)
        takeTimeField(n, mTokenLength);
    else
        takeDateNumber(n, mTokenLength);
}

void DateTextScanner::takeTimeField(int64_t n, size_t digits) {
    mHasTime = true;
    // Fields fill in the order hour, minute, second, fraction. A fraction counts only after a '.'
    // that followed a time field; a fifth number is allowed only in that case and is ignored, and
    // a sixth always fails.
    switch (mTimeFields) {
    case 0:
        mHour = narrow(n);
        break;
    case 1:
        mMinute = narrow(n);
        break;
    case 2:
        mSecond = narrow(n);
        break;
    case 3:
        if (mFractionDot) {
            mFraction = n;
            mFractionDigits = static_cast<int32_t>(digits);
        }
        break;
    case 4:
        if (!mFractionDot)
            fail("error converting time from %s");
        break;
    default:
        fail("error converting time from %s");
    }
    ++mTimeFields;
}

void DateTextScanner::takeDateNumber(int64_t n, size_t digits) {
    int32_t value = narrow(n);
    // A number of more than two digits becomes the year if none is set yet, so 2020-01-02 reads as
    // year, month, day and 01/02/2020 as month, day, year; other numbers fill month, day and year
    // in that order. Leading zeros count as digits, so 001 is year 1 marked as four-digit.
    if (digits > 2 && !mYearGiven) {
        mYear = value;
        mYearGiven = mFourDigitYear = true;
        mYearFirst = !mMonthGiven && !mDayGiven;
    } else if (!mMonthGiven) {
        mMonth = value;
        mMonthGiven = true;
    } else if (!mDayGiven) {
        mDay = value;
        mDayGiven = true;
    } else if (!mYearGiven) {
        mYear = value;
        mYearGiven = true;
    } else {
        fail("error converting time from %s");
    }
}

void DateTextScanner::takeWord() {
    // Words match as case-insensitive prefixes of table entries, months first, so Ma is March and
    // a is April rather than am.
    int32_t index = DateUtils::lookupWord(mToken, DateUtils::months);
    if (index >= 0) {
        // A month name after one number makes that number the day: in 5 March, the 5 was taken as
        // the month and moves to the day.
        if (mMonthGiven && !mDayGiven) {
            mDay = mMonth;
            mDayGiven = true;
        }
        mMonth = index + 1;
        mMonthGiven = mMonthByName = true;
        return;
    }
    // Weekday names are accepted and otherwise ignored.
    if (DateUtils::lookupWord(mToken, DateUtils::weekdays) >= 0)
        return;
    index = DateUtils::lookupWord(mToken, DateUtils::halfDays);
    if (index >= 0) {
        // An hour already past 23 cannot take am or pm. pm adds 12 to hours below 12, so 12 pm
        // stays 12.
        if (mHour > 23)
            fail("error converting time from %s");
        if (index == 1 && mHour < 12)
            mHour += 12;
        if (index == 0 && mHour == 12)
            mHour = 0;  // 12 am is midnight
        return;
    }
    // Any other word must name a time zone, or the text fails; the zone is only checked and is not
    // applied to the fields.
    std::unique_ptr<icu::TimeZone> zone(DateUtils::getTimeZone(mToken));
    if (!zone)
        fail("error converting %s to Date/Time");
}

void DateTextScanner::finish(DateTimeFields& out) {
    // A date needs all three numbers as scanned; a year filled in below does not count.
    out.hasDate = mYearGiven && mMonthGiven && mDayGiven;
    // Dotted dates are day first: 02.01.2020 is scanned as month 2, day 1 and swapped to 2
    // January. A year-first dotted date (2020.01.02) or a month given by name keeps its order.
    if (!mMonthByName && mDateDot && !mYearFirst)
        std::swap(mDay, mMonth);
    // An hour written together with its minutes, such as 1030, splits into 10 and 30 and replaces
    // any minute already taken.
    if (mHour > 100) {
        mMinute = mHour % 100;
        mHour /= 100;
    }
    // Month and day without a year take the calendar's current year; otherwise a missing year is
    // 0.
    if (!mYearGiven) {
        if (mMonthGiven && mDayGiven) {
            tm now{};
            DateUtils::now(mCalendar, now);
            mYear = now.tm_year + 1900;
        } else {
            mYear = 0;
        }
    } else if (!mFourDigitYear && mYear < 100) {
        // Two-digit years pivot at 70: 70 becomes 2070 and 71 becomes 1971.
        mYear += mYear <= 70 ? 2000 : 1900;
    }
    out.time.tm_sec = mSecond;
    out.time.tm_min = mMinute;
    out.time.tm_hour = mHour;
    out.time.tm_mday = mDay;
    out.time.tm_mon = mMonth - 1;
    out.time.tm_year = mYear - 1900;
    out.time.tm_isdst = -1;
    out.fraction = mFraction;
    out.fractionDigits = mFractionDigits;
    out.hasTime = mHasTime;
}

// Callers in this file check that n is at most 9 first, so the product fits; an n of 0 or less
// gives 1.
int64_t powerOfTen(int32_t n) {
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

}  // namespace

bool DateUtils::parseCompactDate(const char* text, size_t length, DateTimeFields& out) {
    // Exactly eight digits read as yyyymmdd with no range checks: 20200102 gives 2 January 2020 at
    // midnight, marked as having both a date and a time. The fraction fields are left unchanged.
    if (length != 8)
        return false;
    for (size_t i = 0; i < 8; ++i)
        if (!isDigit(static_cast<unsigned char>(text[i])))
            return false;
    auto number = [text](size_t from, size_t count) {
        int32_t n = 0;
        for (size_t i = from; i < from + count; ++i)
            n = n * 10 + (text[i] - '0');
        return n;
    };
    out.time.tm_sec = out.time.tm_min = out.time.tm_hour = 0;
    out.time.tm_mday = number(6, 2);
    out.time.tm_mon = number(4, 2) - 1;
    out.time.tm_year = number(0, 4) - 1900;
    out.time.tm_isdst = -1;
    out.hasTime = out.hasDate = true;
    return true;
}

void DateUtils::parseDateTime(icu::Calendar* calendar, const char* text, size_t length,
                              DateTimeFields& out) {
    // The compact form needs no calendar, so it is tried before the calendar is required.
    if (parseCompactDate(text, length, out))
        return;
    PRECONDITION(calendar);
    DateTextScanner(calendar, text, length).scan(out);
}

int32_t DateUtils::lookupWord(const char* word, const char* const* table) {
    // Dots are dropped before matching, so a.m. is looked up as am; a word too long for the copy
    // fails, quoting the part copied so far.
    char copy[TokenCapacity + 1];
    size_t n = 0;
    for (const char* p = word; *p; ++p) {
        if (*p == '.')
            continue;
        if (n == TokenCapacity) {
            copy[n] = 0;
            throw SQLEngine::SQLError(SqlCode::ConversionError, "%s doesn't look like a date",
                                      copy);
        }
        copy[n++] = *p;
    }
    copy[n] = 0;
    // The first entry the word is a prefix of wins, so table order settles ambiguous
    // abbreviations.
    for (int32_t i = 0; table[i]; ++i)
        if (matchesPrefix(copy, table[i]))
            return i;
    return -1;
}

bool DateUtils::matchesPrefix(const char* word, const char* entry) {
    return matchesPrefixN(word, entry, std::strlen(entry));
}

// Compares character by character in upper case through String::nextCharUpper, which advances both
// pointers. The word must end within the entry's first n bytes and before its NUL; a longer word
// fails.
bool DateUtils::matchesPrefixN(const char* word, const char* entry, size_t n) {
    const char* entryEnd = entry + n;
    while (*word) {
        if (entry >= entryEnd || !*entry)
            return false;
        if (String::nextCharUpper(&word) != String::nextCharUpper(&entry))
            return false;
    }
    return true;
}

int64_t DateUtils::parseDate(icu::Calendar* calendar, const char* text, size_t length,
                             int32_t& scale) {
    PRECONDITION(calendar);
    // Dates carry no fraction, so the scale is 0 and the time fields are cleared to midnight
    // before conversion.
    scale = 0;
    DateTimeFields fields{};
    parseDateTime(calendar, text, length, fields);
    if (!fields.hasDate)
        textError("error converting to date from %s", text, length);
    fields.time.tm_sec = fields.time.tm_min = fields.time.tm_hour = 0;
    return mktime(calendar, fields.time);
}

int64_t DateUtils::parseTime(icu::Calendar* calendar, const char* text, size_t length,
                             int32_t& scale) {
    PRECONDITION(calendar);
    DateTimeFields fields{};
    parseDateTime(calendar, text, length, fields);
    if (!fields.hasTime)
        textError("error converting to time from %s", text, length);
    // The time is placed on 1970-01-01 in the calendar's zone before conversion.
    fields.time.tm_mday = 1;
    fields.time.tm_mon = 0;
    fields.time.tm_year = 70;
    fields.time.tm_isdst = -1;
    int64_t seconds = mktime(calendar, fields.time);
    // The result counts units of 10^-scale: 10:30:15.25 gives scale 2 and the seconds times 100,
    // plus 25.
    scale = fields.fractionDigits;
    if (scale > 9)
        textErrorArg("error converting to time from %s with scale %d", text, length, scale);
    return seconds * powerOfTen(scale) + fields.fraction;
}

int64_t DateUtils::parseTimestamp(icu::Calendar* calendar, const char* text, size_t length,
                                  int32_t& scale) {
    PRECONDITION(calendar);
    scale = 0;
    DateTimeFields fields{};
    parseDateTime(calendar, text, length, fields);
    int64_t number = 0;
    int32_t numberScale = 0;
    // Text missing a date or a time is still taken with the fields it has, unless the number
    // parser can read it, as with a bare 12345.
    if ((!fields.hasDate || !fields.hasTime) && isNumber(text, length, number, numberScale))
        textError("error converting to timestamp from %s", text, length);
    int64_t seconds = mktime(calendar, fields.time);
    scale = fields.fractionDigits;
    int64_t result = 0;
    // More than 9 fraction digits, or seconds that overflow 64 bits at that scale, are refused
    // with the scale quoted.
    if (scale > 9 || __builtin_mul_overflow(seconds, powerOfTen(scale), &result) ||
        __builtin_add_overflow(result, fields.fraction, &result))
        textErrorArg("error converting to timestamp from %s with scale %d", text, length, scale);
    return result;
}

bool DateUtils::isNumber(const char* text, size_t length, int64_t& value, int32_t& scale) {
    // Any form the number parser reads counts, however large.
    try {
        int32_t trailingZeros = 0;
        ScaledNumber<int64_t> number(text, length, trailingZeros);
        value = number.getMantissa();
        scale = static_cast<int32_t>(number.getScale());
        return true;
    } catch (const MathException&) {
        return true;
    } catch (const SQLEngine::SQLError&) {
        return false;
    }
}

// Calendar arithmetic, differences, field extraction and ICU patterns on
// temporal values, through the session calendar.

#include <cstring>
#include <string>

#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>

#include "Foundation/Error.h"
#include "Foundation/SQLError.h"
#include "Types/DateTimeBase.h"
#include "Types/DateUtils.h"
#include "Types/KelCalendar.h"
#include "Types/SQLContext.h"

namespace {

// The calendar field that adding the unit changes; weeks add 7 days.
int32_t addField(DateUnit unit) {
    // Every unit except milliseconds, quarters and eras maps to a field here; those three reach
    // the default and return -1, which add's precondition rejects.
    switch (unit) {
    case DateUnit::Days:
    case DateUnit::Weeks:
        return UCAL_DAY_OF_MONTH;
    case DateUnit::Hours:
        return UCAL_HOUR;
    case DateUnit::Minutes:
        return UCAL_MINUTE;
    case DateUnit::Seconds:
        return UCAL_SECOND;
    case DateUnit::Months:
        return UCAL_MONTH;
    case DateUnit::Years:
        return UCAL_YEAR;
    default:
        return -1;
    }
}

// The calendar field whose units a difference counts; quarters count months.
int32_t differenceField(DateUnit unit) {
    // Every unit has a field here, quarters included through months; diff and diffFraction divide
    // their month count by 3.
    switch (unit) {
    case DateUnit::Days:
        return UCAL_DAY_OF_YEAR;
    case DateUnit::Weeks:
        return UCAL_WEEK_OF_YEAR;
    case DateUnit::Hours:
        return UCAL_HOUR_OF_DAY;
    case DateUnit::Minutes:
        return UCAL_MINUTE;
    case DateUnit::Seconds:
        return UCAL_SECOND;
    case DateUnit::Milliseconds:
        return UCAL_MILLISECOND;
    case DateUnit::Months:
    case DateUnit::Quarters:
        return UCAL_MONTH;
    case DateUnit::Years:
        return UCAL_YEAR;
    case DateUnit::Eras:
        return UCAL_ERA;
    }
    // Reached only by a value outside the listed units.
    return -1;
}

// Month and Quarter both read ICU's zero-based month field; extract turns it into a month number
// or a quarter.
int32_t extractField(DateField field) {
    switch (field) {
    case DateField::DayOfMonth:
        return UCAL_DAY_OF_MONTH;
    case DateField::DayOfWeek:
        return UCAL_DAY_OF_WEEK;
    case DateField::DayOfYear:
        return UCAL_DAY_OF_YEAR;
    case DateField::Era:
        return UCAL_ERA;
    case DateField::HourOfDay:
        return UCAL_HOUR_OF_DAY;
    case DateField::Millisecond:
        return UCAL_MILLISECOND;
    case DateField::Minute:
        return UCAL_MINUTE;
    case DateField::Month:
    case DateField::Quarter:
        return UCAL_MONTH;
    case DateField::Second:
        return UCAL_SECOND;
    case DateField::WeekOfMonth:
        return UCAL_WEEK_OF_MONTH;
    case DateField::WeekOfYear:
        return UCAL_WEEK_OF_YEAR;
    case DateField::Year:
        return UCAL_YEAR;
    }
    return -1;
}

// The context's one SimpleDateFormat is re-patterned in place, so the pattern holds until the next
// call on the same context, and the returned format stays owned by the Use.
icu::SimpleDateFormat* formatWithPattern(SQLContext::Use& use, const char* pattern) {
    icu::SimpleDateFormat* format = use.getDateFormat();
    format->applyPattern(icu::UnicodeString::fromUTF8(pattern));
    return format;
}

// Where in the text the pattern's millisecond digits stand: the occurrence
// nearest the first S of the pattern; -1 when they do not occur.
ptrdiff_t millisecondPosition(const char* text, const char* digits, ptrdiff_t target) {
    ptrdiff_t best = -1;
    ptrdiff_t bestDistance = 0;
    // Hits come left to right, so their distance from the target falls and then rises; the scan
    // stops at the first hit no nearer than the best, keeping the earlier of two equally near
    // hits. Searching again from hit + 1 lets hits overlap: 000 is found in 0000 at 0 and at 1.
    for (const char* hit = std::strstr(text, digits); hit; hit = std::strstr(hit + 1, digits)) {
        ptrdiff_t distance = hit - text - target;
        if (distance < 0)
            distance = -distance;
        if (best >= 0 && distance >= bestDistance)
            break;
        best = hit - text;
        bestDistance = distance;
        if (distance == 0)
            break;
    }
    return best;
}

}  // namespace

// Only whole seconds pass through the calendar: the value is rescaled to scale 0, the unit is
// added there, and setSeconds puts the old fraction back at the old scale. Weeks become days of
// the month field, so 2 weeks add 14 days.
int64_t DateTimeBase::add(SQLContext* context, DateUnit unit, int32_t amount) {
    context = requireContext(context);
    int32_t field = addField(unit);
    PRECONDITION(field >= 0);
    if (unit == DateUnit::Weeks)
        amount *= 7;
    int64_t seconds = rescale(time.value, time.scale, 0);
    return setSeconds(
        DateUtils::addToTime(SQLContext::Use(context).getCalendar(), seconds, field, amount));
}

// The fraction takes the sign of the old value, so it stays on the same side of zero; at scale 3,
// seconds 10 with a fraction of 250 from a non-negative value give 10250.
int64_t DateTimeBase::setSeconds(int64_t seconds) noexcept {
    int64_t fraction = getFraction();
    time.value = rescale(seconds, 0, time.scale) + (time.value >= 0 ? fraction : -fraction);
    return time.value;
}

// The scale is raised to at least 6 so that a microsecond is a whole unit; at scale 9 the amount
// is multiplied by 1000. Example: 1.5 s at scale 3 (1500) plus 20 microseconds becomes 1500020 at
// scale 6.
void DateTimeBase::addMicroseconds(SQLContext* context, int32_t amount) {
    requireContext(context);
    int32_t scale = time.scale > 6 ? time.scale : 6;
    time.value = rescale(time.value, time.scale, scale) + rescale(amount, 0, scale - 6);
    time.scale = scale;
}

// Quarters are counted in months and divided by 3, truncating toward zero: 7 months give 2
// quarters, -7 months give -2.
int32_t DateTimeBase::diff(SQLContext* context, const DateTimeBase& other, DateUnit unit) const {
    context = requireContext(context);
    int32_t units =
        DateUtils::fieldDifference(differenceField(unit), SQLContext::Use(context).getCalendar(),
                                   toMilliseconds(), other.toMilliseconds());
    return unit == DateUnit::Quarters ? units / 3 : units;
}

// Quarters have no calendar field, so their boundary count has its own helper; every other unit
// goes through its difference field.
int32_t DateTimeBase::diffBoundaries(SQLContext* context, const DateTimeBase& other,
                                     DateUnit unit) const {
    context = requireContext(context);
    if (unit == DateUnit::Quarters)
        return DateUtils::quarterBoundaryDifference(SQLContext::Use(context).getCalendar(),
                                                    toMilliseconds(), other.toMilliseconds());
    return DateUtils::boundaryDifference(differenceField(unit),
                                         SQLContext::Use(context).getCalendar(), toMilliseconds(),
                                         other.toMilliseconds());
}

double DateTimeBase::diffFraction(SQLContext* context, const DateTimeBase& other,
                                  DateUnit unit) const {
    context = requireContext(context);
    double units = DateUtils::fractionalDifference(differenceField(unit),
                                                   SQLContext::Use(context).getCalendar(),
                                                   toSeconds(), other.toSeconds());
    return unit == DateUnit::Quarters ? units / 3 : units;
}

// ICU months count from 0: March is 2, which is returned as month 3 or as quarter 2 / 3 + 1 = 1;
// October (9) is quarter 4.
int32_t DateTimeBase::extract(SQLContext* context, DateField field) const {
    context = requireContext(context);
    int32_t value = DateUtils::getField(extractField(field), SQLContext::Use(context).getCalendar(),
                                        toMilliseconds());
    if (field == DateField::Month)
        return value + 1;
    if (field == DateField::Quarter)
        return value / 3 + 1;
    return value;
}

// utc picks the context's UTC calendar instead of the session one; the floored fraction and the
// scale go to DateUtils::format along with the milliseconds.
String& DateTimeBase::format(String& out, SQLContext* context, const char* pattern,
                             bool utc) const {
    context = requireContext(context);
    PRECONDITION(pattern);
    SQLContext::Use use(context);
    icu::SimpleDateFormat* format = formatWithPattern(use, pattern);
    icu::Calendar* calendar = utc ? use.getUTCCalendar() : use.getCalendar();
    return DateUtils::format(out, calendar, toMilliseconds(), static_cast<int32_t>(floorFraction()),
                             time.scale, format);
}

// ICU parses to milliseconds; the number of S letters in the pattern then decides the scale of the
// result.
TimeValue& DateTimeBase::parseWithPattern(SQLContext* context, const char* text,
                                          const char* pattern, TimeValue& out, bool isTime) {
    context = requireContext(context);
    PRECONDITION(text);
    PRECONDITION(pattern);
    SQLContext::Use use(context);
    int64_t ms = DateUtils::parseWithPattern(text, formatWithPattern(use, pattern), isTime);
    // m is the millisecond part without its sign, written out as three digits so it can be found
    // in the text when the pattern asks for more than three fraction digits.
    int64_t m = ms % 1000;
    if (m < 0)
        m = -m;
    char digits[4];
    digits[0] = static_cast<char>('0' + m / 100);
    digits[1] = static_cast<char>('0' + m / 10 % 10);
    digits[2] = static_cast<char>('0' + m % 10);
    digits[3] = 0;
    int32_t letters = 0;
    ptrdiff_t first = -1;
    for (const char* p = pattern; *p; ++p)
        if (*p == 'S') {
            if (first < 0)
                first = p - pattern;
            ++letters;
        }
    if (first < 0)
        first = 0;
    if (letters > 9) {
        std::string copy(text);
        throw SQLEngine::SQLError(SqlCode::ConversionError,
                                  "error converting to timestamp from %s with scale > %d",
                                  copy.c_str(), 9);
    }
    if (letters == 3) {
        out = {ms, 3};
    } else if (letters < 3) {
        // With fewer than three S letters, the digits the pattern did not give are dropped: with
        // one S, ms 1234567 loses 67 and becomes 1234500 at scale 3, and with no S the whole
        // millisecond part goes.
        int64_t cut = ms % powerOfTen(3 - letters);
        out = {ms - (cut < 0 ? -cut : cut), 3};
    } else {
        // With more than three S letters, the digits are read again from the text at the
        // occurrence of m nearest the pattern's first S, one per S at most. For pattern
        // HH:mm:ss.SSSSSS and text 10:20:30.123456, with ICU giving 123 ms, the hit is at offset 9
        // and k reaches 6, so the result is the whole seconds at scale 6 plus 123456.
        out = {ms, 3};
        ptrdiff_t at = millisecondPosition(text, digits, first);
        if (at >= 0) {
            int64_t fraction = 0;
            int32_t k = 0;
            for (const char* p = text + at; k < letters && *p >= '0' && *p <= '9'; ++p, ++k)
                fraction = fraction * 10 + (*p - '0');
            // If three digits or fewer are found, the value stays in milliseconds at scale 3.
            if (k > 3)
                out = {rescale(ms - m, 3, k) + fraction, k};
        }
    }
    return out;
}

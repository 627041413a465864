// Formatting and parsing through ICU date patterns.

#include <cinttypes>
#include <memory>
#include <string>

#include <unicode/calendar.h>
#include <unicode/fieldpos.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>

#include "Foundation/Error.h"
#include "Foundation/SQLError.h"
#include "Types/DateUtils.h"

namespace {

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

// Formats an epoch millisecond with the pattern. When scale is above 3, the fractional-second
// digits ICU printed from the calendar's milliseconds are rewritten with the digits of fraction,
// read as a number of scale digits. Worked: scale 6 and fraction 123456 give divisor 100000 and
// write 1, 2, 3, 4, 5, 6 into the field.
String& DateUtils::format(String& out, icu::Calendar* calendar, int64_t milliseconds,
                          int32_t fraction, int32_t scale, icu::SimpleDateFormat* format) {
    PRECONDITION(calendar);
    PRECONDITION(format);
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(static_cast<UDate>(milliseconds), status);
    if (U_FAILURE(status))
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Invalid time %" PRId64 " msec",
                                  milliseconds);
    icu::UnicodeString text;
    icu::FieldPosition position(UDAT_FRACTIONAL_SECOND_FIELD);
    format->format(*calendar, text, position);
    int32_t begin = position.getBeginIndex();
    int32_t end = position.getEndIndex();
    if (begin != end && scale > 3) {
        int64_t divisor = 1;
        for (int32_t i = 1; i < scale; ++i)
            divisor *= 10;
        int32_t i = begin;
        // Writing stops at the field's end or when divisor reaches zero. A field shorter than
        // scale therefore keeps only the leading digits.
        for (; divisor >= 1 && i < end; ++i, divisor /= 10)
            text.setCharAt(i, static_cast<char16_t>(u'0' + (fraction / divisor) % 10));
        POSTCONDITION(i <= text.length());
    }
    out = String(toUtf8(text).c_str());
    return out;
}

int64_t DateUtils::parseWithPattern(const char* text, icu::SimpleDateFormat* format, bool isTime) {
    PRECONDITION(text);
    PRECONDITION(format);
    // Parses into a clone so the format's own calendar is untouched. Fields the pattern lacks keep
    // the seed set below: 1970-01-01 for times, today's local midnight for dates.
    std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
    if (isTime) {
        calendar->clear();
        calendar->set(1970, 0, 1, 0, 0, 0);
    } else {
        tm today{};
        now(calendar.get(), today);
        calendar->clear();
        calendar->set(today.tm_year + 1900, today.tm_mon, today.tm_mday, 0, 0, 0);
    }
    icu::ParsePosition position(0);
    format->parse(icu::UnicodeString::fromUTF8(text), *calendar, position);
    UErrorCode status = U_ZERO_ERROR;
    UDate time = calendar->getTime(status);
    // An index still at 0 means no character was read; a parsed prefix counts as success. The
    // result is epoch milliseconds.
    if (position.getIndex() != 0 && U_SUCCESS(status))
        return static_cast<int64_t>(time);
    icu::UnicodeString pattern;
    format->toPattern(pattern);
    throw SQLEngine::SQLError(SqlCode::InvalidValue, "Could not parse %s with pattern %s ", text,
                              toUtf8(pattern).c_str());
}

// Random text through the free-form date, time and timestamp parsers: each
// ends in a value or an SQL error, and a value written out and read again
// writes out the same. The first bytes also pick a calendar day, a time of
// day and a fraction, written in the canonical forms: each must parse to the
// instant computed here by plain arithmetic (a fixed-offset zone, and New
// York on 1970-01-01 for times) and print back as the same text, so a parser
// or printer one hour or one day off fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Foundation/SQLError.h"
#include "Types/MathException.h"
#include "Types/SQLContext.h"
#include "Types/ScaledDate.h"
#include "Types/ScaledTime.h"
#include "Types/ScaledTimeStamp.h"

namespace {

SQLContext& makeContext(const char* zone) {
    auto* c = new SQLContext();
    if (!c->setTimeZone(zone))
        std::abort();
    return *c;
}

// New York keeps daylight saving time; Kolkata has been UTC+05:30 all year
// since 1945, so its wall clock is plain arithmetic after that.
SQLContext& newYork() {
    static SQLContext& made = makeContext("America/New_York");
    return made;
}
SQLContext& kolkata() {
    static SQLContext& made = makeContext("Asia/Kolkata");
    return made;
}
constexpr int64_t KolkataOffset = 5 * 3600 + 30 * 60;
// New York's offset on 1970-01-01 (standard time), the day of every time value.
constexpr int64_t NewYorkEpochOffset = -5 * 3600;

// The value the text parses to; false when the parser refuses it.
template <typename Value>
bool tryParse(SQLContext* c, const std::string& text, Value& value) {
    try {
        value = Value::parse(c, text.data(), text.size());
        return true;
    } catch (const SQLEngine::SQLError&) {
    } catch (const MathException&) {
    }
    return false;
}

// A value's text parses to a value with the same text.
template <typename Value>
void checkReprint(SQLContext* c, const Value& first) {
    const String written = first.toString(c);
    const Value second = Value::parse(c, written.getString());
    if (second.toString(c) != written)
        std::abort();
}

// Days from 1970-01-01 to a proleptic Gregorian date.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool isLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

struct Picked {
    int year, month, day, hour, minute, second;
    // The fraction's digits (none, or ending in a non-zero digit) and value.
    std::string digits;
    int64_t fraction = 0;
};

Picked pick(const uint8_t* data) {
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    Picked p{};
    p.year = 1946 + (data[0] << 8 | data[1]) % (9999 - 1946 + 1);
    p.month = 1 + data[2] % 12;
    p.day = 1 + data[3] % (monthDays[p.month - 1] + (p.month == 2 && isLeap(p.year)));
    p.hour = data[4] % 24;
    p.minute = data[5] % 60;
    p.second = data[6] % 60;
    const int count = data[7] % 7;
    for (int i = 0; i < count; ++i) {
        const int digit = i + 1 < count ? data[8 + i % 2] % 10 : 1 + data[9] % 9;
        p.digits += static_cast<char>('0' + digit);
        p.fraction = p.fraction * 10 + digit;
    }
    return p;
}

// The value must be (seconds + fraction) at the scale of the fraction's digits.
void expectInstant(const DateTimeBase& value, int64_t seconds, const Picked& p) {
    int64_t scaled = seconds;
    for (size_t i = 0; i < p.digits.size(); ++i)
        scaled *= 10;
    const TimeValue expected{scaled + p.fraction, static_cast<int32_t>(p.digits.size())};
    if (DateTimeBase::compare(value.getTimeValue(), expected) != 0 ||
        value.getScale() != expected.scale)
        std::abort();
}

template <typename Value>
Value parseExact(SQLContext* c, const std::string& text) {
    Value value;
    try {
        value = Value::parse(c, text.data(), text.size());
    } catch (const SQLEngine::SQLError&) {
        // Canonical texts of valid fields are never refused.
        std::abort();
    }
    if (value.toString(c) != text.c_str())
        std::abort();
    return value;
}

void checkCanonicalForms(const uint8_t* data) {
    const Picked p = pick(data);
    char text[64];
    const std::string fraction = p.digits.empty() ? "" : "." + p.digits;
    const int64_t wall = p.hour * 3600 + p.minute * 60 + p.second;
    const int64_t day = daysFromCivil(p.year, p.month, p.day);

    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d%s", p.hour, p.minute, p.second,
                  fraction.c_str());
    expectInstant(parseExact<ScaledTime>(&kolkata(), text), wall - KolkataOffset, p);
    expectInstant(parseExact<ScaledTime>(&newYork(), text), wall - NewYorkEpochOffset, p);

    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", p.year, p.month, p.day);
    const Picked noFraction{p.year, p.month, p.day, 0, 0, 0, "", 0};
    expectInstant(parseExact<ScaledDate>(&kolkata(), text), day * 86400 - KolkataOffset,
                  noFraction);

    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d%s", p.year, p.month, p.day,
                  p.hour, p.minute, p.second, fraction.c_str());
    expectInstant(parseExact<ScaledTimeStamp>(&kolkata(), text), day * 86400 + wall - KolkataOffset,
                  p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024)
        return 0;
    if (size >= 10)
        checkCanonicalForms(data);
    const std::string text(reinterpret_cast<const char*>(data), size);
    SQLContext* c = &newYork();
    // What the parsers accept they must also read back from their own text.
    ScaledDate date;
    if (tryParse(c, text, date))
        checkReprint(c, date);
    ScaledTime time;
    if (tryParse(c, text, time))
        checkReprint(c, time);
    ScaledTimeStamp stamp;
    if (tryParse(c, text, stamp))
        checkReprint(c, stamp);
    return 0;
}

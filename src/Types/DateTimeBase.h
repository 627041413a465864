#pragma once
// What dates, times and timestamps share: one TimeValue (seconds since
// 1970-01-01 UTC x 10^scale), its scale arithmetic and exact comparison, the
// breakdown into local fields, calendar arithmetic, differences, field
// extraction and ICU patterns, all through the session's SQLContext. Values
// are plain records; the same value reads differently under another zone.

#include <cstdint>
#include <ctime>

#include "Foundation/StringClass.h"
#include "Types/DateUnit.h"
#include "Types/TimeValue.h"

class SQLContext;

class DateTimeBase {
public:
    DateTimeBase() noexcept : time{0, 0} {}
    DateTimeBase(const TimeValue& value) noexcept : time(value) {}
    DateTimeBase(int64_t value, int32_t scale) noexcept : time{value, scale} {}

    // v re-expressed from one scale to another, truncating toward zero;
    // overflow is the caller's to avoid.
    static int64_t rescale(int64_t v, int32_t fromScale, int32_t toScale) noexcept;
    // The exact order of two values of any scales: -1, 0 or 1.
    static int32_t compare(const TimeValue& a, const TimeValue& b) noexcept;
    // 10^n for n 0-18.
    static int64_t powerOfTen(int32_t n) noexcept;

    const TimeValue& getTimeValue() const noexcept { return time; }
    int64_t getValue() const noexcept { return time.value; }
    int32_t getScale() const noexcept { return time.scale; }
    bool isZero() const noexcept { return time.value == 0; }
    void set(int64_t seconds) noexcept { time = {seconds, 0}; }
    void setMilliseconds(int64_t milliseconds) noexcept { time = {milliseconds, 3}; }
    void setNanoseconds(int64_t seconds, int32_t nanoseconds) noexcept {
        time = {seconds * 1000000000 + nanoseconds, 9};
    }
    void setNow();
    void clear() noexcept { time.value = 0; }
    // Magnitude of the fractional digits.
    uint32_t getFraction() const noexcept;
    // The fraction as the non-negative part beyond the floored seconds.
    int64_t floorFraction() const noexcept;
    // Whole seconds, rounded toward minus infinity.
    int64_t floorSeconds() const noexcept;
    double toSeconds() const noexcept;
    int64_t toMilliseconds() const noexcept { return rescale(time.value, time.scale, 3); }
    int32_t compare(const DateTimeBase& other) const noexcept { return compare(time, other.time); }
    bool after(const DateTimeBase& other) const noexcept { return compare(other) > 0; }
    bool before(const DateTimeBase& other) const noexcept { return compare(other) < 0; }
    bool equals(const DateTimeBase& other) const noexcept { return compare(other) == 0; }
    // Broken-down local time in the session zone.
    void toTm(SQLContext* context, tm& out) const;

    // Calendar arithmetic (days, weeks, hours, minutes, seconds, months,
    // years); the scale and the fraction are kept.
    int64_t add(SQLContext* context, DateUnit unit, int32_t amount);
    void addMicroseconds(SQLContext* context, int32_t amount);
    int64_t setSeconds(int64_t seconds) noexcept;
    // Units from this to other: whole, boundaries crossed, fractional.
    int32_t diff(SQLContext* context, const DateTimeBase& other, DateUnit unit) const;
    int32_t diffBoundaries(SQLContext* context, const DateTimeBase& other, DateUnit unit) const;
    double diffFraction(SQLContext* context, const DateTimeBase& other, DateUnit unit) const;
    int32_t extract(SQLContext* context, DateField field) const;
    // ICU pattern text of the value, in the session zone or in UTC.
    String& format(String& out, SQLContext* context, const char* pattern, bool utc) const;
    static TimeValue& parseWithPattern(SQLContext* context, const char* text, const char* pattern,
                                       TimeValue& out, bool isTime);

#define KELVO_DATE_ADD(Name) \
    int64_t add##Name(SQLContext* context, int32_t amount) { \
        return add(context, DateUnit::Name, amount); \
    }
#define KELVO_DATE_DIFF(Name) \
    int32_t diff##Name(SQLContext* context, const DateTimeBase& other) const { \
        return diff(context, other, DateUnit::Name); \
    } \
    int32_t diffBoundaries##Name(SQLContext* context, const DateTimeBase& other) const { \
        return diffBoundaries(context, other, DateUnit::Name); \
    } \
    double diffFraction##Name(SQLContext* context, const DateTimeBase& other) const { \
        return diffFraction(context, other, DateUnit::Name); \
    }
#define KELVO_DATE_EXTRACT(Name) \
    int32_t extract##Name(SQLContext* context) const { \
        return extract(context, DateField::Name); \
    }
    KELVO_DATE_ADD(Days)
    KELVO_DATE_ADD(Weeks)
    KELVO_DATE_ADD(Hours)
    KELVO_DATE_ADD(Minutes)
    KELVO_DATE_ADD(Seconds)
    KELVO_DATE_ADD(Months)
    KELVO_DATE_ADD(Years)
    KELVO_DATE_DIFF(Days)
    KELVO_DATE_DIFF(Weeks)
    KELVO_DATE_DIFF(Hours)
    KELVO_DATE_DIFF(Minutes)
    KELVO_DATE_DIFF(Seconds)
    KELVO_DATE_DIFF(Milliseconds)
    KELVO_DATE_DIFF(Months)
    KELVO_DATE_DIFF(Quarters)
    KELVO_DATE_DIFF(Years)
    KELVO_DATE_DIFF(Eras)
    KELVO_DATE_EXTRACT(DayOfMonth)
    KELVO_DATE_EXTRACT(DayOfWeek)
    KELVO_DATE_EXTRACT(DayOfYear)
    KELVO_DATE_EXTRACT(Era)
    KELVO_DATE_EXTRACT(HourOfDay)
    KELVO_DATE_EXTRACT(Millisecond)
    KELVO_DATE_EXTRACT(Minute)
    KELVO_DATE_EXTRACT(Month)
    KELVO_DATE_EXTRACT(Quarter)
    KELVO_DATE_EXTRACT(Second)
    KELVO_DATE_EXTRACT(WeekOfMonth)
    KELVO_DATE_EXTRACT(WeekOfYear)
    KELVO_DATE_EXTRACT(Year)
#undef KELVO_DATE_ADD
#undef KELVO_DATE_DIFF
#undef KELVO_DATE_EXTRACT

protected:
    // The context to work with: a null one is an SQL error on a client.
    static SQLContext* requireContext(SQLContext* context);

    TimeValue time;  // the value and its scale
};

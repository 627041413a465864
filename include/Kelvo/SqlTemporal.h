#pragma once
// Date, time and timestamp values an application makes itself, convertible
// to and from the C tm in UTC or in a zone named per call.
#include <cstdint>
#include <ctime>

#include "Kelvo/Temporal.h"

namespace Kelvo {

class KELVO_EXPORT SqlDate : public Date {
public:
    SqlDate() = default;
    explicit SqlDate(int64_t milliseconds) { SqlDate::setMilliseconds(milliseconds); }
    explicit SqlDate(const tm* fields) { setDate(fields); }
    int64_t getSeconds() override { return getMilliseconds() / 1000; }
    void setSeconds(int64_t seconds) override { setMilliseconds(seconds * 1000); }
    int64_t getMilliseconds() override { return milliseconds; }
    void setMilliseconds(int64_t value) override { milliseconds = value; }
    // Midnight of the tm's date, in UTC or in the named zone.
    void setDate(const tm* fields);
    void setDate(const char* zone, const tm* fields);
    void getDate(tm* fields);
    void getDate(const char* zone, tm* fields);

protected:
    void addRef() override {}
    int32_t release() override { return 0; }

private:
    int64_t milliseconds = 0;  // since the epoch
};

class KELVO_EXPORT SqlTime : public Time {
public:
    SqlTime() = default;
    explicit SqlTime(int64_t value) { SqlTime::setMilliseconds(value); }
    explicit SqlTime(const tm* fields) { setTime(fields); }
    int64_t getSeconds() override { return getMilliseconds() / 1000; }
    void setSeconds(int64_t seconds) override { setMilliseconds(seconds * 1000); }
    int64_t getMilliseconds() override { return milliseconds; }
    // Kept within one day; a negative value stays negative.
    void setMilliseconds(int64_t value) override { milliseconds = value % 86400000; }
    void setTime(const tm* fields);
    void setTime(const char* zone, const tm* fields);
    void getTime(tm* fields);
    void getTime(const char* zone, tm* fields);

protected:
    void addRef() override {}
    int32_t release() override { return 0; }

private:
    int64_t milliseconds = 0;  // within a day
};

class KELVO_EXPORT SqlTimestamp : public Timestamp {
public:
    SqlTimestamp() = default;
    explicit SqlTimestamp(int64_t value) { SqlTimestamp::setMilliseconds(value); }
    explicit SqlTimestamp(const tm* fields) { setTimestamp(fields); }
    SqlTimestamp(int64_t seconds, int32_t nanoseconds) {
        SqlTimestamp::setSeconds(seconds);
        SqlTimestamp::setNanos(nanoseconds);
    }
    int64_t getSeconds() override { return getMilliseconds() / 1000; }
    void setSeconds(int64_t seconds) override { setMilliseconds(seconds * 1000); }
    int64_t getMilliseconds() override { return wholeMilliseconds + nanos / 1000000; }
    void setMilliseconds(int64_t value) override {
        wholeMilliseconds = value / 1000 * 1000;
        nanos = static_cast<int32_t>((value - wholeMilliseconds) * 1000000);
    }
    int32_t getNanos() override { return nanos; }
    void setNanos(int32_t value) override { nanos = value; }
    void setTimestamp(const tm* fields);
    void setTimestamp(const char* zone, const tm* fields);
    void getTimestamp(tm* fields);
    void getTimestamp(const char* zone, tm* fields);

protected:
    void addRef() override {}
    int32_t release() override { return 0; }

private:
    int64_t wholeMilliseconds = 0;  // milliseconds of the whole seconds
    int32_t nanos = 0;              // within the second
};

}  // namespace Kelvo

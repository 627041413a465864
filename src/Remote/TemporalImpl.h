#pragma once
// The dates, times and timestamps a result set hands out: a scaled count of
// seconds since the epoch and a reference count.

#include <cstdint>

#include "Kelvo/Temporal.h"
#include "Types/TimeValue.h"

class SQLContext;

// The shared part of the three kinds, over the interface it implements.
template <typename Interface>
class TemporalImpl : public Interface {
public:
    explicit TemporalImpl(TimeValue time) : value(time) {}

    void addRef() override { ++referenceCount; }
    int32_t release() override {
        int32_t count = --referenceCount;
        if (count == 0)
            delete this;
        return count;
    }
    int64_t getSeconds() override { return rescale(0); }
    void setSeconds(int64_t seconds) override { value = TimeValue{seconds, 0}; }
    int64_t getMilliseconds() override { return rescale(3); }
    void setMilliseconds(int64_t milliseconds) override { value = TimeValue{milliseconds, 3}; }

protected:
    // The count at another scale; division truncates toward zero.
    int64_t rescale(int32_t scale) const;

    TimeValue value;             // seconds x 10^scale since the epoch
    int32_t referenceCount = 1;  // deleted at 0
};

class DateImpl : public TemporalImpl<Kelvo::Date> {
public:
    using TemporalImpl::TemporalImpl;
    explicit DateImpl(int64_t milliseconds) : TemporalImpl(TimeValue{milliseconds, 3}) {}
    // Local midnight of the day in the context's zone.
    void setDate(SQLContext* context, int year, int month, int day);
};

class TimeImpl : public TemporalImpl<Kelvo::Time> {
public:
    using TemporalImpl::TemporalImpl;
    // That local time of day on 1970-01-01 in the context's zone.
    TimeImpl(SQLContext* context, int hours, int minutes, int seconds);
};

class TimestampImpl : public TemporalImpl<Kelvo::Timestamp> {
public:
    using TemporalImpl::TemporalImpl;
    // That local time in the context's zone; fields out of range are SqlCode::ConversionError.
    TimestampImpl(SQLContext* context, int year, int month, int day, int hour, int minute,
                  int second);
    int32_t getNanos() override;
    void setNanos(int32_t nanoseconds) override;
};

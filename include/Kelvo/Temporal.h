#pragma once
// Dates, times and timestamps as the object interface hands them out:
// seconds (and fractions) since 1970-01-01 00:00:00 UTC.
#include <cstdint>

#include "Kelvo/Export.h"

namespace Kelvo {

class KELVO_EXPORT Date {
public:
    virtual ~Date() = default;
    virtual void addRef() = 0;
    // The count left; at zero the object is gone.
    virtual int32_t release() = 0;
    virtual int64_t getSeconds() = 0;
    virtual void setSeconds(int64_t seconds) = 0;
    virtual int64_t getMilliseconds() = 0;
    virtual void setMilliseconds(int64_t milliseconds) = 0;
};

class KELVO_EXPORT Time : public Date {};

class KELVO_EXPORT Timestamp : public Date {
public:
    // Nanoseconds within the second.
    virtual int32_t getNanos() = 0;
    virtual void setNanos(int32_t nanoseconds) = 0;
};

}  // namespace Kelvo

// Dates and timestamps moved by whole days in the session calendar, so that
// a day across a daylight-saving change keeps its wall-clock time; their
// differences in days; and the order of unlike date/time values.
#include <cstdint>

#include "Foundation/SQLError.h"
#include "Types/ScaledDate.h"
#include "Types/ScaledTimeStamp.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueErrors.h"
#include "Types/ValueTemporal.h"

using SQLEngine::SQLError;

namespace {

enum Operation { Add = 0, Subtract = 1 };

TimeValue readAs(const Value& v, Type kind, SQLContext* context) {
    switch (kind) {
    case Type::Date:
        return v.getDate(context);
    case Type::Time:
        return v.getTime(context);
    default:
        return v.getTimestamp(context);
    }
}

// The day count of the number side, within the calendar's int32 reach.
int32_t dayCount(const Value& number, Type result, bool negate) {
    int64_t days = number.convertToInteger(0, result, false);
    if (negate) {
        if (days == INT64_MIN)
            throw SQLError(SqlCode::ConversionError, "timestamp operation exceeds limits");
        days = -days;
    }
    if (days < INT32_MIN || days > INT32_MAX)
        throw SQLError(SqlCode::ConversionError, "timestamp operation exceeds limits");
    return static_cast<int32_t>(days);
}

void setResult(Value& self, Type result, const TimeValue& time) {
    const Type declared = self.declaredType;
    if (result == Type::Date)
        self.setScaledDate(time);
    else
        self.setScaledTimestamp(time);
    self.declaredType = declared;
}

// The date (or timestamp) side moved by the number side's days.
void addDays(Value& self, const Value& other, Type result, bool negate, SQLContext* context) {
    // A number plus a date is the date plus that many days.
    const bool swapped =
        !TypeUtil::isDateTimeType(self.type) && TypeUtil::isDateTimeType(other.type) && !negate;
    const Value& moved = swapped ? other : self;
    const Value& number = swapped ? self : other;
    int32_t days = dayCount(number, result, negate);
    DateTimeBase time(readAs(moved, result, context));
    time.addDays(context, days);
    setResult(self, result, time.getTimeValue());
}

}  // namespace

namespace ValueTemporal {

int compare(const Value& left, const Value& right, Type deciding, SQLContext* context) {
    return DateTimeBase::compare(readAs(left, deciding, context), readAs(right, deciding, context));
}

void arithmetic(Value& self, const Value& other, int operation, Type result, SQLContext* context) {
    if (operation != Add && operation != Subtract)
        raiseTargetNotImplemented(result);
    if (operation == Add || other.getNumberType(nullptr, nullptr)) {
        addDays(self, other, result, operation == Subtract, context);
        return;
    }
    double days;
    if (result == Type::Date) {
        // Whole calendar days: each date by its local day, whatever the
        // zone's offset on either day.
        TimeValue a = self.getDate(context);
        TimeValue b = other.getDate(context);
        int64_t dayA = ScaledDate::normalize(a.value, a.scale, context);
        int64_t dayB = ScaledDate::normalize(b.value, b.scale, context);
        days = static_cast<double>(dayA - dayB) / 86400.0;
    } else {
        TimeValue a = self.getTimestamp(context);
        TimeValue b = other.getTimestamp(context);
        int64_t millisecondsA = DateTimeBase::rescale(a.value, a.scale, 3);
        int64_t millisecondsB = DateTimeBase::rescale(b.value, b.scale, 3);
        days = static_cast<double>(millisecondsA - millisecondsB) / 86400000.0;
    }
    const Type declared = self.declaredType;
    self.setDouble(days);
    self.declaredType = declared;
}

}  // namespace ValueTemporal

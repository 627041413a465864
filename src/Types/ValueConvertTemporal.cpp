// A value read as a date, a time or a timestamp: texts are parsed, numbers
// count seconds at their own scale, and the kinds convert into each other
// through the session calendar, which also checks every record it is handed.
#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Types/ScaledDate.h"
#include "Types/ScaledTime.h"
#include "Types/ScaledTimeStamp.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueErrors.h"

using SQLEngine::SQLError;

namespace {

enum class Kind { Date, Time, Timestamp };

Type typeOf(Kind kind) {
    return kind == Kind::Date ? Type::Date : kind == Kind::Time ? Type::Time : Type::Timestamp;
}

// The session calendar must accept the record (a year before 1 fails).
TimeValue validated(const TimeValue& record, Kind kind, SQLContext* context) {
    if (kind == Kind::Date)
        ScaledDate(record).validate(context);
    else if (kind == Kind::Time)
        ScaledTime(record).validate(context);
    else
        ScaledTimeStamp(record).validate(context);
    return record;
}

// A count of seconds at a scale the date code can work with (0 to 9).
TimeValue boundedRecord(int64_t count, int32_t scale) {
    if (scale > 9)
        return {Util::scaleByPowerOfTen(count, scale, 9, false), 9};
    return {count, scale};
}

TimeValue parseText(const char* text, size_t length, Kind kind, SQLContext* context) {
    if (!text)
        text = "";
    if (kind == Kind::Date)
        return ScaledDate::parse(context, text, length).getTimeValue();
    if (kind == Kind::Time)
        return ScaledTime::parse(context, text, length).getTimeValue();
    return ScaledTimeStamp::parse(context, text, length).getTimeValue();
}

TimeValue readTemporal(const Value& v, Kind kind, SQLContext* context) {
    const Type target = typeOf(kind);
    switch (v.type) {
    case Type::Null:
        // Midnight of 1970-01-01 UTC is valid in every zone: no calendar needed.
        return {0, 0};
    case Type::String:
    case Type::Char:
    case Type::VarChar:
    case Type::Bytes:
        return parseText(v.store.buffer.data, static_cast<size_t>(v.store.buffer.length), kind,
                         context);
    case Type::SmallInt:
    case Type::Integer:
    case Type::BigInt: {
        // The count at its own scale, for dates as for times and timestamps.
        int32_t scale = v.getScale();
        if (scale < 0)
            scale = 0;
        return validated(boundedRecord(v.convertToInteger(scale, Type::BigInt, false), scale), kind,
                         context);
    }
    case Type::Numeric: {
        if (kind == Kind::Date)
            raiseConversionNotImplemented(v.type, target);
        const ArbitraryDecimal& decimal = v.getNumeric();
        if (!decimal.fitsInt64(0))
            throw SQLError(SqlCode::ConversionError, "Numeric overflow converting %s to %s",
                           decimal.toString().getString(), sqlTypeName(target));
        return validated(
            boundedRecord(decimal.getInt64(), static_cast<int32_t>(decimal.getScale())), kind,
            context);
    }
    case Type::Date:
        if (kind == Kind::Date)
            return v.store.time;
        if (kind == Kind::Time)
            raiseConversionNotSupported(v.type, target);
        return validated(ScaledDate(v.store.time).toTimestamp(context).getTimeValue(), kind,
                         context);
    case Type::Timestamp:
        if (kind == Kind::Timestamp)
            return v.store.time;
        if (kind == Kind::Date)
            return validated(ScaledTimeStamp(v.store.time).toDate(context).getTimeValue(), kind,
                             context);
        {
            ScaledTime time(TimeValue{0, 0});
            ScaledTimeStamp(v.store.time).toTime(context, time);
            return validated(time.getTimeValue(), kind, context);
        }
    case Type::Time:
        if (kind == Kind::Time)
            return v.store.time;
        if (kind == Kind::Date)
            raiseConversionNotSupported(v.type, target);
        {
            ScaledTimeStamp timestamp;
            ScaledTime(v.store.time).toTimestamp(context, timestamp);
            return validated(timestamp.getTimeValue(), kind, context);
        }
    default:
        raiseConversionNotImplemented(v.type, target);
    }
}

}  // namespace

TimeValue Value::getDate(SQLContext* context) const {
    return readTemporal(*this, Kind::Date, context);
}

TimeValue Value::getTime(SQLContext* context) const {
    return readTemporal(*this, Kind::Time, context);
}

TimeValue Value::getTimestamp(SQLContext* context) const {
    return readTemporal(*this, Kind::Timestamp, context);
}

int64_t Value::getMilliseconds() const {
    if (!TypeUtil::isDateTimeType(type))
        raiseConversionNotImplemented(type, "milliseconds");
    return DateTimeBase::rescale(store.time.value, store.time.scale, 3);
}

int64_t Value::getSeconds() const {
    if (!TypeUtil::isDateTimeType(type))
        raiseConversionNotImplemented(type, "seconds");
    return DateTimeBase::rescale(store.time.value, store.time.scale, 0);
}

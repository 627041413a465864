// Dates, times and timestamps of the current row as objects the caller owns.
#include "RemResultSet.h"
#include "TemporalImpl.h"
#include "Types/Type.h"
#include "Types/ValueErrors.h"
#include "Types/Value.h"

namespace {

// The column's instant; null for a NULL column, the value model's
// conversion error for a value of another kind.
const TimeValue* instantOf(const Value& value, Type target)
{
    if (value.getType() == Type::Null)
        return nullptr;
    if (!TypeUtil::isDateTimeType(value.getType()))
        raiseConversionNotImplemented(value.getType(), target);
    return &value.getStore().time;
}

}  // namespace

Kelvo::Date* RemResultSet::getDate(int index)
{
    const TimeValue* time = instantOf(locateColumn(index), Type::Date);
    return time ? new DateImpl(*time) : nullptr;
}

Kelvo::Time* RemResultSet::getTime(int index)
{
    const TimeValue* time = instantOf(locateColumn(index), Type::Time);
    return time ? new TimeImpl(*time) : nullptr;
}

Kelvo::Timestamp* RemResultSet::getTimestamp(int index)
{
    const TimeValue* time = instantOf(locateColumn(index), Type::Timestamp);
    return time ? new TimestampImpl(*time) : nullptr;
}

Kelvo::Date* RemResultSet::getDate(const char* name) { return getDate(findColumn(name)); }
Kelvo::Time* RemResultSet::getTime(const char* name) { return getTime(findColumn(name)); }
Kelvo::Timestamp* RemResultSet::getTimestamp(const char* name) { return getTimestamp(findColumn(name)); }

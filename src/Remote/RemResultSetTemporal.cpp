// Dates, times and timestamps of the current row as objects the caller owns:
// any column the value model reads as one, through the connection's session.
// A NULL column gives an object too, of the epoch as the value model reads
// a NULL; wasNull tells it from a real value.
#include "Remote/PublicBoundary.h"
#include "Remote/RemResultSet.h"
#include "Remote/TemporalImpl.h"
#include "Types/Value.h"

Kelvo::Date* RemResultSet::getDate(int index) try {
    const Value& value = locateColumn(index);
    return new DateImpl(value.getDate(context()));
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::Time* RemResultSet::getTime(int index) try {
    const Value& value = locateColumn(index);
    return new TimeImpl(value.getTime(context()));
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::Timestamp* RemResultSet::getTimestamp(int index) try {
    const Value& value = locateColumn(index);
    return new TimestampImpl(value.getTimestamp(context()));
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::Date* RemResultSet::getDate(const char* name) {
    return getDate(findColumn(name));
}
Kelvo::Time* RemResultSet::getTime(const char* name) {
    return getTime(findColumn(name));
}
Kelvo::Timestamp* RemResultSet::getTimestamp(const char* name) {
    return getTimestamp(findColumn(name));
}

#pragma once
// Comparison and arithmetic of dates, times and timestamps through the
// session calendar (the forms of Value::compare and Value::arithmetic that
// are given a context).
#include "Types/Type.h"

class SQLContext;
class Value;

namespace ValueTemporal {

// Both values read as the deciding kind (Date, Timestamp or Time), then
// ordered by instant: -1, 0 or 1.
int compare(const Value& left, const Value& right, Type deciding, SQLContext* context);
// self op other for a Date or Timestamp result: calendar days added or
// subtracted, or the difference of two instants in days (a Double).
void arithmetic(Value& self, const Value& other, int operation, Type result, SQLContext* context);

}  // namespace ValueTemporal

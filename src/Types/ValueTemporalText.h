#pragma once
// The text of a date ("%04d-%02d-%02d"), a time ("%.2d:%.2d:%.2d" and the
// fraction) or a timestamp (both) in the session zone.
#include <cstddef>
#include <cstdint>

class SQLContext;
class String;
class Value;

namespace ValueTemporalText {

// The text into out; the value is a Date, Time or Timestamp.
void format(const Value& value, String* out, SQLContext* context);
// The text and a NUL into the caller's buffer; SqlCode::Truncation when it does not
// fit. Returns the text's length.
uint64_t toBuffer(const Value& value, size_t size, char* buffer, SQLContext* context);

}  // namespace ValueTemporalText

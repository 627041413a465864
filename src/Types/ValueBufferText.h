#pragma once
// The text Value::toBuffer writes, without its buffer limit: numbers,
// decimals, texts and bytes of any length come out whole (a character or
// Bytes value as its own bytes, anything else in the holder). Types that
// toBuffer does not offer raise as it does. Not for large objects, which
// the callers read themselves.
#include <cstdint>

#include "Foundation/StringClass.h"

class Value;

uint64_t bufferText(const Value& value, const char** text, String& holder);

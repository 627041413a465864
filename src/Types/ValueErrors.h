#pragma once
// The fixed texts of failed conversions. Each raiser throws
// SQLEngine::SQLError and never returns.
#include <cstddef>
#include <cstdint>

#include "Types/Type.h"

[[noreturn]] void raiseUnconvertibleString(const char* text, size_t length, Type target);
[[noreturn]] void raiseConversionNotImplemented(Type from, Type to);
[[noreturn]] void raiseConversionNotImplemented(Type from, const char* to);
[[noreturn]] void raiseTargetNotImplemented(Type target);
[[noreturn]] void raiseConversionNotSupported(Type from, Type to);
[[noreturn]] void raiseNonNumericOperand(const char* text, size_t length, int operation);
[[noreturn]] void raiseLengthOverflow(Type target, uint32_t length, const char* text,
                                      size_t textLength);
// -9 "string truncation during conversion": a number's text does not fit.
[[noreturn]] void raiseConversionTruncation();

// SqlCode::ConversionError when a SmallInt or Integer target cannot hold the value.
void checkIntegerNarrowing(Type from, Type to, int64_t value);

// The SQL name of a type, as every message spells it.
const char* sqlTypeName(Type type);

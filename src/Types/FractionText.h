#pragma once
// The fraction of a time or timestamp as printed: "." and the fraction's
// digits with trailing zeros removed, or nothing when it is zero.

#include <cstdint>

// buffer holds at least 21 bytes.
void formatFractionText(int64_t nonNegativeFraction, int32_t scale, char* buffer);

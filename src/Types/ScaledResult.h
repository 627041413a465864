#pragma once
// What a scaled-number operation answers: a 64-bit scaled number in normal
// form while the exact result fits the mantissa's width, else the exact
// decimal. The value record takes it as a ScaledNumeric or a Numeric value.

#include <cstdint>

#include "Types/ArbitraryDecimal.h"

struct ScaledResult {
    bool exact = false;        // true: the result is `decimal`; false: mantissa and scale
    int64_t mantissa = 0;      // the scaled result's digits, with its sign
    uint32_t scale = 0;        // its decimal places: value = mantissa x 10^-scale
    ArbitraryDecimal decimal;  // the exact result (zero while not exact)
};

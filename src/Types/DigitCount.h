#pragma once
// Decimal facts about a GMP integer without writing it out in decimal.

#include <gmp.h>

#include <cstdint>

namespace DigitCount {

// Exact number of decimal digits of |integer|; 1 for zero.
int32_t exact(mpz_srcptr integer);

// Whether the integer is a non-zero multiple of ten (so a trailing fraction
// zero could be folded into the scale).
bool endsInZero(mpz_srcptr integer);

}  // namespace DigitCount

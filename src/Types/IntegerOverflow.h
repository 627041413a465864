#pragma once
// Whether a sum, difference or product leaves the range of a SmallInt,
// Integer or BigInt, decided without computing the overflowing result.
#include <cstdint>

#include "Types/Type.h"

namespace IntegerOverflow {

// operation: 0 add, 1 subtract, 2 multiply; other types and operations: false.
bool wouldOverflow(Type type, int operation, int64_t a, int64_t b) noexcept;

}  // namespace IntegerOverflow

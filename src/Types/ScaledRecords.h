#pragma once
// Scaled integer records {value, scale} built the way the Value setters
// store them: unless the scale is kept, trailing zeros of the value move
// into the scale (1500 at scale 2 becomes 15 at scale 0; zero has scale 0).
#include <cstdint>

#include "Types/Value.h"

ScaledInteger<int16_t> makeScaledSmallInt(int16_t value, int32_t scale, bool keepScale) noexcept;
ScaledInteger<int32_t> makeScaledInteger(int32_t value, int32_t scale, bool keepScale) noexcept;
ScaledInteger<int64_t> makeScaledBigInt(int64_t value, int32_t scale, bool keepScale) noexcept;

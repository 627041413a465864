// Scaled integer records built the way the Value setters store them.
#include "Types/ScaledRecords.h"

#include <climits>

namespace {

template <typename T>
ScaledInteger<T> make(T value, int32_t scale, bool keepScale) noexcept {
    // When the scale is kept or is already 0, the record is stored as given.
    if (!keepScale && scale != 0) {
        if (value == 0)
            return {value, 0};
        // Trailing zeros move into the scale even when it is negative: 100 at scale -1 becomes 1
        // at scale -3. Stopping at INT32_MIN keeps the decrement from overflowing.
        while (scale != 0 && scale != INT32_MIN && value % 10 == 0) {
            value = static_cast<T>(value / 10);
            --scale;
        }
    }
    return {value, scale};
}

}  // namespace

ScaledInteger<int16_t> makeScaledSmallInt(int16_t value, int32_t scale, bool keepScale) noexcept {
    return make(value, scale, keepScale);
}

ScaledInteger<int32_t> makeScaledInteger(int32_t value, int32_t scale, bool keepScale) noexcept {
    return make(value, scale, keepScale);
}

ScaledInteger<int64_t> makeScaledBigInt(int64_t value, int32_t scale, bool keepScale) noexcept {
    return make(value, scale, keepScale);
}

#pragma once
// What a scaled number needs of its mantissa's width: the digit-run parsers
// of that width and overflow-tested sums, differences, products and powers
// of ten. Nothing here overflows: every test comes before the operation.

#include <cstdint>
#include <limits>

#include "Foundation/SafeInt.h"

namespace ScaledWidth {

template <typename T>
struct Parsers;

template <>
struct Parsers<int16_t> {
    static constexpr auto decimal = SafeInt::parseDecimal16;
    static constexpr auto decimalNegative = SafeInt::parseDecimalNegative16;
    static constexpr auto hex = SafeInt::parseHex16;
    static constexpr auto hexNegative = SafeInt::parseHexNegative16;
    static constexpr auto fraction = SafeInt::parseFractionDecimal16;
    static constexpr auto fractionNegative = SafeInt::parseFractionDecimalNegative16;
};

template <>
struct Parsers<int32_t> {
    static constexpr auto decimal = SafeInt::parseDecimal32;
    static constexpr auto decimalNegative = SafeInt::parseDecimalNegative32;
    static constexpr auto hex = SafeInt::parseHex32;
    static constexpr auto hexNegative = SafeInt::parseHexNegative32;
    static constexpr auto fraction = SafeInt::parseFractionDecimal32;
    static constexpr auto fractionNegative = SafeInt::parseFractionDecimalNegative32;
};

template <>
struct Parsers<int64_t> {
    static constexpr auto decimal = SafeInt::parseDecimal64;
    static constexpr auto decimalNegative = SafeInt::parseDecimalNegative64;
    static constexpr auto hex = SafeInt::parseHex64;
    static constexpr auto hexNegative = SafeInt::parseHexNegative64;
    static constexpr auto fraction = SafeInt::parseFractionDecimal64;
    static constexpr auto fractionNegative = SafeInt::parseFractionDecimalNegative64;
};

template <typename T>
constexpr bool inRange(int64_t value) noexcept {
    return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

// result = a + b, a - b, a x b when it fits the width.
template <typename T>
bool add(T a, T b, T& result) noexcept {
    if constexpr (sizeof(T) == 8) {
        if (!SafeInt::canAdd64(a, b))
            return false;
        result = a + b;
    } else {
        const int64_t sum = static_cast<int64_t>(a) + b;
        if (!inRange<T>(sum))
            return false;
        result = static_cast<T>(sum);
    }
    return true;
}

template <typename T>
bool subtract(T a, T b, T& result) noexcept {
    if constexpr (sizeof(T) == 8) {
        if (!SafeInt::canSubtract64(a, b))
            return false;
        result = a - b;
    } else {
        const int64_t difference = static_cast<int64_t>(a) - b;
        if (!inRange<T>(difference))
            return false;
        result = static_cast<T>(difference);
    }
    return true;
}

template <typename T>
bool multiply(T a, T b, T& result) noexcept {
    bool fits;
    if constexpr (sizeof(T) == 2)
        fits = SafeInt::canMultiply16(a, b);
    else if constexpr (sizeof(T) == 4)
        fits = SafeInt::canMultiply32(a, b);
    else
        fits = SafeInt::canMultiply64(a, b);
    if (fits)
        result = static_cast<T>(static_cast<int64_t>(a) * b);
    return fits;
}

// 10^k in the width; k below the width's count of powers.
template <typename T>
constexpr T powerOfTen(uint64_t k) noexcept {
    return static_cast<T>(SafeInt::detail::PowersOfTen[k]);
}

// result = m x 10^k when it fits; only zero shifts by the width's count of
// powers or more.
template <typename T, uint32_t Limit>
bool scaleUp(T m, uint64_t k, T& result) noexcept {
    if (m == 0) {
        result = 0;
        return true;
    }
    if (k >= Limit)
        return false;
    return multiply<T>(m, powerOfTen<T>(k), result);
}

}  // namespace ScaledWidth

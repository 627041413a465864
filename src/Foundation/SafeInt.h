#pragma once
// Integer work that must never overflow silently: exact predicates for sums,
// differences and products, and parsers of digit runs that stop before the
// digit that would overflow (the cursor then rests on that digit).
//
// Parsers take a cursor (advanced in place) and an exclusive end; they know
// nothing of signs, blanks or prefixes. Leading zeros are unlimited. The
// first U digits of a run always fit the width and are taken untested; only
// the next one is tested, and only when at least T characters remain.

#include <cstdint>
#include <limits>

namespace SafeInt {

namespace detail {

template <typename T>
constexpr bool canMultiply(T a, T b) noexcept {
    constexpr T Min = std::numeric_limits<T>::min();
    constexpr T Max = std::numeric_limits<T>::max();
    if (a == 0)
        return true;
    if (a > 0)
        return b >= 0 ? b <= Max / a : b >= Min / a;
    if (a == -1)
        return b != Min;
    return b >= 0 ? b <= Min / a : b >= Max / a;
}

// Value of a digit character, or -1 when it is not a digit of the radix.
template <unsigned Radix>
constexpr int digitValue(char c) noexcept {
    if (c >= '0' && c <= '9')
        return c - '0';
    if constexpr (Radix == 16) {
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
    }
    return -1;
}

inline constexpr int64_t PowersOfTen[19] = {1LL,
                                            10LL,
                                            100LL,
                                            1000LL,
                                            10000LL,
                                            100000LL,
                                            1000000LL,
                                            10000000LL,
                                            100000000LL,
                                            1000000000LL,
                                            10000000000LL,
                                            100000000000LL,
                                            1000000000000LL,
                                            10000000000000LL,
                                            100000000000000LL,
                                            1000000000000000LL,
                                            10000000000000000LL,
                                            100000000000000000LL,
                                            1000000000000000000LL};
inline constexpr int64_t PowersOfSixteen[16] = {
    1LL << 0,  1LL << 4,  1LL << 8,  1LL << 12, 1LL << 16, 1LL << 20, 1LL << 24, 1LL << 28,
    1LL << 32, 1LL << 36, 1LL << 40, 1LL << 44, 1LL << 48, 1LL << 52, 1LL << 56, 1LL << 60};

template <unsigned Radix>
constexpr int64_t power(unsigned exponent) noexcept {
    return Radix == 10 ? PowersOfTen[exponent] : PowersOfSixteen[exponent];
}

// value * Radix +/- digit fits T (signed widths).
template <typename T, unsigned Radix, bool Negative>
constexpr bool canTakeSigned(T value, int digit, int64_t scale) noexcept {
    if (!canMultiply<T>(value, static_cast<T>(scale)))
        return false;
    const T product = static_cast<T>(value * static_cast<T>(scale));
    if constexpr (Negative)
        return product >= static_cast<T>(std::numeric_limits<T>::min() + digit);
    else
        return product <= static_cast<T>(std::numeric_limits<T>::max() - digit);
}

template <typename T, unsigned Radix, bool Negative, int U, int Threshold>
constexpr T parseDigits(const char*& cursor, const char* end) noexcept {
    while (cursor < end && *cursor == '0')
        ++cursor;
    const bool longForm = end - cursor >= Threshold;
    const char* limit = longForm ? cursor + U : end;
    T value = 0;
    while (cursor < limit) {
        const int digit = digitValue<Radix>(*cursor);
        if (digit < 0)
            return value;
        if constexpr (Negative)
            value = static_cast<T>(value * static_cast<T>(Radix) - static_cast<T>(digit));
        else
            value = static_cast<T>(value * static_cast<T>(Radix) + static_cast<T>(digit));
        ++cursor;
    }
    if (!longForm || cursor >= end)
        return value;
    const int digit = digitValue<Radix>(*cursor);
    if (digit < 0)
        return value;
    if constexpr (std::numeric_limits<T>::is_signed) {
        if (!canTakeSigned<T, Radix, Negative>(value, digit, Radix))
            return value;
    } else {
        // Unsigned: the test is on the magnitude; the negative form wraps.
        const T magnitude = Negative ? static_cast<T>(0 - value) : value;
        if (magnitude > (std::numeric_limits<T>::max() - static_cast<T>(digit)) / Radix)
            return value;
    }
    if constexpr (Negative)
        value = static_cast<T>(value * static_cast<T>(Radix) - static_cast<T>(digit));
    else
        value = static_cast<T>(value * static_cast<T>(Radix) + static_cast<T>(digit));
    ++cursor;
    return value;
}

template <typename T, unsigned Radix, bool Negative, int U, int Threshold>
constexpr T parseFractionDigits(const char*& cursor, const char* end, uint32_t& zeros) noexcept {
    zeros = 0;
    while (cursor < end && *cursor == '0') {
        ++cursor;
        ++zeros;
    }
    const bool longForm = end - cursor >= Threshold;
    const char* limit = longForm ? cursor + U : end;
    T value = 0;
    if (cursor >= limit)
        return value;
    int digit = digitValue<Radix>(*cursor);
    if (digit < 0)
        return value;
    value = static_cast<T>(Negative ? -digit : digit);
    zeros = 0;
    ++cursor;
    while (cursor < limit) {
        digit = digitValue<Radix>(*cursor);
        if (digit < 0)
            return value;
        if (digit == 0) {
            ++zeros;
        } else {
            const T scaled = static_cast<T>(value * static_cast<T>(power<Radix>(zeros + 1)));
            value = static_cast<T>(Negative ? scaled - digit : scaled + digit);
            zeros = 0;
        }
        ++cursor;
    }
    if (longForm && cursor < end) {
        digit = digitValue<Radix>(*cursor);
        if (digit < 0)
            return value;
        if (digit == 0) {
            ++zeros;
        } else {
            const int64_t scale = power<Radix>(zeros + 1);
            if (!canTakeSigned<T, Radix, Negative>(value, digit, scale))
                return value;
            const T scaled = static_cast<T>(value * static_cast<T>(scale));
            value = static_cast<T>(Negative ? scaled - digit : scaled + digit);
            zeros = 0;
        }
        ++cursor;
    }
    while (cursor < end && *cursor == '0') {
        ++cursor;
        ++zeros;
    }
    return value;
}

}  // namespace detail

// Overflow predicates: true when the exact result fits the width.
constexpr bool canAdd64(int64_t a, int64_t b) noexcept {
    return a > 0 ? b <= std::numeric_limits<int64_t>::max() - a
                 : b >= std::numeric_limits<int64_t>::min() - a;
}
constexpr bool canSubtract64(int64_t a, int64_t b) noexcept {
    return b > 0 ? a >= std::numeric_limits<int64_t>::min() + b
                 : a <= std::numeric_limits<int64_t>::max() + b;
}
constexpr bool canMultiply16(int16_t a, int16_t b) noexcept {
    return detail::canMultiply(a, b);
}
constexpr bool canMultiply32(int32_t a, int32_t b) noexcept {
    return detail::canMultiply(a, b);
}
constexpr bool canMultiply64(int64_t a, int64_t b) noexcept {
    return detail::canMultiply(a, b);
}

// Whole-number digit runs. The negative forms accumulate below zero, so the
// most negative value of the width is reachable.
#define KELVO_SAFEINT_WHOLE(name, type, radix, negative, u, t) \
    constexpr type name(const char*& cursor, const char* end) noexcept { \
        return detail::parseDigits<type, radix, negative, u, t>(cursor, end); \
    }
KELVO_SAFEINT_WHOLE(parseDecimal16, int16_t, 10, false, 4, 5)
KELVO_SAFEINT_WHOLE(parseDecimalNegative16, int16_t, 10, true, 4, 5)
KELVO_SAFEINT_WHOLE(parseHex16, int16_t, 16, false, 3, 4)
KELVO_SAFEINT_WHOLE(parseHexNegative16, int16_t, 16, true, 3, 4)
KELVO_SAFEINT_WHOLE(parseDecimal32, int32_t, 10, false, 9, 10)
KELVO_SAFEINT_WHOLE(parseDecimalNegative32, int32_t, 10, true, 9, 10)
KELVO_SAFEINT_WHOLE(parseHex32, int32_t, 16, false, 7, 8)
KELVO_SAFEINT_WHOLE(parseHexNegative32, int32_t, 16, true, 7, 8)
KELVO_SAFEINT_WHOLE(parseDecimalU32, uint32_t, 10, false, 9, 10)
KELVO_SAFEINT_WHOLE(parseDecimalNegativeU32, uint32_t, 10, true, 9, 10)
KELVO_SAFEINT_WHOLE(parseHexU32, uint32_t, 16, false, 8, 8)
KELVO_SAFEINT_WHOLE(parseHexNegativeU32, uint32_t, 16, true, 8, 8)
KELVO_SAFEINT_WHOLE(parseDecimal64, int64_t, 10, false, 18, 19)
KELVO_SAFEINT_WHOLE(parseDecimalNegative64, int64_t, 10, true, 18, 19)
KELVO_SAFEINT_WHOLE(parseHex64, int64_t, 16, false, 15, 16)
KELVO_SAFEINT_WHOLE(parseHexNegative64, int64_t, 16, true, 15, 16)
#undef KELVO_SAFEINT_WHOLE

// Fraction digit runs: the value of the significant digits without trailing
// zeros; zeros receives the count of zero digits after the last significant
// one (or of all digits read, when none was significant).
#define KELVO_SAFEINT_FRACTION(name, type, radix, negative, u, t) \
    constexpr type name(const char*& cursor, const char* end, uint32_t& zeros) noexcept { \
        return detail::parseFractionDigits<type, radix, negative, u, t>(cursor, end, zeros); \
    }
KELVO_SAFEINT_FRACTION(parseFractionDecimal16, int16_t, 10, false, 4, 5)
KELVO_SAFEINT_FRACTION(parseFractionDecimalNegative16, int16_t, 10, true, 4, 5)
KELVO_SAFEINT_FRACTION(parseFractionHex16, int16_t, 16, false, 3, 4)
KELVO_SAFEINT_FRACTION(parseFractionHexNegative16, int16_t, 16, true, 3, 4)
KELVO_SAFEINT_FRACTION(parseFractionDecimal32, int32_t, 10, false, 9, 10)
KELVO_SAFEINT_FRACTION(parseFractionDecimalNegative32, int32_t, 10, true, 9, 10)
KELVO_SAFEINT_FRACTION(parseFractionHex32, int32_t, 16, false, 7, 8)
KELVO_SAFEINT_FRACTION(parseFractionHexNegative32, int32_t, 16, true, 7, 8)
KELVO_SAFEINT_FRACTION(parseFractionDecimal64, int64_t, 10, false, 18, 19)
KELVO_SAFEINT_FRACTION(parseFractionDecimalNegative64, int64_t, 10, true, 18, 19)
KELVO_SAFEINT_FRACTION(parseFractionHex64, int64_t, 16, false, 15, 16)
KELVO_SAFEINT_FRACTION(parseFractionHexNegative64, int64_t, 16, true, 15, 16)
#undef KELVO_SAFEINT_FRACTION

}  // namespace SafeInt

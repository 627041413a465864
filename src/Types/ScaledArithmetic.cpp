// Arithmetic of scaled numbers: machine integers while every step fits the
// width (each step tested before it happens), exact decimals otherwise.

#include <limits>

#include "Foundation/SQLError.h"
#include "Types/ScaledNumber.h"
#include "Types/ScaledWidth.h"

using SQLEngine::SQLError;

namespace {

// Returns the magnitude as an unsigned 64-bit value. Negating after the cast wraps modulo 2^64, so
// INT64_MIN gives 2^63 instead of overflowing.
uint64_t magnitudeOf(int64_t m) noexcept {
    return m < 0 ? 0 - static_cast<uint64_t>(m) : static_cast<uint64_t>(m);
}

}  // namespace

// Starts the exact path by loading this number's mantissa and scale into the result's decimal. The
// caller then combines the other operand with it.
template <typename T>
void ScaledNumber<T>::exactOperand(ScaledResult& result) const {
    result.exact = true;
    result.decimal.set(static_cast<int64_t>(mantissa), static_cast<int32_t>(scale));
}

template <typename T>
ScaledResult ScaledNumber<T>::abs() const {
    ScaledResult result;
    // The minimum of T has no positive counterpart in the width (for int16_t, -32768), so the
    // exact decimal takes the absolute value instead.
    if (mantissa == std::numeric_limits<T>::min()) {
        // Its magnitude does not fit the width.
        exactOperand(result);
        result.decimal.abs();
        return result;
    }
    // Negation is reached only when mantissa is above the minimum, so the magnitude fits T.
    makeValue(result, mantissa < 0 ? static_cast<T>(-mantissa) : mantissa, scale);
    return result;
}

// Aligns both mantissas to the larger scale, then adds; if either step does not fit, the operation
// moves to exact decimals. Example: 1.5 (15, scale 1) + 2.25 (225, scale 2) lifts 15 to 150, sums
// to 375 and gives 3.75 at scale 2.
template <typename T>
ScaledResult ScaledNumber<T>::add(const ScaledNumber& other) const {
    ScaledResult result;
    T left = mantissa, right = other.mantissa, sum;
    const uint32_t common = scale > other.scale ? scale : other.scale;
    // Only the operand with the smaller scale is lifted; with equal scales the other one is lifted
    // by zero places.
    const bool aligned =
        scale < other.scale
            ? ScaledWidth::scaleUp<T, Limit>(mantissa, other.scale - scale, left)
            : ScaledWidth::scaleUp<T, Limit>(other.mantissa, scale - other.scale, right);
    if (aligned && ScaledWidth::add<T>(left, right, sum)) {
        makeValue(result, sum, common);
        return result;
    }
    // The fallback starts from the original mantissas, not the partly aligned ones, so an overflow
    // in either step loses nothing.
    exactOperand(result);
    result.decimal.add(ArbitraryDecimal(other.mantissa, static_cast<int32_t>(other.scale)));
    return result;
}

// Uses the same alignment as add, and the difference keeps the common scale.
template <typename T>
ScaledResult ScaledNumber<T>::subtract(const ScaledNumber& other) const {
    ScaledResult result;
    T left = mantissa, right = other.mantissa, difference;
    const uint32_t common = scale > other.scale ? scale : other.scale;
    const bool aligned =
        scale < other.scale
            ? ScaledWidth::scaleUp<T, Limit>(mantissa, other.scale - scale, left)
            : ScaledWidth::scaleUp<T, Limit>(other.mantissa, scale - other.scale, right);
    if (aligned && ScaledWidth::subtract<T>(left, right, difference)) {
        makeValue(result, difference, common);
        return result;
    }
    exactOperand(result);
    result.decimal.subtract(ArbitraryDecimal(other.mantissa, static_cast<int32_t>(other.scale)));
    return result;
}

// Adds an integer by first lifting it to this scale. Example: 1.25 (125, scale 2) + 3 lifts 3 to
// 300 and gives 425 at scale 2, that is 4.25.
template <typename T>
ScaledResult ScaledNumber<T>::add(T other) const {
    ScaledResult result;
    T lifted, sum;
    if (ScaledWidth::scaleUp<T, Limit>(other, scale, lifted) &&
        ScaledWidth::add<T>(mantissa, lifted, sum)) {
        makeValue(result, sum, scale);
        return result;
    }
    exactOperand(result);
    result.decimal.add(ArbitraryDecimal(other, 0));
    return result;
}

template <typename T>
ScaledResult ScaledNumber<T>::subtract(T other) const {
    ScaledResult result;
    T lifted, difference;
    if (ScaledWidth::scaleUp<T, Limit>(other, scale, lifted) &&
        ScaledWidth::subtract<T>(mantissa, lifted, difference)) {
        makeValue(result, difference, scale);
        return result;
    }
    exactOperand(result);
    result.decimal.subtract(ArbitraryDecimal(other, 0));
    return result;
}

// Multiplies the mantissas and adds the scales, with no alignment needed. Example: 1.5 × 2.25 is
// 15 × 225 = 3375 at scale 1 + 2 = 3, that is 3.375.
template <typename T>
ScaledResult ScaledNumber<T>::multiply(const ScaledNumber& other) const {
    ScaledResult result;
    T product;
    if (ScaledWidth::multiply<T>(mantissa, other.mantissa, product)) {
        // The scale sum is taken in 64 bits so that two large scales cannot wrap. A sum beyond
        // uint32 is an error, not an exact fallback.
        const uint64_t places = static_cast<uint64_t>(scale) + other.scale;
        if (places > UINT32_MAX)
            throw SQLError(SqlCode::InvalidValue,
                           "Result Number too small due to multiplication: %s * %s",
                           toString().getString(), other.toString().getString());
        makeValue(result, product, static_cast<uint32_t>(places));
        return result;
    }
    exactOperand(result);
    result.decimal.multiply(ArbitraryDecimal(other.mantissa, static_cast<int32_t>(other.scale)));
    return result;
}

// An integer factor has scale 0, so the product keeps this number's scale.
template <typename T>
ScaledResult ScaledNumber<T>::multiply(T other) const {
    ScaledResult result;
    T product;
    if (ScaledWidth::multiply<T>(mantissa, other, product)) {
        makeValue(result, product, scale);
        return result;
    }
    exactOperand(result);
    result.decimal.multiply(ArbitraryDecimal(other, 0));
    return result;
}

// Picks how many decimal places a quotient gets: at least the larger of the two scales and at
// least 6, with more room when the divisor has as many digits as the dividend or more. Example: 1
// / 3 at scale 0 has one digit each, so extra is 1, carry is 0 and target is 6; since 1 < 6, it
// returns 6.
template <typename T>
uint32_t ScaledNumber<T>::divisionScale(T n, uint32_t places) const noexcept {
    const int64_t dividendDigits = countDigits(mantissa), divisorDigits = countDigits(n);
    const int64_t extra = divisorDigits >= dividendDigits ? divisorDigits - dividendDigits + 1 : 0;
    // Subtracting carry makes the quotient's final scale come out at target, because the callers
    // add back the dividend's scale minus the given places.
    const int64_t carry = scale > places ? static_cast<int64_t>(scale) - places : 0;
    int64_t target = scale > places ? scale : places;
    if (target < 6)
        target = 6;
    // When extra alone exceeds what target leaves, extra is returned as is, and the quotient's
    // scale then goes beyond target.
    return static_cast<uint32_t>(extra + carry < target ? target - carry : extra);
}

// Rounds a truncated quotient half away from zero: when the remainder is at least half the
// divisor, the quotient moves one step in the direction of the true quotient's sign. Example:
// 2000000 / 3 truncates to 666666 with remainder 2; since 2 >= 3 - 2, it becomes 666667.
template <typename T>
void ScaledNumber<T>::roundQuotient(T& quotient, T dividend, T divisor) noexcept {
    // 2|r| >= |divisor| without doubling: |r| >= |divisor| - |r|.
    const uint64_t remainder = magnitudeOf(static_cast<int64_t>(dividend % divisor));
    const uint64_t whole = magnitudeOf(static_cast<int64_t>(divisor));
    // A zero remainder means the division was exact, so the quotient is left alone.
    if (remainder != 0 && remainder >= whole - remainder)
        quotient = static_cast<T>((dividend < 0) == (divisor < 0) ? quotient + 1 : quotient - 1);
}

// Lifts the dividend so the quotient carries places decimals beyond any scale gap, divides in T
// and rounds; otherwise it divides exact decimals. Example: 1 / 3 lifts 1 by 6 places to 1000000
// and gives 333333 at scale 6, that is 0.333333.
template <typename T>
ScaledResult ScaledNumber<T>::divide(const ScaledNumber& other) const {
    if (other.mantissa == 0)
        throw SQLError(SqlCode::InvalidValue, "Divide by zero: %s / 0", toString().getString());
    ScaledResult result;
    const uint64_t places = divisionScale(other.mantissa, other.scale);
    // When the divisor has the larger scale, the dividend is also lifted by the gap, so the
    // quotient's scale comes out at exactly places.
    const uint64_t lift = places + (scale < other.scale ? other.scale - scale : 0);
    if (lift > UINT32_MAX)
        throw SQLError(SqlCode::InvalidValue, "Result Number too small due to division: %s / %s",
                       toString().getString(), other.toString().getString());
    T dividend;
    if (ScaledWidth::scaleUp<T, Limit>(mantissa, lift, dividend)) {
        if (scale + places > UINT32_MAX)
            throw SQLError(SqlCode::InvalidValue,
                           "Result Number too small due to division: %s / %s",
                           toString().getString(), other.toString().getString());
        // The minimum of T divided by -1 overflows the width, so that one case goes to the exact
        // path.
        if (!(dividend == std::numeric_limits<T>::min() && other.mantissa == -1)) {
            T quotient = static_cast<T>(dividend / other.mantissa);
            roundQuotient(quotient, dividend, other.mantissa);
            // The quotient's scale is the dividend's lifted scale minus the divisor's, scale +
            // lift - other.scale, which reduces to places when the divisor's scale was larger.
            const uint64_t quotientScale =
                other.scale < scale ? scale + places - other.scale : places;
            makeValue(result, quotient, static_cast<uint32_t>(quotientScale));
            return result;
        }
    }
    exactOperand(result);
    result.decimal.divide(ArbitraryDecimal(other.mantissa, static_cast<int32_t>(other.scale)));
    return result;
}

// An integer divisor has scale 0, so the quotient's scale is this scale plus places.
template <typename T>
ScaledResult ScaledNumber<T>::divide(T other) const {
    if (other == 0)
        throw SQLError(SqlCode::InvalidValue, "Divide by zero: %s / 0", toString().getString());
    ScaledResult result;
    const uint64_t places = divisionScale(other, 0);
    T dividend;
    if (ScaledWidth::scaleUp<T, Limit>(mantissa, places, dividend)) {
        if (scale + places > UINT32_MAX)
            throw SQLError(SqlCode::InvalidValue,
                           "Result Number too small due to division: %s / %s",
                           toString().getString(), ScaledNumber(other).toString().getString());
        if (!(dividend == std::numeric_limits<T>::min() && other == -1)) {
            T quotient = static_cast<T>(dividend / other);
            roundQuotient(quotient, dividend, other);
            makeValue(result, quotient, static_cast<uint32_t>(scale + places));
            return result;
        }
    }
    exactOperand(result);
    result.decimal.divide(ArbitraryDecimal(other, 0));
    return result;
}

// Takes the remainder on aligned mantissas, and its sign follows the dividend, as with C++ %.
// Example: 7.5 % 2 is 75 % 20 = 15 at scale 1, that is 1.5; -7.5 % 2 gives -1.5.
template <typename T>
ScaledResult ScaledNumber<T>::modulo(const ScaledNumber& other) const {
    if (other.mantissa == 0)
        throw SQLError(SqlCode::InvalidValue, "Modulo by zero: %s %% 0", toString().getString());
    const uint64_t places = divisionScale(other.mantissa, other.scale);
    if (scale >= other.scale && scale - other.scale + places > UINT32_MAX)
        throw SQLError(SqlCode::InvalidValue, "Result Number too small due to modulo: %s %% %s",
                       toString().getString(), other.toString().getString());
    // The remainder of the truncated quotient, taken on aligned mantissas:
    // a quotient rounded first could truncate to the next integer.
    ScaledResult result;
    T left = mantissa, right = other.mantissa;
    const uint32_t common = scale > other.scale ? scale : other.scale;
    const bool aligned =
        scale < other.scale
            ? ScaledWidth::scaleUp<T, Limit>(mantissa, other.scale - scale, left)
            : ScaledWidth::scaleUp<T, Limit>(other.mantissa, scale - other.scale, right);
    if (aligned) {
        // Any value modulo -1 is 0. Answering that case directly avoids the minimum of T % -1,
        // which overflows.
        makeValue(result, right == -1 ? 0 : static_cast<T>(left % right), common);
        return result;
    }
    exactOperand(result);
    result.decimal.modulo(ArbitraryDecimal(other.mantissa, static_cast<int32_t>(other.scale)));
    return result;
}

// Lifts the integer to this scale so both mantissas share it. Example: 7.25 % 2 is 725 % 200 = 125
// at scale 2, that is 1.25.
template <typename T>
ScaledResult ScaledNumber<T>::modulo(T other) const {
    if (other == 0)
        throw SQLError(SqlCode::InvalidValue, "Modulo by zero: %s %% 0", toString().getString());
    ScaledResult result;
    T lifted;
    if (ScaledWidth::scaleUp<T, Limit>(other, scale, lifted)) {
        makeValue(result, lifted == -1 ? 0 : static_cast<T>(mantissa % lifted), scale);
        return result;
    }
    exactOperand(result);
    result.decimal.modulo(ArbitraryDecimal(other, 0));
    return result;
}

// Raises the normalized base to a whole power by square and multiply. The result's scale is
// exponent times the base's scale, checked up front to fit uint32. Example: 1.1 ^ 3, with 1.1 held
// as 11 at scale 1, takes product to 11 and then 1331, at scale 3, that is 1.331.
template <typename T>
ScaledResult ScaledNumber<T>::power(uint32_t exponent) const {
    ScaledNumber base(*this);
    base.normalize();
    if (base.scale > 0 && exponent > UINT32_MAX / base.scale)
        throw SQLError(SqlCode::InvalidValue, "Result Number too small due to power: %s ^ %u",
                       toString().getString(), exponent);
    ScaledResult result;
    T product = 1, square = base.mantissa;
    uint32_t left = exponent;
    bool fits = true;
    // On each odd step the current square is multiplied into product; then the square is squared
    // and the remaining exponent halved.
    while (left != 0 && fits) {
        if (left & 1) {
            fits = ScaledWidth::multiply<T>(product, square, product);
            --left;
        }
        // A squaring that overflows after the last bit was used does no harm, because left is then
        // zero and fits stays true.
        if (fits && ScaledWidth::multiply<T>(square, square, square))
            left /= 2;
        else if (left != 0)
            fits = false;
    }
    if (fits) {
        // An exponent of zero leaves product at 1 and scale at 0, so any base to the power 0 gives
        // 1.
        makeValue(result, product, exponent * base.scale);
        return result;
    }
    // The fallback starts from the normalized base, the same one the scale check measured.
    base.exactOperand(result);
    result.decimal.power(exponent);
    return result;
}

// clang-format off
#define KELVO_SCALED_ARITHMETIC(T)                                                         \
    template void ScaledNumber<T>::exactOperand(ScaledResult&) const;                      \
    template ScaledResult ScaledNumber<T>::abs() const;                                    \
    template ScaledResult ScaledNumber<T>::add(T) const;                                   \
    template ScaledResult ScaledNumber<T>::add(const ScaledNumber<T>&) const;              \
    template ScaledResult ScaledNumber<T>::subtract(T) const;                              \
    template ScaledResult ScaledNumber<T>::subtract(const ScaledNumber<T>&) const;         \
    template ScaledResult ScaledNumber<T>::multiply(T) const;                              \
    template ScaledResult ScaledNumber<T>::multiply(const ScaledNumber<T>&) const;         \
    template ScaledResult ScaledNumber<T>::divide(T) const;                                \
    template ScaledResult ScaledNumber<T>::divide(const ScaledNumber<T>&) const;           \
    template ScaledResult ScaledNumber<T>::modulo(T) const;                                \
    template ScaledResult ScaledNumber<T>::modulo(const ScaledNumber<T>&) const;           \
    template ScaledResult ScaledNumber<T>::power(uint32_t) const;                          \
    template uint32_t ScaledNumber<T>::divisionScale(T, uint32_t) const noexcept;          \
    template void ScaledNumber<T>::roundQuotient(T&, T, T) noexcept;
// clang-format on

KELVO_SCALED_ARITHMETIC(int16_t)
KELVO_SCALED_ARITHMETIC(int32_t)
KELVO_SCALED_ARITHMETIC(int64_t)
#undef KELVO_SCALED_ARITHMETIC

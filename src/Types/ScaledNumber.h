#pragma once
// Exact decimal number that fits a machine integer: a mantissa of 16, 32 or
// 64 bits and a count of decimal places, worth mantissa x 10^-scale. A plain
// value, copied freely. Arithmetic results are exact: they stay scaled while
// they fit the width and become exact decimals when they do not; quotients
// are rounded half away from zero to a computed number of places.

#include <cstdint>

#include "Foundation/StringClass.h"
#include "Types/ScaledResult.h"

template <typename T>
class ScaledNumber {
public:
    // Number of powers of ten that fit the width (10^0 .. 10^(Limit-1)).
    static constexpr uint32_t Limit = sizeof(T) == 2 ? 5 : sizeof(T) == 4 ? 10 : 19;

    ScaledNumber(T value) noexcept : mantissa(value), scale(0) {}
    ScaledNumber(T value, uint32_t places) noexcept : mantissa(value), scale(places) {}
    // As many decimal places as make the double whole within the width,
    // then normal form; MathException outside the width or for NaN.
    explicit ScaledNumber(double value);
    // trailingZeros receives the zeros dropped from the end of the fraction.
    // SqlCode::InvalidValue for malformed text, MathException on overflow.
    ScaledNumber(const char* text, uint64_t length, int32_t& trailingZeros);

    T getMantissa() const noexcept { return mantissa; }
    uint32_t getScale() const noexcept { return scale; }
    // The mantissa expressed with the given places (truncating; saturating
    // at the width's limit when it does not fit).
    T getValueAtScale(uint32_t places) const noexcept;
    double toDouble() const noexcept;
    // 123.45, or below one 5e-1, 2.5e-1, 1.23e-3.
    String toString() const;
    // Decimal integer through the C library; MathException out of range.
    static T parseInteger(const char* text, const char*& end);
    // Decimal digits of |m|; 1 for zero.
    static uint32_t countDigits(T m) noexcept;

    // Scale operations, in place.
    void normalize() noexcept;
    bool scaleUp(uint32_t places) noexcept;
    bool setScale(int64_t places);
    // Half away from zero to fewer places.
    void reduceScale(uint32_t places) noexcept;
    ScaledResult round(int32_t places) const;
    ScaledResult round(uint32_t places) const;
    T truncate() const noexcept;
    T floor() const noexcept;
    T ceil() const noexcept;
    // Whether the number, rounded to the places, fits NUMERIC(precision, places).
    bool fits(uint32_t precision, uint32_t places) const noexcept;
    // The sign of this - other.
    int compareTo(T other) const noexcept;
    int compareTo(const ScaledNumber& other) const noexcept;
    // Same representation: (10, 1) differs from (1, 0).
    bool operator==(const ScaledNumber& other) const noexcept {
        return mantissa == other.mantissa && scale == other.scale;
    }
    // The result set to the scaled number, in normal form.
    static void makeValue(ScaledResult& value, T m, uint32_t places);

    // Arithmetic: exact results, scaled or as exact decimals.
    ScaledResult abs() const;
    ScaledResult add(T other) const;
    ScaledResult add(const ScaledNumber& other) const;
    ScaledResult subtract(T other) const;
    ScaledResult subtract(const ScaledNumber& other) const;
    ScaledResult multiply(T other) const;
    ScaledResult multiply(const ScaledNumber& other) const;
    ScaledResult divide(T other) const;
    ScaledResult divide(const ScaledNumber& other) const;
    // The remainder of the truncated quotient: its sign is this number's.
    ScaledResult modulo(T other) const;
    ScaledResult modulo(const ScaledNumber& other) const;
    ScaledResult power(uint32_t exponent) const;
    // Decimal places by which this dividend is extended before an integer
    // division by (n, places).
    uint32_t divisionScale(T n, uint32_t places) const noexcept;
    // A truncated quotient moved one unit away from zero when the remainder
    // is at least half the divisor.
    static void roundQuotient(T& quotient, T dividend, T divisor) noexcept;

private:
    void parseDecimalBody(const char*& cursor, const char* end, bool negative,
                          int32_t& trailingZeros);
    void parseHexNumber(const char*& cursor, const char* end, bool negative);
    void applyNegativeExponent(uint32_t n);
    void applyPositiveExponent(uint32_t n);
    static void rejectHexExponent();
    void exactOperand(ScaledResult& result) const;

    T mantissa;      // the digits, with the number's sign
    uint32_t scale;  // decimal places: value = mantissa x 10^-scale
};

extern template class ScaledNumber<int16_t>;
extern template class ScaledNumber<int32_t>;
extern template class ScaledNumber<int64_t>;

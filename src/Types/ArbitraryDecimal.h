#pragma once
// Exact decimal number: a GMP integer and a count of fraction digits, worth
// integer x 10^-scale, limited to 25000 decimal digits. The payload of a
// NUMERIC value, and the fall-back of the 64-bit scaled numbers.
//
// Operations work in place (the receiver is the left operand) and report
// failures as SqlCode::InvalidValue; the text parser reports an overflow as
// MathException. After every operation that recounts, trailing fraction
// zeros are folded into the scale (1.50 is 15 at scale 1, zero is 0 at
// scale 0) and the digit count is exact.

#include <gmp.h>

#include <cstdint>

#include "Foundation/StringClass.h"
#include "Types/DigitCount.h"

class ArbitraryDecimal {
public:
    static constexpr int32_t DigitLimit = 25000;  // the NUMBER digit limit
    static constexpr uint32_t HEADER_SIZE = 3;    // byte form: sign byte, 16-bit count

    ArbitraryDecimal() noexcept;
    ArbitraryDecimal(int64_t value, int32_t scale);
    ArbitraryDecimal(const ArbitraryDecimal& other);
    ArbitraryDecimal(ArbitraryDecimal&& other) noexcept;
    ~ArbitraryDecimal();
    // Copies integer, scale and digit count.
    ArbitraryDecimal& operator=(const ArbitraryDecimal& other);
    ArbitraryDecimal& operator=(ArbitraryDecimal&& other) noexcept;

    // Becomes a copy of other (integer, scale, digit count).
    void copy(const ArbitraryDecimal& other);
    // Frees the integer's storage; the value becomes zero.
    void clear() noexcept;

    // Setting. The scales are counts of fraction digits (not negative).
    void set(int64_t value, int32_t scale);
    void set(uint64_t value, int32_t scale);
    void setUnsigned(uint64_t value);
    void setScale(int32_t scale);
    void setFromText(const char* digits);
    void setFromText(const String& digits);
    // The full text form: blanks, sign, decimal with fraction and exponent,
    // or hexadecimal after 0x.
    void parse(const char* text, uint64_t length);
    // False when the result passes the digit limit.
    bool fromDouble(double value);
    // The magnitude from nWords big-endian 64-bit words, most significant
    // first (8 x nWords bytes), negated when sign < 0.
    void importWords(int32_t scale, int32_t sign, int32_t nWords, const uint8_t* words);
    // The order-preserving byte form; the scale is not touched.
    void importBytes(const uint8_t* bytes, uint32_t bufferSize);

    // Arithmetic, in place.
    void add(const ArbitraryDecimal& other);
    void subtract(const ArbitraryDecimal& other);
    void multiply(const ArbitraryDecimal& other);
    // Rounded half away from zero to divisionScale extra places.
    void divide(const ArbitraryDecimal& other);
    // Truncating remainder: its sign is the dividend's.
    void modulo(const ArbitraryDecimal& other);
    // Rescales both operands (other too) to the scale, then divides.
    void divideAtScale(ArbitraryDecimal& other, int32_t scale);
    // On the integer alone: the operand counts units of the last fraction digit.
    void addUnsigned(uint64_t value);
    void subtractUnsigned(uint64_t value);
    void multiplyUnsigned(uint64_t value);
    void divideUnsigned(uint64_t value);
    void moduloUnsigned(uint64_t value);
    void power(uint32_t n);
    void abs() noexcept;
    void negate() noexcept;
    void ceiling();
    void floor();
    // Half away from zero to the scale; a negative scale rounds to tens,
    // hundreds and so on.
    void round(int64_t scale);
    // Truncates or extends to the scale, without rounding or trimming.
    void rescale(uint32_t scale);

    // Comparison and inspection.
    int compare(const ArbitraryDecimal& other) const;
    int compareUnsigned(uint64_t value) const;
    int sign() const noexcept;
    int64_t getInt64() const noexcept;
    bool fitsInt64(int32_t extraDigits) const;
    bool fitsPrecision(uint32_t precision, uint32_t scale) const;
    double toDouble() const;
    // Recount of the digits (trailing fraction zeros dropped first while
    // trimming is on); false beyond the digit limit.
    bool countDigits() {
        if (DigitCount::ofSmall(integer, trimTrailingZeros && scale > 0, digitCount))
            return true;  // 39 digits at most
        return recountDigits();
    }
    // Extra fraction digits a quotient by the divisor keeps.
    uint32_t divisionScale(const ArbitraryDecimal& divisor) const noexcept;

    uint32_t getScale() const noexcept { return scale; }
    int32_t getDigitCount() const noexcept { return digitCount; }
    mpz_srcptr getInteger() const noexcept { return integer; }

    // Text: a bound on the text's bytes (sign, point and NUL included), and
    // the NUL-terminated text in the caller's buffer (SqlCode::Truncation when it
    // does not fit).
    uint64_t getStringLength() const noexcept;
    void toString(uint64_t bufferLength, char* buffer) const;
    String toString() const;

    // Binary forms. exportBytes returns the bytes written, or 0xFFFFFFFF
    // (nothing written) when the buffer is shorter than byteSize.
    uint32_t exportBytes(uint8_t* buffer, uint32_t length) const;
    uint32_t byteSize() const noexcept;
    // The magnitude as big-endian 64-bit words, most significant first:
    // magnitudeBytes() bytes.
    void exportMagnitude(uint8_t* destination) const;
    uint32_t magnitudeBytes() const noexcept { return 8 * limbCount(); }
    uint32_t limbCount() const noexcept;

private:
    void trimZeros();
    bool recountDigits();
    bool scaleUpByPowerOfTen(int64_t digits, int64_t n);
    void addOrSubtract(const ArbitraryDecimal& other, bool subtracting);
    void checkLimit(const char* failure);
    void setDigitCountOf(uint64_t magnitude) noexcept;
    void setWithinLimit(const char* source);

    mpz_t integer;              // the unscaled value, with its sign
    uint32_t scale;             // number of fraction digits
    int32_t digitCount;         // decimal digits of |integer|; 1 for zero
    uint8_t trimTrailingZeros;  // 1 except inside round: recounts drop trailing fraction zeros
};

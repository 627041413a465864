// Construction, setting, the digit recount, comparison and inspection.

#include "Types/ArbitraryDecimal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Foundation/SQLError.h"
#include "Types/DigitCount.h"
#include "Types/PowersOfTen.h"

using SQLEngine::SQLError;

// The value is the integer divided by 10 to the scale; zero starts with a digit count of 1 and
// trimming on.
ArbitraryDecimal::ArbitraryDecimal() noexcept : scale(0), digitCount(1), trimTrailingZeros(1) {
    mpz_init(integer);
}

ArbitraryDecimal::ArbitraryDecimal(int64_t value, int32_t newScale) : ArbitraryDecimal() {
    set(value, newScale);
}

ArbitraryDecimal::ArbitraryDecimal(const ArbitraryDecimal& other)
    : scale(other.scale), digitCount(other.digitCount), trimTrailingZeros(1) {
    // A copy takes scale and digit count but always turns trimming on, whatever the source had.
    mpz_init_set(integer, other.integer);
}

ArbitraryDecimal::ArbitraryDecimal(ArbitraryDecimal&& other) noexcept
    : scale(other.scale), digitCount(other.digitCount), trimTrailingZeros(1) {
    mpz_init(integer);
    // After the swap other holds zero but keeps its old scale and digit count.
    mpz_swap(integer, other.integer);
}

ArbitraryDecimal::~ArbitraryDecimal() {
    mpz_clear(integer);
}

// Assignment keeps this object's own trimTrailingZeros; copy sets it to 1 afterwards.
ArbitraryDecimal& ArbitraryDecimal::operator=(const ArbitraryDecimal& other) {
    if (this != &other) {
        mpz_set(integer, other.integer);
        scale = other.scale;
        digitCount = other.digitCount;
    }
    return *this;
}

ArbitraryDecimal& ArbitraryDecimal::operator=(ArbitraryDecimal&& other) noexcept {
    mpz_swap(integer, other.integer);
    scale = other.scale;
    digitCount = other.digitCount;
    return *this;
}

void ArbitraryDecimal::copy(const ArbitraryDecimal& other) {
    *this = other;
    trimTrailingZeros = 1;
}

void ArbitraryDecimal::clear() noexcept {
    // Clearing and reinitialising releases the integer's storage instead of only setting it to 0.
    mpz_clear(integer);
    mpz_init(integer);
    scale = 0;
    digitCount = 1;
    trimTrailingZeros = 1;
}

void ArbitraryDecimal::setDigitCountOf(uint64_t magnitude) noexcept {
    digitCount = PowersOfTen::digitsOf(magnitude);
}

void ArbitraryDecimal::set(int64_t value, int32_t newScale) {
    mpz_set_si(integer, value);
    scale = static_cast<uint32_t>(newScale);
    // The magnitude is taken as 0 minus the unsigned value, so INT64_MIN gives 2^63 without signed
    // overflow.
    setDigitCountOf(value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
}

void ArbitraryDecimal::set(uint64_t value, int32_t newScale) {
    mpz_set_ui(integer, value);
    scale = static_cast<uint32_t>(newScale);
    setDigitCountOf(value);
}

void ArbitraryDecimal::setUnsigned(uint64_t value) {
    // Only the integer changes; scale and digit count stay as they were.
    mpz_set_ui(integer, value);
}

void ArbitraryDecimal::setScale(int32_t newScale) {
    scale = static_cast<uint32_t>(newScale);
}

void ArbitraryDecimal::setWithinLimit(const char* source) {
    // The error text shows the caller's input when given, else the value's own text.
    if (!countDigits())
        throw SQLError(SqlCode::InvalidValue, "Value too large for NUMBER: %s",
                       source ? source : toString().getString());
}

void ArbitraryDecimal::setFromText(const char* digits) {
    if (!digits || mpz_set_str(integer, digits, 10) != 0) {
        // The integer is zeroed and recounted before the throw, leaving a defined value; the scale
        // is left as it was.
        mpz_set_ui(integer, 0);
        countDigits();
        throw SQLError(SqlCode::InvalidValue, "Malformed string input to numeric conversion.");
    }
    setWithinLimit(digits);
}

void ArbitraryDecimal::setFromText(const String& digits) {
    setFromText(digits.getString());
}

bool ArbitraryDecimal::fromDouble(double value) {
    if (!std::isfinite(value))
        throw SQLError(SqlCode::InvalidValue,
                       "Non-finite value %g cannot be converted to type NUMBER.", value);
    uint32_t places = 0;
    // Multiplies by 10 until whole: 2.5 becomes 25 with scale 1. The loop ends at the latest once
    // the magnitude reaches 2^52, where every double is whole.
    while (value != std::trunc(value)) {
        value *= 10;
        ++places;
    }
    mpz_set_d(integer, value);
    scale = places;
    return countDigits();
}

void ArbitraryDecimal::trimZeros() {
    // Zero is normalised to scale 0; other values lose at most scale zeros, so the scale never
    // drops below 0.
    if (mpz_sgn(integer) == 0) {
        scale = 0;
        return;
    }
    if (scale == 0 || !DigitCount::endsInZero(integer))
        return;
    // 10^k divides the integer only when 2^k does.
    const mp_bitcnt_t twos = mpz_scan1(integer, 0);
    uint32_t remaining = twos < scale ? static_cast<uint32_t>(twos) : scale;
    if (remaining >= PowersOfTen::WordLimit && PowersOfTen::divides(integer, remaining)) {
        PowersOfTen::divideExact(integer, remaining);
        scale -= remaining;
        return;
    }
    while (remaining > 0) {
        const uint32_t chunk =
            remaining < PowersOfTen::WordLimit - 1 ? remaining : PowersOfTen::WordLimit - 1;
        if (mpz_divisible_ui_p(integer, PowersOfTen::Words[chunk])) {
            mpz_divexact_ui(integer, integer, PowersOfTen::Words[chunk]);
            scale -= chunk;
            remaining -= chunk;
            continue;
        }
        // When the whole chunk fails, a binary search finds the largest power that divides and
        // trimming stops there: for 56000 at scale 6 with a chunk of 6, 10^6 fails, 10^3 divides
        // and 10^4 fails, leaving 56 at scale 3.
        uint32_t divisible = 0, notDivisible = chunk;
        while (notDivisible - divisible > 1) {
            const uint32_t middle = (divisible + notDivisible) / 2;
            if (mpz_divisible_ui_p(integer, PowersOfTen::Words[middle]))
                divisible = middle;
            else
                notDivisible = middle;
        }
        if (divisible > 0) {
            mpz_divexact_ui(integer, integer, PowersOfTen::Words[divisible]);
            scale -= divisible;
        }
        return;
    }
}

bool ArbitraryDecimal::recountDigits() {
    if (trimTrailingZeros)
        trimZeros();
    // When trimming is on, the count describes the trimmed integer; false means it passes
    // DigitLimit.
    digitCount = DigitCount::exact(integer);
    return digitCount <= DigitLimit;
}

bool ArbitraryDecimal::scaleUpByPowerOfTen(int64_t digits, int64_t n) {
    if (mpz_sgn(integer) == 0 || n == 0)
        return true;  // zero stays zero at any scale
    // digits is the caller's current digit count; only the integer changes here, not scale or
    // digit count.
    if (n > DigitLimit || digits + n > DigitLimit)
        return false;
    PowersOfTen::multiply(integer, static_cast<uint32_t>(n));
    return true;
}

int ArbitraryDecimal::sign() const noexcept {
    return mpz_sgn(integer);
}

int ArbitraryDecimal::compare(const ArbitraryDecimal& other) const {
    const int left = sign(), right = other.sign();
    if (left != right)
        return left < right ? -1 : 1;
    if (left == 0)
        return 0;
    if (scale == other.scale) {
        const int order = mpz_cmp(integer, other.integer);
        // mpz_cmp may return any value of the right sign, so the result is reduced to -1, 0 or 1.
        return (order > 0) - (order < 0);
    }
    // Digits before the point decide unless they are as many on both sides;
    // then aligning needs no more digits than the longer operand has.
    const int64_t wholeDigits = static_cast<int64_t>(digitCount) - scale;
    const int64_t otherWholeDigits = static_cast<int64_t>(other.digitCount) - other.scale;
    // 12.5 (125, scale 1, 3 digits) has 2 whole digits and 3.75 has 1, so 12.5 is greater; for
    // negatives the answer flips. This relies on both digit counts being current.
    if (wholeDigits != otherWholeDigits)
        return wholeDigits > otherWholeDigits ? left : -left;
    // Only the smaller-scale side is scaled up: 1.5 against 1.50 compares 150 with 150.
    mpz_t aligned;
    mpz_init(aligned);
    int order;
    if (scale < other.scale) {
        mpz_set(aligned, integer);
        PowersOfTen::multiply(aligned, other.scale - scale);
        order = mpz_cmp(aligned, other.integer);
    } else {
        mpz_set(aligned, other.integer);
        PowersOfTen::multiply(aligned, scale - other.scale);
        order = mpz_cmp(integer, aligned);
    }
    mpz_clear(aligned);
    return (order > 0) - (order < 0);
}

int ArbitraryDecimal::compareUnsigned(uint64_t value) const {
    const int order = mpz_cmp_ui(integer, value);
    return (order > 0) - (order < 0);
}

int64_t ArbitraryDecimal::getInt64() const noexcept {
    // The unscaled integer: 12.34 at scale 2 gives 1234.
    return mpz_get_si(integer);
}

bool ArbitraryDecimal::fitsInt64(int32_t extraDigits) const {
    if (extraDigits == 0)
        return mpz_fits_slong_p(integer) != 0;
    // A nonzero extraDigits checks a rescaled copy; a target scale outside uint32 or a rescale
    // error counts as not fitting.
    const int64_t target = static_cast<int64_t>(scale) + extraDigits;
    if (target < 0 || target > UINT32_MAX)
        return false;
    ArbitraryDecimal rescaled(*this);
    try {
        rescaled.rescale(static_cast<uint32_t>(target));
    } catch (const SQLError&) {
        return false;
    }
    return mpz_fits_slong_p(rescaled.integer) != 0;
}

bool ArbitraryDecimal::fitsPrecision(uint32_t precision, uint32_t targetScale) const {
    if (scale <= targetScale) {
        if (sign() == 0)
            return true;
        // Whole digits must not exceed precision minus scale, and taking the larger of digit count
        // and scale counts 0.05 as 0 whole digits, not -1. For precision 5 and scale 2, 123.4 has
        // 3 and fits; 1234.5 has 4 and does not.
        const int64_t wholeDigits =
            std::max<int64_t>(digitCount, scale) - static_cast<int64_t>(scale);
        return wholeDigits <= static_cast<int64_t>(precision) - targetScale;
    }
    // A finer value is checked after rounding to the target scale, so a carry into a new whole
    // digit is counted.
    ArbitraryDecimal rounded(*this);
    rounded.round(targetScale);
    return rounded.fitsPrecision(precision, targetScale);
}

double ArbitraryDecimal::toDouble() const {
    // The quick form is exact enough while both parts stay inside the double
    // range; beyond it the text conversion keeps the value finite.
    if (scale <= 300 && mpz_sizeinbase(integer, 2) <= 1000) {
        // 10^300 and a 1000-bit integer both fit a double, so neither part of the quick path turns
        // infinite.
        const double whole = mpz_get_d(integer);
        return scale == 0 ? whole : whole / std::pow(10.0, static_cast<double>(scale));
    }
    // Far outside the double range the text would only be long: the result
    // is zero or infinite either way.
    const int64_t wholeDigits = static_cast<int64_t>(digitCount) - scale;
    // Beyond 400 digits either way the value lies past the double range, so signed zero or
    // infinity is returned without building text.
    if (wholeDigits < -400)
        return sign() < 0 ? -0.0 : 0.0;
    if (wholeDigits > 400)
        return sign() < 0 ? -HUGE_VAL : HUGE_VAL;
    const String text = toString();
    return std::strtod(text.getString(), nullptr);
}

uint32_t ArbitraryDecimal::divisionScale(const ArbitraryDecimal& divisor) const noexcept {
    const int64_t dividendDigits = digitCount, divisorDigits = divisor.digitCount;
    const int64_t extra = divisorDigits >= dividendDigits ? divisorDigits - dividendDigits + 1 : 0;
    const int64_t carry = scale > divisor.scale ? static_cast<int64_t>(scale) - divisor.scale : 0;
    const int64_t target = std::max<int64_t>({scale, divisor.scale, 6});
    // For 1 divided by 3 (1 digit each, scale 0), extra is 1 and target 6, giving 6; for 12.34
    // divided by 0.5, extra is 0, carry 1 and target 6, giving 5.
    return static_cast<uint32_t>(extra + carry < target ? target - carry : extra);
}

uint32_t ArbitraryDecimal::limbCount() const noexcept {
    // The count of GMP limbs in the magnitude, which is 0 for zero.
    return static_cast<uint32_t>(mpz_size(integer));
}

// The arithmetic of exact decimals: the four operations and the remainder,
// operations on the integer alone, powers, rescaling and rounding.

#include <cstdint>

#include "Foundation/SQLError.h"
#include "Types/ArbitraryDecimal.h"
#include "Types/PowersOfTen.h"

using SQLEngine::SQLError;

namespace {

// A GMP integer on the stack for the length of one operation.
class ScratchInteger {
public:
    // mpz_init and mpz_clear are paired in the constructor and destructor, so the integer is freed
    // even when an SQLError leaves the operation. Copying is deleted because two copies would
    // clear one mpz.
    ScratchInteger() { mpz_init(value); }
    ~ScratchInteger() { mpz_clear(value); }
    ScratchInteger(const ScratchInteger&) = delete;
    ScratchInteger& operator=(const ScratchInteger&) = delete;
    mpz_t value;
};

// Clamps a digit count to the range of the %u in error messages.
uint32_t digitMessageCount(int64_t digits) {
    return digits > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(digits);
}

}  // namespace

// Throws the given message, filled with the stored digit count, whenever countDigits returns
// false.
void ArbitraryDecimal::checkLimit(const char* failure) {
    if (!countDigits())
        throw SQLError(SqlCode::InvalidValue, failure, static_cast<uint32_t>(digitCount));
}

// Brings both integers to the larger scale, then adds or subtracts. Worked: 1.5 + 0.25 holds 15 at
// scale 1 and 25 at scale 2; 15 becomes 150, and the sum 175 at scale 2 reads 1.75.
void ArbitraryDecimal::addOrSubtract(const ArbitraryDecimal& other, bool subtracting) {
    const char* failure = subtracting ? "Subtraction is too large for NUMBER: %u digits"
                                      : "Addition is too large for NUMBER: %u digits";
    auto combine = [subtracting](mpz_ptr result, mpz_srcptr left, mpz_srcptr right) {
        if (subtracting)
            mpz_sub(result, left, right);
        else
            mpz_add(result, left, right);
    };
    if (scale == other.scale) {
        combine(integer, integer, other.integer);
    } else if (scale < other.scale) {
        const int64_t difference = static_cast<int64_t>(other.scale) - scale;
        if (!scaleUpByPowerOfTen(digitCount, difference))
            throw SQLError(SqlCode::InvalidValue, failure,
                           digitMessageCount(digitCount + difference));
        combine(integer, integer, other.integer);
        scale = other.scale;
    } else if (other.sign() != 0) {
        const int64_t difference = static_cast<int64_t>(scale) - other.scale;
        // Both limits are checked before any power of ten is formed. difference is tested alone
        // because it could exceed the uint32_t cast below.
        if (difference > DigitLimit || other.digitCount + difference > DigitLimit)
            throw SQLError(SqlCode::InvalidValue, failure,
                           digitMessageCount(other.digitCount + difference));
        ScratchInteger aligned;
        mpz_set(aligned.value, other.integer);
        PowersOfTen::multiply(aligned.value, static_cast<uint32_t>(difference));
        combine(integer, integer, aligned.value);
    }
    checkLimit(failure);
}

void ArbitraryDecimal::add(const ArbitraryDecimal& other) {
    addOrSubtract(other, false);
}

void ArbitraryDecimal::subtract(const ArbitraryDecimal& other) {
    addOrSubtract(other, true);
}

void ArbitraryDecimal::multiply(const ArbitraryDecimal& other) {
    // Scales add and integers multiply: 1.5 * 0.25 is 15 * 25 = 375 at scale 3, which reads 0.375.
    // The sum is formed in 64 bits so it cannot wrap before the check.
    const uint64_t productScale = static_cast<uint64_t>(scale) + other.scale;
    if (productScale > UINT32_MAX)
        throw SQLError(SqlCode::InvalidValue,
                       "Result NUMBER too small due to multiplication: %s * %s",
                       toString().getString(), other.toString().getString());
    mpz_mul(integer, integer, other.integer);
    scale = static_cast<uint32_t>(productScale);
    checkLimit("Multiplication is too large for NUMBER: %u digits");
}

void ArbitraryDecimal::divide(const ArbitraryDecimal& other) {
    if (other.sign() == 0)
        throw SQLError(SqlCode::InvalidValue, "Divide by zero: %s / 0", toString().getString());
    // places, from divisionScale, is the number of fraction digits the quotient gains. lift also
    // raises this value to the divisor's scale when the divisor has more fraction digits.
    const uint64_t places = divisionScale(other);
    const uint64_t lift = places + (other.scale > scale ? other.scale - scale : 0);
    if (lift > UINT32_MAX || scale + places > UINT32_MAX)
        throw SQLError(SqlCode::InvalidValue, "Result NUMBER too small due to division: %s / %s",
                       toString().getString(), other.toString().getString());
    // Half away from zero: away from zero is down when the signs differ.
    const bool negativeQuotient = (sign() < 0) != (other.sign() < 0);
    // A zero dividend is not lifted, since its quotient is zero at any scale.
    if (sign() != 0 && lift > 0) {
        if (lift > static_cast<uint64_t>(DigitLimit) ||
            digitCount + static_cast<int64_t>(lift) > DigitLimit)
            throw SQLError(SqlCode::InvalidValue, "Division is too large for NUMBER: %u digits",
                           digitMessageCount(static_cast<int64_t>(lift) + digitCount));
        PowersOfTen::multiply(integer, static_cast<uint32_t>(lift));
    }
    // Worked with places 2: 1.0 / 3 holds 10 at scale 1. Lift 2 gives 1000, the quotient scale is
    // 1 - 0 + 2 = 3, and 1000 / 3 is 333 remainder 1, so the result is 0.333 with no rounding.
    const uint32_t quotientScale =
        static_cast<uint32_t>(scale > other.scale ? scale - other.scale + places : places);
    // Truncate, then move one unit away from zero when the remainder is at
    // least half the divisor.
    bool roundAway;
    // The limb holds the divisor's magnitude, and mpz_tdiv_q_ui returns the remainder's magnitude.
    // The divisor's sign is put back by negating the quotient.
    if (mpz_size(other.integer) == 1) {
        // A one-word divisor: the remainder is a word, no scratch integer.
        const unsigned long divisor = mpz_getlimbn(other.integer, 0);
        const unsigned long remainder = mpz_tdiv_q_ui(integer, integer, divisor);
        if (other.sign() < 0)
            mpz_neg(integer, integer);
        // Comparing remainder with divisor - remainder tests 2r >= d without overflowing the word.
        // Worked: -2 / 3 truncates to 0 with remainder 2; 2 >= 1, so the negative quotient moves
        // to -1.
        roundAway = remainder != 0 && remainder >= divisor - remainder;
    } else {
        ScratchInteger remainder;
        mpz_tdiv_qr(integer, remainder.value, integer, other.integer);
        // The doubled remainder is compared in magnitude with the divisor, making the same half
        // test.
        mpz_mul_2exp(remainder.value, remainder.value, 1);
        roundAway = mpz_sgn(remainder.value) != 0 && mpz_cmpabs(remainder.value, other.integer) >= 0;
    }
    if (roundAway) {
        if (negativeQuotient)
            mpz_sub_ui(integer, integer, 1);
        else
            mpz_add_ui(integer, integer, 1);
    }
    scale = quotientScale;
    countDigits();
}

// The remainder takes the dividend's sign and the larger of the two scales. Worked: 5.5 % 2 aligns
// 2 to 20 at scale 1, and 55 rem 20 is 15, which reads 1.5; -5.5 % 2 gives -1.5.
void ArbitraryDecimal::modulo(const ArbitraryDecimal& other) {
    if (other.sign() == 0)
        throw SQLError(SqlCode::InvalidValue, "Modulus by zero: %s %% 0", toString().getString());
    const char* failure = "Modulus is too large for NUMBER: %u digits";
    if (scale == other.scale) {
        mpz_tdiv_r(integer, integer, other.integer);
    } else if (scale < other.scale) {
        const int64_t difference = static_cast<int64_t>(other.scale) - scale;
        if (!scaleUpByPowerOfTen(digitCount, difference))
            throw SQLError(SqlCode::InvalidValue, failure,
                           digitMessageCount(digitCount + difference));
        scale = other.scale;
        mpz_tdiv_r(integer, integer, other.integer);
    } else {
        const int64_t difference = static_cast<int64_t>(scale) - other.scale;
        if (difference > DigitLimit || other.digitCount + difference > DigitLimit)
            throw SQLError(SqlCode::InvalidValue, failure,
                           digitMessageCount(other.digitCount + difference));
        ScratchInteger aligned;
        mpz_set(aligned.value, other.integer);
        PowersOfTen::multiply(aligned.value, static_cast<uint32_t>(difference));
        mpz_tdiv_r(integer, integer, aligned.value);
    }
    countDigits();
}

void ArbitraryDecimal::divideAtScale(ArbitraryDecimal& other, int32_t newScale) {
    // A negative scale counts as 0. Both operands are rescaled to it by truncation before
    // dividing, so other is changed too.
    const uint32_t target = newScale < 0 ? 0 : static_cast<uint32_t>(newScale);
    rescale(target);
    other.rescale(target);
    divide(other);
}

void ArbitraryDecimal::addUnsigned(uint64_t value) {
    // Adding zero returns before the limit check.
    if (value == 0)
        return;
    mpz_add_ui(integer, integer, value);
    checkLimit("Addition is too large for NUMBER: %u digits");
}

void ArbitraryDecimal::subtractUnsigned(uint64_t value) {
    mpz_sub_ui(integer, integer, value);
    checkLimit("Subtraction is too large for NUMBER: %u digits");
}

void ArbitraryDecimal::multiplyUnsigned(uint64_t value) {
    mpz_mul_ui(integer, integer, value);
    checkLimit("Multiplication is too large for NUMBER: %u digits");
}

void ArbitraryDecimal::divideUnsigned(uint64_t value) {
    if (value == 0)
        throw SQLError(SqlCode::InvalidValue, "Divide by zero: %s / 0", toString().getString());
    // Floor division: -7 divided by 2 gives -4. The truncating remainder below differs: -7 modulo
    // 2 gives -1.
    mpz_fdiv_q_ui(integer, integer, value);
    countDigits();
}

void ArbitraryDecimal::moduloUnsigned(uint64_t value) {
    if (value == 0)
        throw SQLError(SqlCode::InvalidValue, "Modulus by zero: %s %% 0", toString().getString());
    mpz_tdiv_r_ui(integer, integer, value);
    countDigits();
}

// n of 0 gives 1 at scale 0, even for a zero value. n of 1, or a zero value, returns the value as
// it is.
void ArbitraryDecimal::power(uint32_t n) {
    if (n == 0) {
        mpz_set_ui(integer, 1);
        scale = 0;
        digitCount = 1;
        return;
    }
    if (n == 1 || sign() == 0)
        return;
    // The same value as n - 1 multiplications, but one GMP power; a result
    // that must pass the limit is refused before it is computed.
    const uint64_t powerScale = static_cast<uint64_t>(scale) * n;
    // (bits - 1) * n * log10(2) is a lower bound on the power's decimal digits, so a power that
    // must pass the limit is refused before GMP builds it. Worked: 1000 has 10 bits, so n = 200
    // gives 9 * 200 * 0.301, about 542 digits.
    const double leastDigits =
        static_cast<double>(mpz_sizeinbase(integer, 2) - 1) * n * 0.30102999566398120;
    if (powerScale > UINT32_MAX || leastDigits > DigitLimit + 1)
        throw SQLError(SqlCode::InvalidValue,
                       "Result NUMBER exceeds digit limit due to power: %s ^ %u",
                       toString().getString(), n);
    // The power is built in a separate value so that this one stays unchanged when countDigits
    // refuses the result.
    ArbitraryDecimal result;
    mpz_pow_ui(result.integer, integer, n);
    result.scale = static_cast<uint32_t>(powerScale);
    if (!result.countDigits())
        throw SQLError(SqlCode::InvalidValue,
                       "Result NUMBER exceeds digit limit due to power: %s ^ %u",
                       toString().getString(), n);
    *this = std::move(result);
}

void ArbitraryDecimal::abs() noexcept {
    mpz_abs(integer, integer);
}

void ArbitraryDecimal::negate() noexcept {
    mpz_neg(integer, integer);
}

void ArbitraryDecimal::ceiling() {
    if (scale > 0) {
        // Fewer digits than scale means a magnitude below 1: 0.05 ceils to 1 and -0.05 to 0, while
        // floor below gives 0 and -1.
        if (digitCount < static_cast<int64_t>(scale))
            mpz_set_ui(integer, sign() > 0 ? 1 : 0);
        else
            PowersOfTen::divideCeiling(integer, scale);
    }
    scale = 0;
    countDigits();
}

void ArbitraryDecimal::floor() {
    if (scale > 0) {
        if (digitCount < static_cast<int64_t>(scale))
            mpz_set_si(integer, sign() < 0 ? -1 : 0);
        else
            PowersOfTen::divideFloor(integer, scale);
    }
    scale = 0;
    countDigits();
}

void ArbitraryDecimal::rescale(uint32_t newScale) {
    if (newScale < scale) {
        const uint32_t difference = scale - newScale;
        // Dropping at least as many digits as the integer holds truncates to zero: 0.123 at scale
        // 0 becomes 0.
        if (difference < static_cast<uint32_t>(digitCount)) {
            PowersOfTen::divideTruncate(integer, difference);
            digitCount -= static_cast<int32_t>(difference);  // the leading digit stays
        } else {
            mpz_set_ui(integer, 0);
            digitCount = 1;
        }
    } else if (newScale > scale) {
        const int64_t difference = static_cast<int64_t>(newScale) - scale;
        if (!scaleUpByPowerOfTen(digitCount, difference))
            throw SQLError(SqlCode::InvalidValue,
                           "Rescale failed. NUMBER digit limit exceeded: %u digits",
                           digitMessageCount(digitCount + difference));
        // Zero stays one digit when scaled up.
        if (sign() != 0)
            digitCount += static_cast<int32_t>(difference);
    }
    scale = newScale;
}

// Rounds half away from zero to newScale fraction digits. A negative newScale rounds to the left
// of the point, and a newScale at or above the current scale returns unchanged.
void ArbitraryDecimal::round(int64_t newScale) {
    if (newScale >= 0 && newScale >= scale)
        return;
    const int64_t dropped = static_cast<int64_t>(scale) - newScale;
    if (newScale < -static_cast<int64_t>(UINT32_MAX) || dropped > digitCount) {
        // Less than a tenth of the rounding unit: rounds to zero.
        mpz_set_ui(integer, 0);
        scale = 0;
        digitCount = 1;
        return;
    }
    const uint32_t places = static_cast<uint32_t>(dropped);
    ScratchInteger remainder;
    // Half away from zero: the truncating remainder carries the value's sign.
    if (places < PowersOfTen::WordLimit)
        mpz_tdiv_qr_ui(integer, remainder.value, integer, PowersOfTen::Words[places]);
    else
        mpz_tdiv_qr(integer, remainder.value, integer, PowersOfTen::Big(places).get());
    mpz_mul_2exp(remainder.value, remainder.value, 1);
    // Worked: 1.25 to scale 1 divides 125 by 10, giving 12 remainder 5. Doubled, 10 reaches 10, so
    // the result is 13, which reads 1.3. For -1.25 the remainder is -5 and the result ends at -13.
    if (PowersOfTen::compareMagnitude(remainder.value, places) >= 0) {
        if (mpz_sgn(remainder.value) > 0)
            mpz_add_ui(integer, integer, 1);
        else
            mpz_sub_ui(integer, integer, 1);
    }
    if (newScale >= 0) {
        scale = static_cast<uint32_t>(newScale);
    } else {
        scale = 0;
        PowersOfTen::multiply(integer, static_cast<uint32_t>(-newScale));
    }
    trimTrailingZeros = 1;
    checkLimit("Multiplication is too large for NUMBER: %u digits");
}

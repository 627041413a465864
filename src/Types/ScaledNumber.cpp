// Scaled numbers: construction from text and doubles, the text form, the
// scale operations, rounding and comparison.

#include "Types/ScaledNumber.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Foundation/SQLError.h"
#include "Types/MathException.h"
#include "Types/PowersOfTen.h"
#include "Types/ScaledWidth.h"

using SQLEngine::SQLError;

namespace {

void skipBlanks(const char*& cursor, const char* end) {
    // The cast to unsigned char keeps isspace defined for bytes above 127.
    while (cursor < end && std::isspace(static_cast<unsigned char>(*cursor)))
        ++cursor;
}

bool isDecimalDigit(const char* cursor, const char* end) {
    // The bound is tested first, so the end is never read.
    return cursor < end && *cursor >= '0' && *cursor <= '9';
}

// Marked noreturn so callers can end a path with it.
[[noreturn]] void malformed() {
    throw SQLError(SqlCode::InvalidValue, "Malformed string input to numeric conversion.");
}

// Magnitude of a mantissa, also of the width's most negative value.
template <typename T>
uint64_t magnitude(T m) noexcept {
    // Negating in unsigned arithmetic avoids overflow for the most negative value: int64 -2^63
    // gives 2^63, and int16 -32768 gives 32768.
    return m < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(m)) : static_cast<uint64_t>(m);
}

// Whether a double lies inside the width (for 64 bits: -2^63 <= x < 2^63).
template <typename T>
bool doubleInRange(double x) noexcept {
    // 2^63 is an exact double, but INT64_MAX is not, so the upper bound is exclusive. Narrower
    // limits convert to double exactly, so both bounds are inclusive there.
    if constexpr (sizeof(T) == 8)
        return x >= -9223372036854775808.0 && x < 9223372036854775808.0;
    else
        return x >= std::numeric_limits<T>::min() && x <= std::numeric_limits<T>::max();
}

}  // namespace

template <typename T>
ScaledNumber<T>::ScaledNumber(double x) : mantissa(0), scale(0) {
    // NaN compares false with both bounds: refuse it with the out-of-range
    // values, or the stepping below would never end.
    if (!doubleInRange<T>(x))
        throw MathException();
    // Each step moves one decimal digit from the fraction into the whole part: 2.5 becomes 25 at
    // scale 1. Infinities cannot reach this loop because the range check rejects them.
    while (x != std::trunc(x)) {
        const double y = x * 10;
        // Once the next product would leave the width, stepping stops, and the fraction left over
        // is cut off by the truncation below.
        if (!doubleInRange<T>(y))
            break;
        ++scale;
        x = y;
    }
    mantissa = static_cast<T>(std::trunc(x));
    // Trailing zeros that the stepping added are moved back out of the mantissa into the scale.
    normalize();
}

template <typename T>
ScaledNumber<T>::ScaledNumber(const char* text, uint64_t length, int32_t& trailingZeros)
    : mantissa(0), scale(0) {
    // Cleared first, so hex input and input with no fraction report 0.
    trailingZeros = 0;
    // The cap keeps the pointer differences and place counts below within 32 bits.
    if (length > UINT32_MAX)
        throw SQLError(SqlCode::InvalidValue,
                       "String too large for numeric conversion: %llu characters",
                       static_cast<unsigned long long>(length));
    const char* cursor = text;
    const char* const end = text + length;
    skipBlanks(cursor, end);
    bool negative = false;
    // Blanks may stand between the sign and the digits, so "- 12" parses as -12.
    if (cursor < end && (*cursor == '+' || *cursor == '-'))
        negative = *cursor++ == '-';
    skipBlanks(cursor, end);
    // A 0x or 0X prefix after the sign selects hexadecimal, and blanks may follow the prefix.
    if (end - cursor >= 2 && cursor[0] == '0' && (cursor[1] == 'x' || cursor[1] == 'X')) {
        cursor += 2;
        skipBlanks(cursor, end);
        parseHexNumber(cursor, end, negative);
    } else {
        parseDecimalBody(cursor, end, negative, trailingZeros);
    }
}

template <typename T>
void ScaledNumber<T>::parseDecimalBody(const char*& cursor, const char* end, bool negative,
                                       int32_t& trailingZeros) {
    using Parse = ScaledWidth::Parsers<T>;
    const char* start = cursor;
    // The sign picks the parser, so the whole and fractional parts each carry the number's sign.
    // The parser stops at the first non-digit, or earlier on overflow.
    mantissa = negative ? Parse::decimalNegative(cursor, end) : Parse::decimal(cursor, end);
    // consumed records whether any digit was read, so that "" and "." are malformed.
    bool consumed = cursor != start;
    if (cursor < end && *cursor == '.') {
        const char* fractionStart = ++cursor;
        uint32_t zeros = 0;
        const T fraction = negative ? Parse::fractionNegative(cursor, end, zeros)
                                    : Parse::fraction(cursor, end, zeros);
        const uint64_t taken = static_cast<uint64_t>(cursor - fractionStart);
        consumed = consumed || taken > 0;
        trailingZeros = static_cast<int32_t>(zeros);
        // zeros counts the trailing zeros the fraction parser dropped, so they add no places. For
        // "12.500", 3 digits are taken and 2 are zeros, giving scale 1. The mantissa 12 is lifted
        // to 120, the fraction 5 is added to make 125, and trailingZeros is 2.
        scale = static_cast<uint32_t>(taken - zeros);
        T lifted;
        // Overflow while lifting the whole part or adding the fraction raises MathException.
        if (!ScaledWidth::scaleUp<T, Limit>(mantissa, scale, lifted) ||
            !ScaledWidth::add<T>(lifted, fraction, mantissa))
            throw MathException();
    }
    // This starts true so that input with no exponent passes; an 'e' with no digits after it, as
    // in "1e", turns it false and makes the text malformed.
    bool exponentDigits = true;
    if (cursor < end && (*cursor == 'e' || *cursor == 'E')) {
        ++cursor;
        skipBlanks(cursor, end);
        bool negativeExponent = false;
        if (cursor < end && (*cursor == '+' || *cursor == '-'))
            negativeExponent = *cursor++ == '-';
        skipBlanks(cursor, end);
        const char* digits = cursor;
        const uint32_t n = SafeInt::parseDecimalU32(cursor, end);
        exponentDigits = cursor != digits;
        if (exponentDigits) {
            if (negativeExponent)
                applyNegativeExponent(n);
            else
                applyPositiveExponent(n);
        }
    }
    // A digit still left here means a digit run stopped because of overflow, so the error is
    // MathException and not a malformed-text error.
    if (isDecimalDigit(cursor, end))
        throw MathException();  // a digit run stopped for overflow
    skipBlanks(cursor, end);
    // Only trailing blanks may remain.
    if (cursor != end || !consumed || !exponentDigits)
        malformed();
}

template <typename T>
void ScaledNumber<T>::applyNegativeExponent(uint32_t n) {
    // A negative exponent only adds places: 1.5e-3 is (15, 1 + 3) = 0.0015. The sum is formed in
    // 64 bits so that going past 32 bits is caught.
    const uint64_t places = static_cast<uint64_t>(scale) + n;
    if (places > UINT32_MAX)
        throw MathException();
    scale = static_cast<uint32_t>(places);
}

template <typename T>
void ScaledNumber<T>::applyPositiveExponent(uint32_t n) {
    // A positive exponent first uses up places. 1.25e1 has scale 2 and becomes scale 1, giving
    // 12.5. 1.25e3 lifts the mantissa by one more place, giving 1250 at scale 0.
    if (n < scale) {
        scale -= n;
        return;
    }
    const uint32_t lift = n - scale;
    scale = 0;
    if (!ScaledWidth::scaleUp<T, Limit>(mantissa, lift, mantissa))
        throw MathException();
}

template <typename T>
void ScaledNumber<T>::rejectHexExponent() {
    throw SQLError(SqlCode::InvalidValue, "Hexadecimal exponential notation not supported.");
}

template <typename T>
void ScaledNumber<T>::parseHexNumber(const char*& cursor, const char* end, bool negative) {
    using Parse = ScaledWidth::Parsers<T>;
    const char* start = cursor;
    // Hexadecimal input is whole only: a fraction or a p exponent is refused below.
    mantissa = negative ? Parse::hexNegative(cursor, end) : Parse::hex(cursor, end);
    const bool consumed = cursor != start;
    if (cursor < end && *cursor == '.')
        throw SQLError(SqlCode::InvalidValue, "Hexadecimal fractional part not supported.");
    if (cursor < end && (*cursor == 'p' || *cursor == 'P'))
        rejectHexExponent();
    // As in the decimal case, a hex digit left over means the run stopped for overflow.
    if (cursor < end && std::isxdigit(static_cast<unsigned char>(*cursor)))
        throw MathException();
    skipBlanks(cursor, end);
    if (cursor != end || !consumed)
        malformed();
}

template <typename T>
uint32_t ScaledNumber<T>::countDigits(T m) noexcept {
    return static_cast<uint32_t>(PowersOfTen::digitsOf(magnitude(m)));
}

template <typename T>
T ScaledNumber<T>::getValueAtScale(uint32_t places) const noexcept {
    // Going to fewer places divides with truncation: (12345, 3) at 1 place gives 123. When drop is
    // Limit or more, every magnitude in the width is below the divisor, so the answer is 0.
    if (places <= scale) {
        const uint32_t drop = scale - places;
        return drop < Limit ? static_cast<T>(mantissa / ScaledWidth::powerOfTen<T>(drop)) : 0;
    }
    T lifted;
    // Going to more places multiplies the mantissa up; when the product overflows, the saturated
    // limit is returned.
    if (ScaledWidth::scaleUp<T, Limit>(mantissa, places - scale, lifted))
        return lifted;
    // Does not fit: saturate toward the number's sign.
    return mantissa < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

template <typename T>
double ScaledNumber<T>::toDouble() const noexcept {
    const double value = static_cast<double>(mantissa);
    // The power of ten is computed in double, so the result carries double rounding.
    return scale == 0 ? value : value / std::pow(10.0, static_cast<double>(scale));
}

template <typename T>
String ScaledNumber<T>::toString() const {
    // Nineteen digits, the most a 64-bit magnitude has, plus the terminator, fit in 24 bytes.
    char digits[24];
    const int count = std::snprintf(digits, sizeof(digits), "%llu",
                                    static_cast<unsigned long long>(magnitude(mantissa)));
    const uint32_t n = static_cast<uint32_t>(count);
    const char* sign = mantissa < 0 ? "-" : "";
    if (scale == 0)
        return String::fromFormat("%s%s", sign, digits);
    // With more digits than places, the point goes inside the digits: (12345, 2) gives "123.45".
    if (scale < n)
        return String::fromFormat("%s%.*s.%s", sign, static_cast<int>(n - scale), digits,
                                  digits + (n - scale));
    // Otherwise the value is below one and is written with an exponent: (25, 2) gives exponent 2 -
    // 2 + 1 = 1, "2.5e-1", and (123, 5) gives "1.23e-3". The exponent is computed in 64 bits
    // because the scale may be near UINT32_MAX.
    const uint64_t exponent = static_cast<uint64_t>(scale) - n + 1;
    if (n > 1)
        return String::fromFormat("%s%c.%se-%llu", sign, digits[0], digits + 1,
                                  static_cast<unsigned long long>(exponent));
    // A single digit takes no point: (5, 1) gives "5e-1".
    return String::fromFormat("%s%se-%llu", sign, digits,
                              static_cast<unsigned long long>(exponent));
}

template <typename T>
T ScaledNumber<T>::parseInteger(const char* text, const char*& end) {
    char* stop = nullptr;
    // errno is cleared so that a leftover ERANGE from an earlier call is not read as overflow.
    errno = 0;
    T value;
    if constexpr (sizeof(T) == 8) {
        const long long parsed = std::strtoll(text, &stop, 10);
        if (errno == ERANGE)
            throw MathException();
        value = static_cast<T>(parsed);
    } else {
        const long parsed = std::strtol(text, &stop, 10);
        // strtol can return values outside a 16-bit width without setting ERANGE, so the range is
        // checked separately.
        if (errno == ERANGE || !ScaledWidth::inRange<T>(parsed))
            throw MathException();
        value = static_cast<T>(parsed);
    }
    end = stop;
    return value;
}

template <typename T>
void ScaledNumber<T>::normalize() noexcept {
    // Trailing zeros move into the scale: (1500, 2) becomes (15, 0). A zero mantissa always
    // divides evenly, so zero ends at scale 0.
    while (scale > 0 && mantissa % 10 == 0) {
        mantissa = static_cast<T>(mantissa / 10);
        --scale;
    }
}

template <typename T>
bool ScaledNumber<T>::scaleUp(uint32_t places) noexcept {
    return ScaledWidth::scaleUp<T, Limit>(mantissa, places, mantissa);
}

template <typename T>
bool ScaledNumber<T>::setScale(int64_t places) {
    // A non-negative count only replaces the scale and leaves the mantissa untouched, which
    // reinterprets the value. UINT32_MAX itself is refused.
    if (places >= 0 && places < UINT32_MAX) {
        scale = static_cast<uint32_t>(places);
        return true;
    }
    if (places < 0 && places >= -static_cast<int64_t>(UINT32_MAX)) {
        // A negative count multiplies the mantissa up and sets the scale to 0: (7, 0) with -2
        // becomes (700, 0). Overflow raises MathException.
        if (!ScaledWidth::scaleUp<T, Limit>(mantissa, static_cast<uint64_t>(-places), mantissa))
            throw MathException();
        scale = 0;
        return true;
    }
    throw MathException();
}

namespace {

// m rounded half away from zero after dropping `drop` digits (drop <= the
// width's count of powers): the first dropped digit decides.
template <typename T, uint32_t Limit>
T roundedDrop(T m, uint32_t drop) noexcept {
    // When drop equals Limit, 10^Limit does not fit the width. Magnitudes in 16 and 32 bits (32768
    // and 2^31) stay below half of it, so they round to 0.
    if (drop == Limit) {
        // Only 64-bit mantissas of 5 x 10^18 or more reach half of 10^19.
        if constexpr (Limit == 19)
            return magnitude(m) >= 5000000000000000000ULL ? static_cast<T>(m < 0 ? -1 : 1) : 0;
        return 0;
    }
    // Callers pass drop of at least 1, so drop - 1 is a valid power. For m = 1235 and drop 2, the
    // quotient is 12 and the first dropped digit is 35 / 10 = 3, giving 12.
    const T power = ScaledWidth::powerOfTen<T>(drop);
    const T quotient = static_cast<T>(m / power);
    const T firstDropped = static_cast<T>((m % power) / ScaledWidth::powerOfTen<T>(drop - 1));
    // C++ remainders take the dividend's sign, so a negative m has a negative first dropped digit.
    // For -1250 and drop 2, -50 / 10 = -5 is below -4, giving -13.
    if (m >= 0 && firstDropped > 4)
        return static_cast<T>(quotient + 1);
    if (m < 0 && firstDropped < -4)
        return static_cast<T>(quotient - 1);
    return quotient;
}

}  // namespace

template <typename T>
void ScaledNumber<T>::reduceScale(uint32_t places) noexcept {
    // Nothing is done when the number already has no more than the asked places.
    if (places >= scale)
        return;
    const uint32_t drop = scale - places;
    // Dropping more than Limit digits leaves a magnitude below half a unit, so the result is zero.
    if (drop > Limit) {
        mantissa = 0;
        scale = 0;
        return;
    }
    mantissa = roundedDrop<T, Limit>(mantissa, drop);
    scale = places;
}

template <typename T>
ScaledResult ScaledNumber<T>::round(uint32_t places) const {
    // The rounding works on a copy so that this number stays const; makeValue then normalizes the
    // result.
    ScaledNumber copy(*this);
    copy.reduceScale(places);
    ScaledResult result;
    makeValue(result, copy.mantissa, copy.scale);
    return result;
}

template <typename T>
ScaledResult ScaledNumber<T>::round(int32_t places) const {
    ScaledResult result;
    // Asking for at least as many places as the number has leaves it unchanged.
    if (places >= 0 && static_cast<uint32_t>(places) >= scale) {
        makeValue(result, mantissa, scale);
        return result;
    }
    // Negative places round to tens, hundreds and so on: (12345, 0) rounded at -2 drops 2 digits
    // to 123, which is lifted back to 12300 at scale 0.
    const int64_t drop = static_cast<int64_t>(scale) - places;
    if (drop > Limit) {
        makeValue(result, 0, 0);
        return result;
    }
    const T rounded = roundedDrop<T, Limit>(mantissa, static_cast<uint32_t>(drop));
    if (places >= 0) {
        makeValue(result, rounded, static_cast<uint32_t>(places));
        return result;
    }
    T lifted;
    // The rounded number is lifted back by -places digits so that it keeps its magnitude.
    if (ScaledWidth::scaleUp<T, Limit>(rounded, static_cast<uint64_t>(-places), lifted)) {
        makeValue(result, lifted, 0);
        return result;
    }
    // The rounded number no longer fits the width: give it exactly.
    result.exact = true;
    result.decimal.set(static_cast<int64_t>(rounded), 0);
    result.decimal.rescale(static_cast<uint32_t>(-places));
    result.decimal.setScale(0);
    result.decimal.countDigits();
    return result;
}

template <typename T>
T ScaledNumber<T>::truncate() const noexcept {
    // C++ division truncates toward zero. With a scale of Limit or more, the value lies strictly
    // between -1 and 1, so its whole part is 0.
    return scale < Limit ? static_cast<T>(mantissa / ScaledWidth::powerOfTen<T>(scale)) : 0;
}

template <typename T>
T ScaledNumber<T>::floor() const noexcept {
    if (scale == 0)
        return mantissa;
    if (scale < Limit) {
        // The remainder is tested: a number made from text may end in zeros.
        const T power = ScaledWidth::powerOfTen<T>(scale);
        const T quotient = static_cast<T>(mantissa / power);
        // A negative number with a nonzero remainder steps down: (-125, 1) gives -13, while (-120,
        // 1) gives -12.
        return mantissa < 0 && mantissa % power != 0 ? static_cast<T>(quotient - 1) : quotient;
    }
    // With a scale of Limit or more, the value lies strictly between -1 and 1, so a negative
    // mantissa floors to -1.
    return mantissa < 0 ? -1 : 0;
}

template <typename T>
T ScaledNumber<T>::ceil() const noexcept {
    if (scale == 0)
        return mantissa;
    if (scale < Limit) {
        const T power = ScaledWidth::powerOfTen<T>(scale);
        const T quotient = static_cast<T>(mantissa / power);
        // A positive number with a nonzero remainder steps up: (125, 1) gives 13. With a scale of
        // Limit or more, a positive value ceils to 1.
        return mantissa > 0 && mantissa % power != 0 ? static_cast<T>(quotient + 1) : quotient;
    }
    return mantissa > 0 ? 1 : 0;
}

template <typename T>
bool ScaledNumber<T>::fits(uint32_t precision, uint32_t places) const noexcept {
    // The number is first rounded to the allowed places; after that the copy's scale is no more
    // than places, so the second call does not recurse again.
    if (places < scale) {
        ScaledNumber copy(*this);
        copy.reduceScale(places);
        return copy.fits(precision, places);
    }
    const uint32_t digits = mantissa == 0 ? 0 : countDigits(mantissa);
    const int64_t wholeDigits = digits > scale ? static_cast<int64_t>(digits) - scale : 0;
    // The whole digits must fit in precision minus places. 123.45, which is (12345, 2), has 3
    // whole digits, so it fits (5, 2) but not (4, 2).
    return wholeDigits <= static_cast<int64_t>(precision) - places;
}

template <typename T>
int ScaledNumber<T>::compareTo(const ScaledNumber& other) const noexcept {
    auto order = [](T a, T b) { return (a > b) - (a < b); };
    // With equal scales, the mantissas compare directly. Otherwise the operand with fewer places
    // is lifted to the other's scale.
    if (scale == other.scale)
        return order(mantissa, other.mantissa);
    T lifted;
    if (scale < other.scale) {
        if (!ScaledWidth::scaleUp<T, Limit>(mantissa, other.scale - scale, lifted))
            return order(mantissa, 0);
        return order(lifted, other.mantissa);
    }
    if (!ScaledWidth::scaleUp<T, Limit>(other.mantissa, scale - other.scale, lifted))
        return -order(other.mantissa, 0);
    return order(mantissa, lifted);
}

template <typename T>
int ScaledNumber<T>::compareTo(T other) const noexcept {
    T lifted;
    // The integer is lifted to this number's scale. On overflow the integer's magnitude is larger,
    // so a positive integer makes this smaller and a negative one makes it larger. Zero never
    // overflows.
    if (!ScaledWidth::scaleUp<T, Limit>(other, scale, lifted))
        return other > 0 ? -1 : 1;
    return (mantissa > lifted) - (mantissa < lifted);
}

template <typename T>
void ScaledNumber<T>::makeValue(ScaledResult& value, T m, uint32_t places) {
    ScaledNumber number(m, places);
    number.normalize();
    value.exact = false;
    value.decimal.clear();
    value.mantissa = number.mantissa;
    value.scale = number.scale;
}

// These explicit instantiations match the extern template declarations in the header.
template class ScaledNumber<int16_t>;
template class ScaledNumber<int32_t>;
template class ScaledNumber<int64_t>;

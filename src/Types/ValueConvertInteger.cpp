// A value read as a 64-bit integer at a requested scale, checked against the
// range of a target width; the narrower getters, precision and scale.
#include <cmath>
#include <cstring>

#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueErrors.h"

using SQLEngine::SQLError;

namespace {

// Only reached for SmallInt and Integer targets: the value saturates at the limit on its sign's
// side, int16 for SmallInt and int32 otherwise.
int64_t clampTo(Type target, int64_t r) {
    if (target == Type::SmallInt)
        return r < 0 ? INT16_MIN : INT16_MAX;
    return r < 0 ? INT32_MIN : INT32_MAX;
}

// The value fits if it survives a round trip through the narrower type. BigInt and every other
// target always fit.
bool fitsWidth(Type target, int64_t r) {
    if (target == Type::SmallInt)
        return r == static_cast<int16_t>(r);
    if (target == Type::Integer)
        return r == static_cast<int32_t>(r);
    return true;
}

// The range and scale rule shared by every exact source (r at scale d).
int64_t finish(Type own, int64_t r, int32_t d, int32_t a, Type target, bool saturate) {
    // r at scale d is re-expressed at the requested scale a; no scaling is done when the two
    // scales match.
    int64_t q = a == d ? r : Util::scaleByPowerOfTen(r, d, a, true);
    // For the narrow targets, an out-of-range value either throws or, when saturate is set, is
    // clamped to the target's limit.
    if (target == Type::SmallInt || target == Type::Integer) {
        if (!fitsWidth(target, q)) {
            if (!saturate)
                throw SQLError(SqlCode::ConversionError,
                               "Numeric overflow converting %s %I64d to %s", sqlTypeName(own), r,
                               sqlTypeName(target));
            return clampTo(target, q);
        }
        return q;
    }
    // Raising a BigInt to a higher scale can overflow. If scaling the result back to d does not
    // give r again, the upscaled value was lost, and the conversion throws unless saturate is set.
    if (target == Type::BigInt && d < a && !saturate && Util::scaleByPowerOfTen(q, a, d, true) != r)
        throw SQLError(SqlCode::ConversionError, "can't convert %I64d to %s scale %d", r, "bigint",
                       a);
    return q;
}

// NaN is rejected even when saturate is set. The value is scaled by 10^a and rounded half away
// from zero by adding ±0.5 before truncating, so 1.5 becomes 2 and -1.5 becomes -2.
int64_t fromDouble(Type own, double x, int32_t a, Type target, bool saturate) {
    if (std::isnan(x))
        throw SQLError(SqlCode::ConversionError, "Numeric overflow converting %s %s to %s",
                       sqlTypeName(own), "nan", "bigint");
    double y = a == 0 ? x : x * std::pow(10.0, a);
    if (y > 0)
        y += 0.5;
    else if (y < 0)
        y -= 0.5;
    // The test is negated so that infinities also fail it: the upper bound 2^63 is excluded and
    // the lower bound -2^63 is allowed. Saturation picks its limit from the sign of x.
    if (!(y < 9223372036854775808.0 && y >= -9223372036854775808.0)) {
        if (!saturate)
            throw SQLError(SqlCode::ConversionError, "Numeric overflow converting %s %g to %s",
                           sqlTypeName(own), y, "bigint");
        return x >= 0 ? INT64_MAX : INT64_MIN;
    }
    int64_t r = static_cast<int64_t>(y);
    checkIntegerNarrowing(own, target, r);
    return r;
}

}  // namespace

// Each case sets r at scale d and leaves the range and scale rules to finish. Doubles, binary
// buffers and Null return directly instead.
int64_t Value::convertToInteger(int32_t a, Type target, bool saturate) const {
    int64_t r;
    int32_t d;
    switch (type) {
    // Text is parsed on a copy. A Numeric with more decimals than a is rounded to a first, then
    // read back at its own scale as BigInt, and finish rescales it to a.
    case Type::String:
    case Type::Char:
    case Type::VarChar: {
        Value copy;
        copy.assign(*this);
        if (!copy.parseNumber(nullptr, false))
            raiseUnconvertibleString(store.buffer.data, static_cast<size_t>(store.buffer.length),
                                     target);
        if (copy.type == Type::Numeric && a < static_cast<int32_t>(copy.getNumeric().getScale())) {
            ArbitraryDecimal rounded(copy.getNumeric());
            rounded.round(a);
            copy.setNumeric(&rounded);
        }
        d = copy.getScale();
        r = copy.convertToInteger(d, Type::BigInt, saturate);
        break;
    }
    case Type::SmallInt:
        r = store.smallInt.value;
        d = store.smallInt.scale;
        break;
    case Type::Integer:
        r = store.integer.value;
        d = store.integer.scale;
        break;
    case Type::BigInt:
    case Type::ScaledNumeric:
        r = store.bigInt.value;
        d = store.bigInt.scale;
        break;
    case Type::Float:
    case Type::Double:
        return fromDouble(type, store.doubleValue, a, target, saturate);
    case Type::Date:
    case Type::Timestamp:
    case Type::Time:
        r = store.time.value;
        d = store.time.scale;
        break;
    // If the unscaled integer fits 64 bits, it is used with the decimal's own scale. When
    // saturating, rescaling to a smaller requested scale may bring it into range; otherwise the
    // result clamps by sign. When not saturating, the value is rounded to scale 0 and must then
    // fit.
    case Type::Numeric: {
        const ArbitraryDecimal& decimal = getNumeric();
        if (decimal.fitsInt64(0)) {
            r = decimal.getInt64();
            d = static_cast<int32_t>(decimal.getScale());
            break;
        }
        if (saturate) {
            if (a >= 0 && a < static_cast<int32_t>(decimal.getScale())) {
                Value copy;
                ArbitraryDecimal rescaled(decimal);
                rescaled.rescale(static_cast<uint32_t>(a));
                copy.setNumeric(&rescaled);
                if (copy.getNumeric().fitsInt64(0))
                    return copy.convertToInteger(a, target, saturate);
            }
            return decimal.sign() < 0 ? INT64_MIN : INT64_MAX;
        }
        ArbitraryDecimal rounded(decimal);
        rounded.round(0);
        if (!rounded.fitsInt64(0))
            throw SQLError(SqlCode::ConversionError, "Numeric overflow converting %s to %s",
                           decimal.toString().getString(), sqlTypeName(target));
        r = rounded.getInt64();
        d = 0;
        break;
    }
    // At most 8 bytes are read, most significant first, so {0x01, 0x02} reads as 258. A longer
    // buffer raises an error.
    case Type::Bytes:
    case Type::BinaryString:
    case Type::BinaryVaryingString: {
        uint64_t length = store.buffer.length;
        if (length > 8)
            raiseUnconvertibleString(store.buffer.data, static_cast<size_t>(length), target);
        uint64_t bits = 0;
        for (uint64_t i = 0; i < length; ++i)
            bits = bits << 8 | static_cast<uint8_t>(store.buffer.data[i]);
        r = static_cast<int64_t>(bits);
        checkIntegerNarrowing(type, target, r);
        return r;
    }
    case Type::Null:
        return 0;
    case Type::Boolean:
        r = store.boolean ? 1 : 0;
        d = 0;
        break;
    default:
        raiseConversionNotImplemented(type, target);
    }
    return finish(type, r, d, a, target, saturate);
}

// The conversion does not saturate, so a value outside int16 throws instead of being clamped.
int16_t Value::getSmallInt(int32_t scale) const {
    return static_cast<int16_t>(convertToInteger(scale, Type::SmallInt, false));
}

int32_t Value::getInteger(int32_t scale) const {
    return static_cast<int32_t>(convertToInteger(scale, Type::Integer, false));
}

int8_t Value::getByte() const {
    // Every type at scale 0, so a scaled 1.5 reads as 2; the low byte is kept.
    Type own = type == Type::SmallInt || type == Type::Integer ? type : Type::BigInt;
    return static_cast<int8_t>(convertToInteger(0, own, false));
}

// Counts the decimal digits of the unscaled magnitude, negating through uint64 so that INT64_MIN
// is handled. The result is at least the scale, so 0.05, held as 5 at scale 2, gives 2, and zero
// gives its scale.
int32_t Value::getPrecision() const {
    switch (type) {
    case Type::SmallInt:
    case Type::Integer:
    case Type::BigInt:
    case Type::ScaledNumeric: {
        int32_t scale = getScale();
        int64_t m = convertToInteger(scale, Type::BigInt, true);
        uint64_t magnitude = m < 0 ? 0 - static_cast<uint64_t>(m) : static_cast<uint64_t>(m);
        int32_t digits = 0;
        for (; magnitude != 0; magnitude /= 10)
            ++digits;
        return digits > scale ? digits : scale;
    }
    case Type::Numeric: {
        int32_t scale = static_cast<int32_t>(getNumeric().getScale());
        int32_t digits = getNumeric().getDigitCount();
        return digits > scale ? digits : scale;
    }
    default:
        return 0;
    }
}

// Integer digits (precision minus own scale) plus the requested scale must not exceed 19. For
// example, 123.45 has 3 integer digits, so it fits at scale 16 but not at 17.
bool Value::fitsScaledInt64(int32_t scale) const {
    switch (type) {
    case Type::SmallInt:
    case Type::Integer:
    case Type::BigInt:
    case Type::ScaledNumeric:
        return static_cast<int64_t>(scale) + getPrecision() - getScale() <= 19;
    default:
        return false;
    }
}

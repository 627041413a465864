// Square root, power, absolute value, floor, ceiling and rounding of a
// value; bitwise operations; the hash that agrees with comparison.
#include <xxhash.h>

#include <cmath>
#include <vector>

#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueErrors.h"

using SQLEngine::SQLError;

namespace {

enum Function { SquareRoot = 0, Power = 1, Absolute = 2, Floor = 3, Ceiling = 4, Round = 5 };

double checkedResult(double x) {
    if (!std::isfinite(x))
        throw SQLError(SqlCode::InvalidValue, "numeric value out of range");
    return x;
}

// Fewest bytes, 1 to 8, whose sign-extended low part equals r: 127 and -1 need one byte, while 128
// needs two, since its low byte read as signed is -128.
int minBytesOfInt64(int64_t r) {
    int k = 1;
    while (k < 8) {
        int64_t low = r << (64 - 8 * k) >> (64 - 8 * k);
        if (low == r)
            break;
        ++k;
    }
    return k;
}

}  // namespace

// Applies the function in place. Null stays Null, and text or bytes are first parsed as a number.
// Inexact kinds, and every square root or power, go through double; exact kinds otherwise go
// through ArbitraryDecimal. Each path that stores a result keeps the declared type.
void Value::mathFunction(int function, int32_t digits, const Value* other) {
    if (type == Type::Null)
        return;
    if (TypeUtil::isCharacterType(type) || type == Type::Bytes)
        toNumber();
    // b is the scale that an integer-kind result of the double path gets: the value's own scale,
    // but 0 after floor or ceiling.
    int32_t b = getScale();
    if (function == Floor || function == Ceiling)
        b = 0;
    if (function == Round) {
        // Rounding keeps digits places, or none when digits is negative; a whole number rounded to
        // zero or more places is already its own answer.
        b = digits > 0 ? digits : 0;
        if (digits >= 0 && TypeUtil::isIntegerType(type) && getScale() == 0)
            return;
    }
    const Type declared = declaredType;
    bool exact = needsExactArithmetic();
    // Integer absolute value without exact arithmetic negates the mantissa and keeps its scale, so
    // -150 at scale 2 gives 150 at scale 2; INT64_MIN has no positive int64 and goes to the exact
    // path.
    if (!exact && TypeUtil::isIntegerType(type) && function == Absolute) {
        int64_t m = convertToInteger(getScale(), Type::BigInt, false);
        if (m != INT64_MIN) {
            Value magnitude;
            magnitude.setBigInt(m < 0 ? -m : m, 0);
            magnitude.store.bigInt = {m < 0 ? -m : m, getScale()};
            convertFrom(type, getScale(), magnitude, nullptr, -1, false);
            declaredType = declared;
            return;
        }
        exact = true;
    }
    const bool doubleKind = type == Type::Float || type == Type::Double;
    if (!exact && !TypeUtil::isIntegerType(type) && !doubleKind)
        raiseTargetNotImplemented(type);
    // Square root and power are computed in double even for exact kinds; a Power call without
    // other raises x to 1.0, which leaves x unchanged.
    if (!exact || function == SquareRoot || function == Power) {
        double x = getDouble();
        double y;
        switch (function) {
        case SquareRoot:
            y = std::sqrt(x);
            break;
        case Power:
            y = std::pow(x, other ? other->getDouble() : 1.0);
            break;
        case Absolute:
            y = std::fabs(x);
            break;
        case Floor:
            y = std::floor(x);
            break;
        case Ceiling:
            y = std::ceil(x);
            break;
        default: {
            // Rounds at 10^digits: 2.345 with digits 2 becomes 234.5, is rounded by Util::round
            // and divided back; digits -2 rounds to hundreds.
            double factor = std::pow(10.0, digits);
            y = Util::round(x * factor) / factor;
            break;
        }
        }
        // Throws InvalidValue when y is NaN or infinite, as the square root of a negative number
        // or an overflowing power gives.
        checkedResult(y);
        if (function == SquareRoot || function == Power || doubleKind) {
            const Type own = function == SquareRoot || function == Power ? Type::Double : type;
            setDouble(y);
            type = own;
            declaredType = declared;
            return;
        }
        // An integer kind takes y back as a mantissa at scale b, so floor of 3.75 gives y = 3, b =
        // 0 and mantissa 3.
        double scaled = Util::round(y * std::pow(10.0, b));
        // The range is [-2^63, 2^63): 2^63 itself does not fit int64, so a mantissa that large
        // goes to an exact decimal rounded to b places.
        if (scaled < 9223372036854775808.0 && scaled >= -9223372036854775808.0) {
            setBigInt(static_cast<int64_t>(scaled), b);
        } else {
            ArbitraryDecimal decimal;
            decimal.fromDouble(y);
            decimal.round(b);
            setNumeric(&decimal);
        }
        declaredType = declared;
        return;
    }
    ArbitraryDecimal decimal;
    getDecimal(decimal, -1);
    switch (function) {
    case Absolute:
        decimal.abs();
        break;
    case Floor:
        decimal.floor();
        break;
    case Ceiling:
        decimal.ceiling();
        break;
    default:
        decimal.round(digits);
        break;
    }
    setNumeric(&decimal);
    declaredType = declared;
}

// Both sides are read as BIGINT at scale 0 and combined with OR (0), AND (1) or XOR (2); the
// result is a BigInt unless this value is a binary type, in which case it becomes big-endian
// bytes.
void Value::bitwiseOperation(const Value& other, int operation) {
    int64_t a;
    int64_t b;
    try {
        a = convertToInteger(0, Type::BigInt, false);
    } catch (const SQLError&) {
        if (operation == 0 && TypeUtil::isCharacterType(other.type))
            throw SQLError(
                SqlCode::InvalidValue,
                "Bitwise OR on string types not supported.  Perhaps you want the concatenation "
                "operator \"||\"?");
        throw SQLError(SqlCode::InvalidValue,
                       "Bitwise operation first parameter type %s cannot be converted to a BIGINT",
                       sqlTypeName(type));
    }
    try {
        b = other.convertToInteger(0, Type::BigInt, false);
    } catch (const SQLError&) {
        throw SQLError(SqlCode::InvalidValue,
                       "Bitwise operation second parameter type %s cannot be converted to a BIGINT",
                       sqlTypeName(other.type));
    }
    int64_t r;
    switch (operation) {
    case 0:
        r = a | b;
        break;
    case 1:
        r = a & b;
        break;
    case 2:
        r = a ^ b;
        break;
    default:
        throw SQLError(SqlCode::InternalError, "Internal error: failed %s %s, file %s, line %d",
                       "check", "Invalid bitwise operation", __FILE__, __LINE__);
    }
    if (!TypeUtil::isBinaryType(type)) {
        setBigInt(r, 0);
        return;
    }
    uint64_t k;
    // Two binary sides give the longer of their lengths; a non-binary right side gives just the
    // bytes r needs, so r = 128 takes two.
    if (TypeUtil::isBinaryType(other.type)) {
        uint64_t left = getStringLength();
        uint64_t right = other.getStringLength();
        k = left > right ? left : right;
    } else {
        k = static_cast<uint64_t>(minBytesOfInt64(r));
    }
    char* bytes = setBuffer(Type::Bytes, k);
    // Big-endian order: the lowest byte goes last, so r = 0x0102 with k = 2 writes 0x01 and then
    // 0x02.
    for (uint64_t i = 0; i < k; ++i)
        bytes[k - 1 - i] = static_cast<char>(static_cast<uint64_t>(r) >> (8 * i));
}

// Null stays Null; any other value is read as an integer at scale 0 and complemented into a
// BigInt, so 5 becomes -6.
void Value::bitwiseNot() {
    if (type == Type::Null)
        return;
    setBigInt(~convertToInteger(0, type, true), 0);
}

// Values that compare equal hash alike. Numeric values, and integer kinds hashed as Numeric, are
// hashed through the exported bytes of an ArbitraryDecimal. Decimals and integers share one XXH64
// seed, and text and bytes share another.
uint64_t Value::hash(Type asType) const {
    const bool decimalGroup =
        type == Type::Numeric ||
        (asType == Type::Numeric && (TypeUtil::isIntegerType(type) || type == Type::ScaledNumeric));
    if (decimalGroup) {
        ArbitraryDecimal decimal;
        getDecimal(decimal, 38);
        std::vector<uint8_t> bytes(decimal.byteSize());
        uint32_t length = decimal.exportBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return XXH64(bytes.data(), length, 0x2D8ADB01);
    }
    if (TypeUtil::isCharacterType(type)) {
        uint64_t length = store.buffer.length;
        // Trailing spaces are dropped, so 'ab' and 'ab  ' hash alike.
        while (length > 0 && store.buffer.data[length - 1] == ' ')
            --length;
        return XXH64(store.buffer.data, static_cast<size_t>(length), 0x2D8ADB03);
    }
    if (TypeUtil::isBinaryType(type))
        return XXH64(store.buffer.data, static_cast<size_t>(store.buffer.length), 0x2D8ADB03);
    if (TypeUtil::isIntegerType(type) || type == Type::ScaledNumeric ||
        TypeUtil::isDateTimeType(type)) {
        // Integer, scaled and date/time kinds hash their value read at scale 0, so values that
        // differ only in their fraction digits can share a hash.
        int64_t whole = convertToInteger(0, Type::BigInt, true);
        return XXH64(&whole, sizeof whole, 0x2D8ADB01);
    }
    if (type == Type::Boolean)
        return store.boolean;
    throw SQLError(SqlCode::InternalError, "Internal error: failed %s %s, file %s, line %d",
                   "postcondition", "false", __FILE__, __LINE__);
}

// A value read as a double, an exact decimal, a 64-bit scaled number, a
// boolean or raw bytes; the number a text spells and the common number type
// of two values.
#include <locale.h>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Types/MathException.h"
#include "Types/ScaledNumber.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueErrors.h"
#include "Types/ValueScaling.h"

using SQLEngine::SQLError;

namespace {

// Numbers are read in the C locale, whatever locale the process runs in.
locale_t cLocale() {
    // The locale object is created on the first call and kept for the life of the process.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The copy gives strtod_l a terminated string. Trailing whitespace is skipped, and then every one
// of the length bytes must have been consumed, so "1.5 " parses but "1.5x" and text holding a zero
// byte raise an error.
double parseDouble(const char* text, uint64_t length) {
    String copy(static_cast<size_t>(length), text);
    const char* start = copy.getString();
    char* end = nullptr;
    double x = strtod_l(start, &end, cLocale());
    bool consumed = end != start;
    while (consumed && *end && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (!consumed || static_cast<uint64_t>(end - start) != length) {
        raiseUnconvertibleString(text, static_cast<size_t>(length), Type::Double);
    }
    return x;
}

thread_local uint64_t numericBytes;  // getBinary's 8 bytes of a Numeric

}  // namespace

// Any non-character type gives false without looking at its contents.
bool Value::equalsIgnoreCase(const char* text) const {
    if (!TypeUtil::isCharacterType(type))
        return false;
    return String::equalsIgnoreCase(static_cast<size_t>(store.buffer.length), store.buffer.data,
                                    text);
}

// Text accepts "true" or "false" in any case, or a single "1" or "0". Integer types are read at
// scale 0 and must be exactly 0 or 1. Other types, and text that matched none of these, are
// rendered into a 128-byte buffer and tested against the same words.
bool Value::getBoolean() const {
    switch (type) {
    case Type::Null:
        return false;
    case Type::Boolean:
        return store.boolean != 0;
    case Type::String:
    case Type::Char:
    case Type::VarChar:
        if (equalsIgnoreCase("true"))
            return true;
        if (equalsIgnoreCase("false"))
            return false;
        if (store.buffer.length == 1 &&
            (store.buffer.data[0] == '1' || store.buffer.data[0] == '0'))
            return store.buffer.data[0] == '1';
        break;
    case Type::SmallInt:
    case Type::Integer:
    case Type::BigInt: {
        int64_t v = convertToInteger(0, type, false);
        if (v == 0 || v == 1)
            return v == 1;
        throw SQLError(SqlCode::ConversionError, "error converting to boolean from '%I64d'", v);
    }
    default:
        break;
    }
    char text[128];
    uint64_t length = toBuffer(sizeof text, text, nullptr);
    if (String::equalsIgnoreCase(static_cast<size_t>(length), text, "true"))
        return true;
    if (String::equalsIgnoreCase(static_cast<size_t>(length), text, "false"))
        return false;
    if (length == 1 && (text[0] == '1' || text[0] == '0'))
        return text[0] == '1';
    throw SQLError(SqlCode::ConversionError, "error converting to boolean from '%.*s' of type %s",
                   static_cast<int>(length), text, sqlTypeName(type));
}

// Exact integers and temporal values are read as BigInt at their own scale, saturating, and then
// scaled down as doubles. Text must parse completely, and Bytes go through an exact decimal.
double Value::getDouble() const {
    switch (type) {
    case Type::Null:
        return 0;
    case Type::Boolean:
        return store.boolean ? 1 : 0;
    case Type::Float:
    case Type::Double:
        return store.doubleValue;
    case Type::String:
    case Type::Char:
    case Type::VarChar:
        return parseDouble(store.buffer.data ? store.buffer.data : "", store.buffer.length);
    case Type::SmallInt:
    case Type::Integer:
    case Type::BigInt:
    case Type::Date:
    case Type::Timestamp:
    case Type::Time: {
        int32_t scale = getScale();
        return scaleDouble(static_cast<double>(convertToInteger(scale, Type::BigInt, true)), scale);
    }
    case Type::Numeric:
        return getNumeric().toDouble();
    case Type::ScaledNumeric:
        return ScaledNumber<int64_t>(store.bigInt.value, static_cast<uint32_t>(store.bigInt.scale))
            .toDouble();
    case Type::Bytes: {
        ArbitraryDecimal decimal;
        getDecimal(decimal, 0);
        return decimal.toDouble();
    }
    default:
        raiseConversionNotImplemented(type, Type::Double);
    }
}

void Value::getDecimal(ArbitraryDecimal& out, int32_t a) const {
    switch (type) {
    case Type::Null:
        out.set(int64_t{0}, 0);
        break;
    case Type::Boolean:
        out.set(int64_t{store.boolean ? 1 : 0}, 0);
        break;
    case Type::SmallInt:
    case Type::Integer:
    case Type::BigInt:
    case Type::ScaledNumeric: {
        int32_t scale = getScale();
        out.set(convertToInteger(scale, Type::BigInt, true), scale);
        break;
    }
    case Type::Float:
    case Type::Double:
        // A double that fromDouble cannot hold as a decimal ends in a conversion error.
        if (!out.fromDouble(store.doubleValue))
            throw SQLError(SqlCode::ConversionError, "Numeric overflow converting %s %g to %s",
                           sqlTypeName(type), store.doubleValue, "numeric");
        break;
    case Type::Numeric:
        out.copy(getNumeric());
        break;
    case Type::String:
    case Type::Char:
    case Type::VarChar:
    case Type::Bytes: {
        Value copy;
        copy.assign(*this);
        if (!copy.parseNumber(nullptr, false)) {
            if (type == Type::Bytes)
                raiseConversionNotImplemented(Type::Bytes, Type::Numeric);
            raiseUnconvertibleString(store.buffer.data, static_cast<size_t>(store.buffer.length),
                                     Type::Numeric);
        }
        copy.getDecimal(out, a);
        return;
    }
    default:
        raiseConversionNotImplemented(type, Type::Numeric);
    }
    if (a < 0)
        return;
    if (a < static_cast<int32_t>(out.getScale()))
        out.round(a);
    else if (a > static_cast<int32_t>(out.getScale()))
        out.rescale(static_cast<uint32_t>(a));
}

// Returns a mantissa and scale pair. Doubles go through ScaledNumber, whose MathException becomes
// a conversion error. Text recurses on a parsed copy. Integer types and Numeric pass through
// foldTrailingZeros before returning.
TimeValue Value::getScaledNumeric() const {
    int64_t m;
    int32_t scale;
    switch (type) {
    case Type::Null:
        return {0, 0};
    case Type::Boolean:
        return {store.boolean ? 1 : 0, 0};
    case Type::ScaledNumeric:
        return {store.bigInt.value, store.bigInt.scale};
    case Type::SmallInt:
    case Type::Integer:
    case Type::BigInt:
        scale = getScale();
        m = convertToInteger(scale, Type::BigInt, true);
        break;
    case Type::Float:
    case Type::Double:
        try {
            ScaledNumber<int64_t> scaled(store.doubleValue);
            return {scaled.getMantissa(), static_cast<int32_t>(scaled.getScale())};
        } catch (const MathException&) {
            throw SQLError(SqlCode::ConversionError, "Numeric overflow converting %s %g to Decimal",
                           sqlTypeName(type), store.doubleValue);
        }
    case Type::Numeric: {
        const ArbitraryDecimal& decimal = getNumeric();
        // Only an integer part that fits 64 bits has a scaled form.
        if (!decimal.fitsInt64(0))
            throw SQLError(SqlCode::ConversionError, "Numeric overflow converting %s to %s",
                           decimal.toString().getString(), sqlTypeName(Type::ScaledNumeric));
        m = decimal.getInt64();
        scale = static_cast<int32_t>(decimal.getScale());
        break;
    }
    case Type::String:
    case Type::Char:
    case Type::VarChar: {
        Value copy;
        copy.assign(*this);
        if (!copy.parseNumber(nullptr, false))
            raiseUnconvertibleString(store.buffer.data, static_cast<size_t>(store.buffer.length),
                                     Type::ScaledNumeric);
        return copy.getScaledNumeric();
    }
    default:
        raiseConversionNotImplemented(type, Type::ScaledNumeric);
    }
    foldTrailingZeros(m, scale);
    return {m, scale};
}

// *bytes points into this value's own storage for the fixed-width types, so it stays valid only
// while the value is unchanged. For text and buffers, a null data pointer becomes "".
uint64_t Value::getBinary(const char** bytes) const {
    switch (type) {
    case Type::Null:
        *bytes = "";
        return 0;
    case Type::String:
    case Type::Char:
    case Type::VarChar:
    case Type::Bytes:
    case Type::BinaryString:
    case Type::BinaryVaryingString:
        *bytes = store.buffer.data ? store.buffer.data : "";
        return store.buffer.length;
    case Type::SmallInt:
        *bytes = reinterpret_cast<const char*>(&store.smallInt.value);
        return static_cast<uint64_t>(minByteSize());
    case Type::Integer:
        *bytes = reinterpret_cast<const char*>(&store.integer.value);
        return static_cast<uint64_t>(minByteSize());
    case Type::BigInt:
        *bytes = reinterpret_cast<const char*>(&store.bigInt.value);
        return static_cast<uint64_t>(minByteSize());
    case Type::Float:
    case Type::Double:
        *bytes = reinterpret_cast<const char*>(&store.doubleValue);
        return 8;
    case Type::Boolean:
        *bytes = reinterpret_cast<const char*>(&store.boolean);
        return 1;
    case Type::Numeric: {
        // Only the decimal's unscaled integer is used, and anything wider than 64 bits is
        // rejected.
        mpz_srcptr integer = getNumeric().getInteger();
        if (mpz_sizeinbase(integer, 2) > 64)
            throw SQLError(SqlCode::InvalidValue,
                           "Unable to get binary representation of numeric values greater than 8 "
                           "bytes in size");
        // The magnitude, least significant byte first like the integers; the
        // bytes live per thread until the next such call.
        numericBytes = mpz_sgn(integer) == 0 ? 0 : mpz_getlimbn(integer, 0);
        *bytes = reinterpret_cast<const char*>(&numericBytes);
        return 8;
    }
    default:
        raiseConversionNotImplemented(type, "blob");
    }
}

// Text and Bytes report the type and scale that parsing a copy gives; BinaryString and
// BinaryVaryingString always report false. Exact numbers and doubles report their own type and
// scale. Either out pointer may be null.
bool Value::getNumberType(Type* numberType, int32_t* scale) const {
    Type found;
    int32_t foundScale;
    if (TypeUtil::isCharacterType(type) || TypeUtil::isBinaryType(type)) {
        if (type == Type::BinaryString || type == Type::BinaryVaryingString)
            return false;
        Value copy;
        copy.assign(*this);
        if (!copy.parseNumber(nullptr, false))
            return false;
        found = copy.type;
        foundScale = copy.getScale();
    } else if (TypeUtil::isExactNumericType(type) || type == Type::Float || type == Type::Double) {
        found = type;
        foundScale = getScale();
    } else {
        return false;
    }
    if (numberType)
        *numberType = found;
    if (scale)
        *scale = foundScale;
    return true;
}

bool Value::unifyNumbers(const Value& other, Value& left, Value& right, Type* common,
                         int32_t* scale) const {
    // Each side is copied; text and Bytes are parsed in the copy. Any other non-number type, or
    // text that does not parse, makes the whole call return false.
    auto prepare = [](const Value& source, Value& copy) {
        if (!TypeUtil::isNumberType(source.type) && !TypeUtil::isCharacterType(source.type) &&
            source.type != Type::Bytes)
            return false;
        copy.assign(source);
        if (TypeUtil::isCharacterType(copy.type) || copy.type == Type::Bytes)
            return copy.parseNumber(nullptr, false);
        return true;
    };
    if (!prepare(*this, left) || !prepare(other, right))
        return false;
    Type p = left.type;
    Type q = right.type;
    Type result;
    auto isDouble = [](Type t) { return t == Type::Float || t == Type::Double; };
    // Numeric wins outright. A ScaledNumeric against a double becomes Numeric, and against any
    // other type stays ScaledNumeric. Otherwise the larger typeNumber wins, so Integer at scale 0
    // against ScaledNumeric at scale 2 gives ScaledNumeric at scale 2.
    if (p == Type::Numeric || q == Type::Numeric)
        result = Type::Numeric;
    else if (p == Type::ScaledNumeric)
        result = isDouble(q) ? Type::Numeric : Type::ScaledNumeric;
    else if (q == Type::ScaledNumeric)
        result = isDouble(p) ? Type::Numeric : Type::ScaledNumeric;
    else
        result = typeNumber(p) > typeNumber(q) ? p : q;
    if (common)
        *common = result;
    if (scale) {
        int32_t a = left.getScale();
        int32_t b = right.getScale();
        *scale = a > b ? a : b;
    }
    return true;
}

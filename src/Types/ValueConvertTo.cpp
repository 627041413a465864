// A value converted to a column's type; the checks that guard narrowing and
// the binary use of numbers.
#include <cmath>

#include "Foundation/SQLError.h"
#include "Types/SQLBlob.h"
#include "Types/TypeDescriptor.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueErrors.h"
#include "Types/ValueLobContent.h"

using SQLEngine::SQLError;

// Passes a null context, so any conversion that needs the session calendar runs without one.
void Value::convertTo(const TypeDescriptor& descriptor) {
    convertTo(descriptor, nullptr);
}

// Leaves the value as it is when it already has the target type, and also when an exact numeric is
// headed for an integer or ScaledNumeric column, so a Numeric bound for a SmallInt column keeps
// its Numeric form. A Null value throws InternalError instead of converting.
void Value::convertTo(const TypeDescriptor& descriptor, SQLContext* context) {
    const Type target = descriptor.getType();
    if (type == Type::Null)
        throw SQLError(SqlCode::InternalError, "Internal error: failed %s %s, file %s, line %d",
                       "precondition", "type != Type::Null", __FILE__, __LINE__);
    if (type == target)
        return;
    if ((TypeUtil::isIntegerType(target) || target == Type::ScaledNumeric) &&
        TypeUtil::isExactNumericType(type))
        return;
    // convertFrom writes into this value while reading its source, so the source is taken as a
    // separate copy first.
    Value copy;
    copy.assign(*this);
    // A value declared Number is resolved at the column's scale first. The copy is then refreshed,
    // so the second conversion starts from the resolved form.
    if (declaredType == Type::Number) {
        convertFrom(Type::Number, descriptor.getScale(), copy, context, -1, false);
        copy.assign(*this);
    }
    // Converts at the larger of the two scales, so a fraction is not dropped by the scale choice.
    // For example, own scale 2 and column scale 4 convert at 4.
    uint32_t own = static_cast<uint32_t>(getScale());
    uint32_t wanted = static_cast<uint32_t>(descriptor.getScale());
    convertFrom(target, static_cast<int32_t>(wanted > own ? wanted : own), copy, context, -1,
                false);
    // convertFrom may return without reaching the target, so the resulting type is checked here.
    if (type != target)
        throw SQLError(SqlCode::ConversionError, "error converting value to %s",
                       sqlTypeName(target));
}

// Stores a Numeric as the target integer type only when its mantissa fits int64 and fits the
// target's digit count at the scale, capped at maxScale (a negative maxScale counts as 0). On any
// other outcome it returns false and leaves the value as it was.
bool Value::tryNarrowNumeric(Type target, int32_t maxScale) {
    if (type != Type::Numeric)
        return false;
    int32_t precision;
    switch (target) {
    case Type::SmallInt:
        precision = 5;
        break;
    case Type::Integer:
        precision = 10;
        break;
    case Type::BigInt:
        precision = 19;
        break;
    case Type::ScaledNumeric:
        precision = 0;
        break;
    default:
        return false;
    }
    const ArbitraryDecimal& decimal = getNumeric();
    if (!decimal.fitsInt64(0))
        return false;
    uint32_t scale = decimal.getScale();
    uint32_t limit = maxScale < 0 ? 0 : static_cast<uint32_t>(maxScale);
    if (!decimal.fitsPrecision(static_cast<uint32_t>(precision), scale < limit ? scale : limit))
        return false;
    int64_t m = decimal.getInt64();
    int32_t s = static_cast<int32_t>(scale);
    // Trailing zeros of the fraction are dropped. For example, 1.500 (mantissa 1500, scale 3)
    // becomes 15 at scale 1, which lets more values pass the range checks below.
    while (s > 0 && m % 10 == 0) {
        m /= 10;
        --s;
    }
    const Type declared = declaredType;
    if (target == Type::SmallInt && m == static_cast<int16_t>(m))
        setSmallInt(static_cast<int16_t>(m), s);
    else if (target == Type::Integer && m == static_cast<int32_t>(m))
        setInteger(static_cast<int32_t>(m), s);
    else if (target == Type::BigInt)
        setBigInt(m, s);
    else
        return false;
    // The declared type read before the setter call is put back afterwards.
    declaredType = declared;
    return true;
}

// Acts only on character text declared Number. A literal whose integer needs more than 64 bits
// raises InvalidValue, and any other literal is converted in place.
void Value::resolveNumberLiteral() {
    if (declaredType != Type::Number || !TypeUtil::isCharacterType(type))
        return;
    Value copy;
    copy.assign(*this);
    if (copy.parseNumber(nullptr, false) && copy.type == Type::Numeric &&
        mpz_sizeinbase(copy.getNumeric().getInteger(), 2) > 64)
        throw SQLError(SqlCode::InvalidValue,
                       "Can't convert decimal literal greater than 8 bytes into a binary type");
    toNumber();
}

// Binary buffers are checked as they are, and a BlobObject is read whole first. Any other type
// counts as valid.
void Value::checkUtf8() const {
    bool valid = true;
    if (TypeUtil::isBinaryType(type)) {
        valid = String::isValidUtf8(static_cast<size_t>(store.buffer.length), store.buffer.data);
    } else if (type == Type::BlobObject) {
        String content = ValueLobContent::read(store.blobObject);
        valid = content.isValidUtf8();
    }
    if (!valid)
        throw SQLError(SqlCode::InvalidUtf8, "invalid UTF-8 code sequence");
}

// Reports whether a value must use decimal arithmetic: always for Numeric, and for BigInt when its
// double does not give back the same integer.
bool Value::needsExactArithmetic() const {
    if (type == Type::Numeric)
        return true;
    if (type != Type::BigInt)
        return false;
    // The double's whole part differs from the mantissa for any fraction and
    // for integers beyond the doubles' exact range.
    double x = getDouble();
    // The cast below is defined only inside int64's range. A NaN also fails both tests and counts
    // as needing exact arithmetic.
    if (!(x < 9223372036854775808.0 && x >= -9223372036854775808.0))
        return true;
    return static_cast<int64_t>(x) != store.bigInt.value;
}

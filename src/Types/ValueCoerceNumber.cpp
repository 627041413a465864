// The numeric part of a coercion: a coercion never drops digits, so a
// source with more fraction digits than the target scale is an error, and a
// double becomes exact before it is coerced.
#include "Foundation/Error.h"
#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Types/TypeDescriptor.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueErrors.h"
#include "Types/ValueScaling.h"

using SQLEngine::SQLError;

namespace {

[[noreturn]] void raiseScaleOverflow(Type from, int32_t fromScale, Type to, int32_t toScale) {
    throw SQLError(SqlCode::ConversionError,
                   "Numeric overflow converting %s of scale %u to %s of scale %d",
                   sqlTypeName(from), static_cast<uint32_t>(fromScale), sqlTypeName(to), toScale);
}

bool isDouble(Type t) {
    return t == Type::Float || t == Type::Double;
}

}  // namespace

void Value::coerceNumber(const Value& sourceValue, const TypeDescriptor& descriptor,
                         SQLContext* context) {
    Value sourceCopy;
    const Value* sourcePointer = &sourceValue;
    if (sourcePointer == this) {
        sourceCopy.assign(sourceValue);
        sourcePointer = &sourceCopy;
    }
    const Value& source = *sourcePointer;
    const Type target = descriptor.getType();
    const bool integerTarget = TypeUtil::isIntegerType(target) || target == Type::ScaledNumeric;

    if (!TypeUtil::isNumberType(source.type)) {
        Value number;
        if (TypeUtil::isCharacterType(source.type) || source.type == Type::Bytes) {
            number.assign(source);
            number.toNumber();
        } else if (TypeUtil::isDateTimeType(source.type)) {
            number.setBigInt(source.convertToInteger(0, Type::BigInt, false), 0);
        } else if (source.type == Type::Boolean) {
            number.setSmallInt(source.getBoolean() ? 1 : 0, 0);
        } else {
            raiseConversionNotImplemented(source.type, target);
        }
        coerce(number, descriptor, context);
        return;
    }

    const bool exactPath = !isDouble(source.type) || isDouble(target) || target == Type::Number ||
                           (target == Type::Numeric && descriptor.getScale() < 0);
    if (!exactPath) {
        // A double has 15 to 17 significant digits: from 16 on they are noise.
        ArbitraryDecimal decimal;
        decimal.fromDouble(source.getDouble());
        const int32_t t = descriptor.getScale() >= 0 ? descriptor.getScale() : 0;
        if (decimal.getDigitCount() >= 16)
            raiseScaleOverflow(source.type, source.getScale(), target, t);
        Value number;
        number.setNumeric(&decimal);
        coerce(number, descriptor, context);
        return;
    }

    const int32_t sourceScale = source.getScale();
    const int32_t t = descriptor.getScale() >= 0 ? descriptor.getScale() : sourceScale;
    if (integerTarget && sourceScale > t)
        raiseScaleOverflow(source.type, sourceScale, target, t);
    // A decimal beyond 64 bits would be read rounded to a whole number:
    // digits would go, so it fails here.
    if (integerTarget && source.type == Type::Numeric && !source.getNumeric().fitsInt64(0))
        throw SQLError(SqlCode::ConversionError, "Numeric overflow converting %s to %s",
                       source.getNumeric().toString().getString(), sqlTypeName(target));
    switch (target) {
    case Type::SmallInt:
    case Type::Integer:
    case Type::BigInt: {
        int64_t m = source.convertToInteger(sourceScale, source.type, false);
        const int32_t lift = t - sourceScale;
        if (lift > 0) {
            // More fraction digits than 64 bits hold fail; they never saturate.
            int64_t lifted = 0;
            if (m != 0 &&
                (lift > 18 || __builtin_mul_overflow(m, Util::PowersOfTen[lift], &lifted)))
                raiseScaleOverflow(source.type, sourceScale, target, t);
            m = m == 0 ? 0 : lifted;
        }
        checkIntegerNarrowing(source.type, target, m);
        int32_t scale = t;
        foldTrailingZeros(m, scale);
        if (target == Type::SmallInt)
            setSmallInt(static_cast<int16_t>(m), scale);
        else if (target == Type::Integer)
            setInteger(static_cast<int32_t>(m), scale);
        else
            setBigInt(m, scale);
        break;
    }
    case Type::ScaledNumeric: {
        // Read at 64 bits: the mantissa at the new scale may pass the
        // source's own width.
        int64_t m = source.convertToInteger(t, Type::BigInt, false);
        int32_t scale = t;
        foldTrailingZeros(m, scale);
        setScaledNumeric(m, scale);
        break;
    }
    case Type::Float:
    case Type::Double:
        setDouble(source.getDouble());
        type = target;
        break;
    case Type::Numeric: {
        // Without a column scale the number keeps all its digits (a double's
        // own scale reads as 0, which would round 1.5 to 2).
        ArbitraryDecimal decimal;
        source.getDecimal(decimal, descriptor.getScale() < 0 ? -1 : t);
        setNumeric(&decimal);
        break;
    }
    case Type::Number:
        assign(source);
        break;
    default:
        Error::checkFailed("check", "Coerce: invalid toType type", __FILE__, __LINE__);
    }
}

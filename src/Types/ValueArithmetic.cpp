// + - * / % on values: the result type from the operands' types, exact
// 64-bit work while it fits, exact decimals beyond, doubles for doubles.
#include <cmath>

#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Types/IntegerOverflow.h"
#include "Types/ScaledNumber.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueErrors.h"
#include "Types/ValueScaling.h"
#include "Types/ValueTemporal.h"

using SQLEngine::SQLError;

namespace {

enum Operation { Add = 0, Subtract = 1, Multiply = 2, Divide = 3, Modulo = 4 };

// The test that routes a result type to the 64-bit integer path, and that decides whether a
// Numeric result narrows back to an integer type.
bool isIntegerResult(Type t) {
    return TypeUtil::isIntegerType(t);
}

bool isDoubleType(Type t) {
    return t == Type::Float || t == Type::Double;
}

// True when v survives a round trip through the result's width; any type other than SmallInt or
// Integer accepts every 64-bit value. For SmallInt, 40000 casts to -25536, so it does not fit.
bool fitsWidth(Type t, int64_t v) {
    return t == Type::SmallInt  ? v == static_cast<int16_t>(v)
           : t == Type::Integer ? v == static_cast<int32_t>(v)
                                : true;
}

// An exact quotient becomes a Numeric; otherwise the mantissa is stored as a BigInt at the
// quotient's scale, narrowed to 32 bits.
void setFromResult(Value& target, ScaledResult& result) {
    if (result.exact) {
        target.setNumeric(&result.decimal);
    } else {
        target.setBigInt(result.mantissa, static_cast<int32_t>(result.scale));
    }
}

// The raising form of an integer overflow: which operands, in which words.
[[noreturn]] void raiseOverflow(int code, int operation, int64_t a, int64_t b) {
    // The caller picks the code: ConversionError when raising, InvalidValue when wrapping. The add
    // message names the right operand first.
    switch (operation) {
    case Add:
        throw SQLError(code, "Numeric overflow adding %I64d to %I64d", b, a);
    case Subtract:
        throw SQLError(code, "Numeric overflow subtracting %I64d from %I64d", b, a);
    case Multiply:
        throw SQLError(code, "Numeric overflow multiplying %I64d by %I64d", a, b);
    default:
        throw SQLError(code, "");
    }
}

}  // namespace

// False means the caller may compute a op b directly in 64 bits: either nothing overflows, or the
// operation is not +, - or *. True means the caller must redo the work exactly. An operand that
// does not fit the result's width counts as overflow before the operation itself is checked. With
// raise set, overflow throws ConversionError; otherwise, with wrap set, it throws InvalidValue.
bool Value::checkedIntegerOperation(int64_t a, int64_t b, int32_t otherScale, int operation,
                                    Type resultType, int32_t resultScale, bool raise, bool wrap) {
    if (operation != Add && operation != Subtract && operation != Multiply)
        return false;
    // The whole operands count: one that does not fit the width overflows it.
    bool overflow = !fitsWidth(resultType, a) || !fitsWidth(resultType, b) ||
                    IntegerOverflow::wouldOverflow(resultType, operation, a, b);
    if (!overflow)
        return false;
    if (raise)
        raiseOverflow(SqlCode::ConversionError, operation, a, b);
    if (wrap) {
        // A result that no longer fits is an arithmetic error, never a wrap.
        (void)otherScale;
        (void)resultScale;
        raiseOverflow(SqlCode::InvalidValue, operation, a, b);
    }
    return true;
}

// Without a session context, dates and timestamps take only the local paths below; anything
// needing the calendar is refused.
void Value::arithmetic(const Value& other, int operation) {
    arithmetic(other, operation, nullptr);
}

void Value::arithmetic(const Value& other, int operation, SQLContext* context) {
    // Null on either side makes the result Null before any text is parsed, so 'abc' + NULL never
    // raises.
    if (type == Type::Null || other.type == Type::Null) {
        setNull();
        return;
    }
    // The left operand's text or bytes are replaced by the number they spell. The copy keeps the
    // original bytes so the error can quote them.
    if (TypeUtil::isCharacterType(type) || type == Type::Bytes) {
        Value text;
        text.assign(*this);
        if (!parseNumber(nullptr, false)) {
            if (type == Type::Bytes || text.type == Type::Bytes)
                text.parseNumber(nullptr, false);
            raiseNonNumericOperand(text.store.buffer.data,
                                   static_cast<size_t>(text.store.buffer.length), operation);
        }
    }
    Value parsedOther;
    const Value* right = &other;
    // When the result type is chosen, a parsed right operand of SmallInt or Integer counts as
    // BigInt; a parsed left operand counts as the type it parsed to.
    Type q = other.type;
    if (TypeUtil::isCharacterType(other.type) || other.type == Type::Bytes) {
        parsedOther.assign(other);
        if (!parsedOther.parseNumber(nullptr, false))
            raiseNonNumericOperand(other.store.buffer.data,
                                   static_cast<size_t>(other.store.buffer.length), operation);
        right = &parsedOther;
        q = parsedOther.type == Type::SmallInt || parsedOther.type == Type::Integer
                ? Type::BigInt
                : parsedOther.type;
    }
    Type p = type;
    Type r;
    // Numeric dominates. ScaledNumeric mixed with Float or Double goes to Numeric, otherwise it
    // stays ScaledNumeric. Any other pair takes the type with the higher typeNumber.
    if (p == Type::Numeric || q == Type::Numeric)
        r = Type::Numeric;
    else if (p == Type::ScaledNumeric)
        r = isDoubleType(q) ? Type::Numeric : Type::ScaledNumeric;
    else if (q == Type::ScaledNumeric)
        r = isDoubleType(p) ? Type::Numeric : Type::ScaledNumeric;
    else
        r = typeNumber(p) > typeNumber(q) ? p : q;

    // Integer division does not truncate. Each operand is read as a mantissa at its own scale,
    // both are reduced by foldTrailingZeros, and the ScaledNumber quotient is either exact or a
    // scaled mantissa. This path does not restore declaredType.
    if (operation == Divide && isIntegerResult(r)) {
        int32_t s1 = getScale();
        int32_t s2 = right->getScale();
        int64_t m1 = convertToInteger(s1, Type::BigInt, false);
        int64_t m2 = right->convertToInteger(s2, Type::BigInt, false);
        foldTrailingZeros(m1, s1);
        foldTrailingZeros(m2, s2);
        ScaledResult quotient = ScaledNumber<int64_t>(m1, static_cast<uint32_t>(s1))
                                    .divide(ScaledNumber<int64_t>(m2, static_cast<uint32_t>(s2)));
        setFromResult(*this, quotient);
        return;
    }
    // A product's scale is the sum of the scales; other operations take the larger one. For 1.25 *
    // 0.5 that is 2 + 1 = 3; for 1.25 + 0.5 it is 2.
    const int32_t ownScale = getScale();
    const int32_t otherScale = right->getScale();
    int32_t s = operation == Multiply ? ownScale + otherScale
                                      : (ownScale > otherScale ? ownScale : otherScale);
    // A scale above 19 leaves the 64-bit path for Numeric.
    if (s > 19)
        r = Type::Numeric;
    // A number literal in an operation at scale 0 is worked at scale 3. Adding the literals 10 and
    // 5 gives mantissas 10000 and 5000, and 15000 is stored at scale 3.
    if (s == 0 && (declaredType == Type::Number || other.declaredType == Type::Number))
        s = 3;
    // A decimal cannot hold an infinite or NaN double, so such an operand keeps the work in
    // Double.
    if (r == Type::Numeric &&
        ((type == Type::Double && !std::isfinite(store.doubleValue)) ||
         (right->type == Type::Double && !std::isfinite(right->store.doubleValue))))
        r = Type::Double;

    // Only the modulo path with wrap set changes this, to the integer result type.
    Type numericKeep = Type::Numeric;  // the type a Numeric result narrows back to
    if (isIntegerResult(r)) {
        const bool addOrSubtract = operation == Add || operation == Subtract;
        // Operands that do not fit 64 bits at the result scale go exact.
        if (addOrSubtract && (!fitsInt64AtScale(*this, s) || !fitsInt64AtScale(*right, s))) {
            numericKeep = Type::Numeric;
        } else {
            // Add and subtract align both operands at s. Multiply and modulo read each at its own
            // scale, so for 1.25 * 0.5 the values 125 * 5 = 625 are stored at scale 3, giving
            // 0.625.
            int64_t a = convertToInteger(addOrSubtract ? s : ownScale, Type::BigInt, false);
            int64_t b =
                right->convertToInteger(addOrSubtract ? s : otherScale, Type::BigInt, false);
            // raise needs both declared types set and neither ranked above r. wrap needs both set
            // with typeNumber below 17. If neither holds, an overflow falls through to exact
            // decimals.
            const bool raise = declaredType != Type::Null && other.declaredType != Type::Null &&
                               typeNumber(declaredType) <= typeNumber(r) &&
                               typeNumber(other.declaredType) <= typeNumber(r);
            const bool wrap = declaredType != Type::Null && other.declaredType != Type::Null &&
                              typeNumber(declaredType) < 17 && typeNumber(other.declaredType) < 17;
            bool exact = false;
            int64_t result = 0;
            // When alignForModulo returns true, the remainder is computed exactly. A divisor of -1
            // gives 0 directly, because INT64_MIN % -1 overflows in C++.
            if (operation == Modulo) {
                int32_t ra = ownScale;
                int32_t rb = otherScale;
                if (alignForModulo(a, b, ra, rb, s)) {
                    exact = true;
                    numericKeep = wrap ? r : Type::Numeric;
                } else {
                    if (b == 0)
                        throw SQLError(SqlCode::InvalidValue, "divide by zero");
                    result = b == -1 ? 0 : a % b;
                }
            } else if (checkedIntegerOperation(a, b, otherScale, operation, r, s, raise, wrap)) {
                exact = true;
            } else {
                result = operation == Add ? a + b : operation == Subtract ? a - b : a * b;
            }
            // The setter replaces the whole value, so the declared type is saved and put back.
            // Under wrap, a SmallInt or Integer result is narrowed back to that width.
            if (!exact) {
                const Type declared = declaredType;
                setBigInt(result, s);
                declaredType = declared;
                if (wrap && (r == Type::SmallInt || r == Type::Integer)) {
                    int64_t narrowed = convertToInteger(getScale(), r, false);
                    int32_t scale = getScale();
                    if (r == Type::SmallInt)
                        setSmallInt(static_cast<int16_t>(narrowed), scale);
                    else
                        setInteger(static_cast<int32_t>(narrowed), scale);
                    declaredType = declared;
                }
                return;
            }
        }
        // An overflowing or misaligned integer operation is redone in exact decimals.
        r = Type::Numeric;
    }
    // Division or modulo by zero raises rather than yielding an infinity or NaN; modulo uses fmod.
    if (isDoubleType(r)) {
        double x = getDouble();
        double y = right->getDouble();
        if ((operation == Divide || operation == Modulo) && y == 0)
            throw SQLError(SqlCode::InvalidValue, "divide by zero");
        double z = operation == Add        ? x + y
                   : operation == Subtract ? x - y
                   : operation == Multiply ? x * y
                   : operation == Divide   ? x / y
                                           : std::fmod(x, y);
        const Type declared = declaredType;
        setDouble(z);
        declaredType = declared;
        return;
    }
    // Both operands are read as arbitrary decimals. A zero divisor raises before divide or modulo
    // is called.
    if (r == Type::Numeric) {
        ArbitraryDecimal x;
        ArbitraryDecimal y;
        getDecimal(x, -1);
        right->getDecimal(y, -1);
        switch (operation) {
        case Add:
            x.add(y);
            break;
        case Subtract:
            x.subtract(y);
            break;
        case Multiply:
            x.multiply(y);
            break;
        case Divide:
        case Modulo:
            if (y.sign() == 0)
                throw SQLError(SqlCode::InvalidValue, "divide by zero");
            if (operation == Divide)
                x.divide(y);
            else
                x.modulo(y);
            break;
        default:
            break;
        }
        const Type declared = declaredType;
        setNumeric(&x);
        declaredType = declared;
        // Only the exact modulo path under wrap narrows the decimal back to the integer result
        // type.
        if (isIntegerResult(numericKeep)) {
            int32_t scale = getScale();
            int64_t narrowed = convertToInteger(scale, numericKeep, false);
            if (numericKeep == Type::SmallInt)
                setSmallInt(static_cast<int16_t>(narrowed), scale);
            else if (numericKeep == Type::Integer)
                setInteger(static_cast<int32_t>(narrowed), scale);
            else
                setBigInt(narrowed, scale);
            declaredType = declared;
        }
        return;
    }
    // With a context, date and timestamp results are left to ValueTemporal and the session
    // calendar.
    if (context && (r == Type::Date || r == Type::Timestamp)) {
        ValueTemporal::arithmetic(*this, *right, operation, r, context);
        return;
    }
    // Without a calendar, Date ± number moves the date by whole days. The days are turned into
    // seconds and rescaled to the date's scale, with overflow checked: +2 at scale 0 adds 172800.
    if (r == Type::Date && (operation == Add || operation == Subtract) && type == Type::Date) {
        // Date - Date gives the difference in days as a double: 129600 seconds becomes 1.5. A
        // right operand that is neither a number nor a Date is refused.
        if (operation == Subtract && !right->getNumberType(nullptr, nullptr)) {
            if (right->type != Type::Date)
                raiseConversionNotImplemented(right->type, Type::Date);
            int64_t a = Util::scaleByPowerOfTen(store.time.value, store.time.scale, 0, false);
            int64_t b =
                Util::scaleByPowerOfTen(right->store.time.value, right->store.time.scale, 0, false);
            setDouble(static_cast<double>(a - b) / 86400.0);
            return;
        }
        int64_t days = right->convertToInteger(0, Type::Date, false);
        if (operation == Subtract)
            days = -days;
        int64_t seconds;
        if (__builtin_mul_overflow(days, int64_t{86400}, &seconds))
            throw SQLError(SqlCode::ConversionError, "timestamp operation exceeds limits");
        int64_t moved = Util::scaleByPowerOfTen(seconds, 0, store.time.scale, false);
        if (__builtin_add_overflow(store.time.value, moved, &store.time.value))
            throw SQLError(SqlCode::ConversionError, "timestamp operation exceeds limits");
        return;
    }
    // Timestamp - Timestamp gives days as a double from millisecond counts: 43200000 ms becomes
    // 0.5.
    if (r == Type::Timestamp && operation == Subtract && type == Type::Timestamp &&
        right->type == Type::Timestamp) {
        int64_t a = Util::scaleByPowerOfTen(store.time.value, store.time.scale, 3, false);
        int64_t b =
            Util::scaleByPowerOfTen(right->store.time.value, right->store.time.scale, 3, false);
        setDouble(static_cast<double>(a - b) / 86400000.0);
        return;
    }
    // Date and timestamp work that needs the session calendar, and every type
    // without arithmetic.
    raiseTargetNotImplemented(r);
}

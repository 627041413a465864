// The raisers of the fixed conversion failure texts.
#include "Types/ValueErrors.h"

#include "Foundation/SQLError.h"
#include "Types/TypeUtil.h"

using SQLEngine::SQLError;

// Type numbers outside 0 to TypeCount-1 yield "<unknown>" instead of a name lookup.
const char* sqlTypeName(Type type) {
    if (typeNumber(type) < 0 || typeNumber(type) >= TypeCount)
        return "<unknown>";
    return TypeUtil::getName(type);
}

// The %.*s format prints exactly length bytes, so the text need not end in a NUL.
void raiseUnconvertibleString(const char* text, size_t length, Type target) {
    throw SQLError(SqlCode::ConversionError, "unable to convert string \"%.*s\" into type \"%s\"",
                   static_cast<int>(length), text, sqlTypeName(target));
}

void raiseConversionNotImplemented(Type from, Type to) {
    raiseConversionNotImplemented(from, sqlTypeName(to));
}

// Used where the target is not a type, such as "milliseconds" or "seconds".
void raiseConversionNotImplemented(Type from, const char* to) {
    throw SQLError(SqlCode::ConversionError,
                   "conversion from type \"%s\" to \"%s\" is not implemented", sqlTypeName(from),
                   to);
}

void raiseTargetNotImplemented(Type target) {
    throw SQLError(SqlCode::ConversionError, "conversion to type \"%s\" is not implemented",
                   sqlTypeName(target));
}

void raiseConversionNotSupported(Type from, Type to) {
    throw SQLError(SqlCode::ConversionError,
                   "conversion from type \"%s\" to \"%s\" is not supported", sqlTypeName(from),
                   sqlTypeName(to));
}

// Operations 0 to 4 map to +, -, *, / and %, and any other number prints "?".
void raiseNonNumericOperand(const char* text, size_t length, int operation) {
    static const char* const signs[] = {"+", "-", "*", "/", "%"};
    const char* sign = operation >= 0 && operation <= 4 ? signs[operation] : "?";
    throw SQLError(SqlCode::ConversionError,
                   "cannot use numeric operator \"%s\" on non numeric string \"%.*s\" ", sign,
                   static_cast<int>(length), text);
}

void raiseLengthOverflow(Type target, uint32_t length, const char* text, size_t textLength) {
    // Long texts are shown by their first 10 bytes.
    String shown = textLength > 10 ? String::fromFormat("%.*s[...]", 10, text)
                                   : String::fromFormat("%.*s", static_cast<int>(textLength), text);
    // A 15-byte text shows only its first 10 bytes, followed by "[...]".
    throw SQLError(SqlCode::ConversionError, "overflow converting \"%s\" to %s(%u)",
                   shown.getString(), sqlTypeName(target), length);
}

void raiseConversionTruncation() {
    throw SQLError(SqlCode::Truncation, "string truncation during conversion");
}

// Only SmallInt and Integer targets are range-checked, and any other target always passes. The
// source type appears only in the message.
void checkIntegerNarrowing(Type from, Type to, int64_t value) {
    bool fits = to == Type::SmallInt  ? value >= INT16_MIN && value <= INT16_MAX
                : to == Type::Integer ? value >= INT32_MIN && value <= INT32_MAX
                                      : true;
    if (!fits)
        throw SQLError(SqlCode::ConversionError, "Numeric overflow converting %s %I64d to %s",
                       sqlTypeName(from), value, sqlTypeName(to));
}

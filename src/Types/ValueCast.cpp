// Casts: a source value turned into a target type, scale and length in
// place; and the hexadecimal text 0x... turned into bytes.
#include <cstring>
#include <string>

#include "Foundation/RefPtr.h"
#include "Foundation/SQLError.h"
#include "Foundation/StringClass.h"
#include "Types/SQLBlob.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueErrors.h"
#include "Types/ValueLobContent.h"
#include "Types/ValueScaling.h"

using SQLEngine::SQLError;

namespace {

// These types carry a scale and a precision, so a same-type cast keeps the value only when both
// match the request.
bool isScaledType(Type t) {
    return TypeUtil::isIntegerType(t) || t == Type::Numeric || t == Type::ScaledNumeric;
}

// Gives the value 0 to 15 of one hexadecimal digit in either case, or -1 for any other character,
// which the caller turns into an error.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

void Value::convertFrom(Type target, int32_t scale, const Value& sourceValue, SQLContext* context,
                        int32_t maxLength, bool truncate) {
    // The source may be this value itself.
    Value sourceCopy;
    const Value* sourcePointer = &sourceValue;
    // clear() below would wipe the source if it were this value, so the source is first copied
    // aside.
    if (sourcePointer == this) {
        sourceCopy.assign(sourceValue);
        sourcePointer = &sourceCopy;
    }
    const Value& source = *sourcePointer;
    // A same-type cast keeps the value unchanged when it already fits, and a maxLength of -1 means
    // no limit: VarChar 'abc' cast with maxLength 2 does not fit and goes through the conversion
    // below.
    if (target == source.type) {
        bool compatible;
        if (target == Type::Char || target == Type::VarChar || TypeUtil::isBinaryType(target))
            compatible =
                maxLength == -1 || static_cast<uint64_t>(maxLength) >= source.getStringLength();
        else if (isScaledType(target))
            compatible = scale == source.getScale() &&
                         (maxLength == -1 || maxLength >= source.getPrecision());
        else
            compatible = true;
        if (compatible) {
            assign(source);
            declaredType = target;
            return;
        }
    }
    clear();
    declaredType = target;
    switch (target) {
    case Type::Null:
        return;
    case Type::String:
    case Type::Char:
    case Type::VarChar: {
        String holder;
        const char* text;
        uint64_t length;
        if (TypeUtil::isBinaryType(source.type)) {
            text = source.store.buffer.data ? source.store.buffer.data : "";
            length = source.store.buffer.length;
            // Binary bytes are measured as raw bytes against the limit before any UTF-8 check; a
            // maxLength of 0 or below sets no limit here.
            if (maxLength > 0 && static_cast<uint64_t>(maxLength) < length)
                throw SQLError(SqlCode::ConversionError, "error converting value to char(%d)",
                               maxLength);
            if (!String::isValidUtf8(static_cast<size_t>(length), text))
                throw SQLError(SqlCode::ConversionError,
                               "error converting from %s to %s: Invalid UTF-8 code sequence",
                               sqlTypeName(source.type), sqlTypeName(target));
        } else {
            source.getString(&holder, context, false);
            text = holder.getString();
            length = holder.length();
        }
        // The byte count is a cheap first bound, since characters never outnumber bytes;
        // characters are counted only after it, so with maxLength 2 the four bytes of two two-byte
        // characters still fit.
        if (maxLength >= 1 && length > static_cast<uint64_t>(maxLength) &&
            String::utf8Length(static_cast<int>(length), text) > maxLength) {
            if (!truncate)
                raiseLengthOverflow(target, static_cast<uint32_t>(maxLength), text,
                                    static_cast<size_t>(length));
            // With truncation allowed, the text is cut to the byte length of its first maxLength
            // characters.
            length = String::utf8ByteLength(static_cast<size_t>(maxLength), text);
        }
        std::string bytes(text, static_cast<size_t>(length));
        setString(bytes.size(), bytes.data());
        type = target;
        declaredType = target;
        return;
    }
    case Type::SmallInt:
    case Type::Integer:
    case Type::BigInt:
    case Type::ScaledNumeric: {
        int32_t s = scale < 0 ? source.getScale() : scale;
        int64_t m = source.convertToInteger(
            s, target == Type::ScaledNumeric ? Type::BigInt : target, truncate);
        foldTrailingZeros(m, s);
        if (target == Type::SmallInt)
            setSmallInt(static_cast<int16_t>(m), s);
        else if (target == Type::Integer)
            setInteger(static_cast<int32_t>(m), s);
        else if (target == Type::BigInt)
            setBigInt(m, s);
        else
            setScaledNumeric(m, s);
        break;
    }
    // The type is set after setDouble so that a Float target ends up as Float.
    case Type::Float:
    case Type::Double:
        setDouble(source.getDouble());
        type = target;
        break;
    case Type::Numeric: {
        int32_t s = scale < 0 ? source.getScale() : scale;
        ArbitraryDecimal decimal;
        source.getDecimal(decimal, s);
        setNumeric(&decimal);
        break;
    }
    // When the source reports a number kind and scale, the cast is redone to that kind with no
    // length limit and no truncation; otherwise the value becomes a double.
    case Type::Number: {
        Type numberType;
        int32_t numberScale;
        if (source.getNumberType(&numberType, &numberScale)) {
            convertFrom(numberType, numberScale, source, context, -1, false);
            return;
        }
        setDouble(source.getDouble());
        break;
    }
    case Type::Clob:
    case Type::ClobObject: {
        // The view comes with its own reference; the value takes another.
        Clob* clob = source.getClob(true);
        setClobObject(clob);
        clob->release();
        declaredType = Type::ClobObject;
        return;
    }
    // As in the Clob case, the reference from getBlob(true) is released once the value holds its
    // own, and the value is declared as an object.
    case Type::Blob:
    case Type::BlobObject: {
        SQLBlob* blob = source.getBlob(true);
        setBlobObject(blob);
        blob->release();
        declaredType = Type::BlobObject;
        return;
    }
    case Type::Bytes:
    case Type::BinaryString:
    case Type::BinaryVaryingString: {
        // adopt takes over the reference that getBlob returns, so it is released when this
        // statement ends, after the content is read.
        String content = ValueLobContent::read(RefPtr<SQLBlob>::adopt(source.getBlob(false)).get());
        uint64_t length = content.length();
        // The limit counts bytes, not characters; a maxLength of 0 or below means no limit.
        if (maxLength > 0 && static_cast<uint64_t>(maxLength) < length)
            throw SQLError(SqlCode::ConversionError, "error converting %d bytes to binary(%d)",
                           static_cast<int>(length), maxLength);
        char* data = setBuffer(target, length);
        if (length)
            std::memcpy(data, content.getString(), static_cast<size_t>(length));
        break;
    }
    case Type::Boolean:
        setBoolean(source.getBoolean());
        break;
    case Type::Date:
        setScaledDate(source.getDate(context));
        break;
    case Type::Timestamp:
        setScaledTimestamp(source.getTimestamp(context));
        break;
    case Type::Time:
        setScaledTime(source.getTime(context));
        break;
    default:
        // WideTimestamp and Array have no cast.
        raiseConversionNotImplemented(source.type, target);
    }
    declaredType = target;
}

void Value::convertHexString() {
    // Only character values can hold the hexadecimal text; any other type is a syntax error.
    if (!TypeUtil::isCharacterType(type))
        throw SQLError(SqlCode::SyntaxError, "Unexpected type for Hex conversion: %s",
                       sqlTypeName(type));
    // The first two characters, the 0x prefix, are skipped; a text of two characters or fewer
    // gives no digits.
    uint64_t length = store.buffer.length;
    std::string digits =
        length > 2 ? std::string(store.buffer.data + 2, static_cast<size_t>(length - 2)) : "";
    // The declared type is saved before clear and assign and put back at the end, while the held
    // type becomes that of the bytes.
    const Type declared = declaredType;
    Value bytes;
    bytes.appendHexDigits(digits.data(), digits.size());
    clear();
    assign(bytes);
    // If no bytes were appended the value may still be Null, so it is made empty Bytes instead.
    if (type == Type::Null)
        setBytes(0, "");
    declaredType = declared;
}

size_t Value::appendHexDigits(const char* digits, size_t count) {
    // Digits 'abc' have an odd count, so 'a' becomes the byte 0x0A and 'bc' the byte 0xBC; count /
    // 2 + 1 covers an odd count.
    std::string bytes;
    bytes.reserve(count / 2 + 1);
    size_t i = 0;
    while (i < count) {
        // An odd count makes the first digit a byte of its own.
        size_t group = (i == 0 && count % 2 == 1) ? 1 : 2;
        int value = 0;
        for (size_t j = 0; j < group; ++j) {
            int digit = hexDigit(digits[i + j]);
            if (digit < 0)
                throw SQLError(SqlCode::SyntaxError, "Error converting hex 0x%.*s to an int",
                               static_cast<int>(group), digits + i);
            value = value * 16 + digit;
        }
        bytes.push_back(static_cast<char>(value));
        i += group;
    }
    appendBytes(bytes.size(), bytes.data());
    return count;
}

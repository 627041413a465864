// A source value converted into a column's descriptor (type, precision,
// scale and enumeration); the value records the descriptor's type.
#include <cstring>

#include "Foundation/Error.h"
#include "Foundation/RefPtr.h"
#include "Foundation/SQLError.h"
#include "Foundation/ScopeGuard.h"
#include "Foundation/StringClass.h"
#include "Types/Enum.h"
#include "Types/SQLBlob.h"
#include "Types/TypeDescriptor.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueErrors.h"
#include "Types/ValueLobContent.h"

using SQLEngine::SQLError;

namespace {

// Text of the source for a character target: binary bytes must already be
// UTF-8; any other source gives its text form.
void coerceText(Value& target, Type targetType, int32_t precision, const Value& source,
                SQLContext* context) {
    String holder;
    const char* text;
    uint64_t length;
    if (TypeUtil::isBinaryType(source.type)) {
        text = source.store.buffer.data ? source.store.buffer.data : "";
        length = source.store.buffer.length;
        if (!String::isValidUtf8(static_cast<size_t>(length), text))
            throw SQLError(SqlCode::ConversionError,
                           "error converting from %s to %s: Invalid UTF-8 code sequence",
                           sqlTypeName(source.type), sqlTypeName(targetType));
    } else {
        source.getString(&holder, context, false);
        text = holder.getString();
        length = holder.length();
    }
    // Unlike a cast, an over-long text is never cut: it is an error once both its byte count and
    // its character count pass the precision, and a precision of 0 or below sets no limit.
    if (precision > 0 && length > static_cast<uint64_t>(precision) &&
        String::utf8Length(static_cast<int>(length), text) > precision)
        raiseLengthOverflow(targetType, static_cast<uint32_t>(precision), text,
                            static_cast<size_t>(length));
    target.setString(length, text);
    target.type = targetType;
}

void coerceBytes(Value& target, Type targetType, int32_t precision, const Value& source) {
    // adopt takes over the reference that getBlob returns and releases it when the function ends.
    const auto blob = RefPtr<SQLBlob>::adopt(source.getBlob(false));
    String content = ValueLobContent::read(blob.get());
    const uint64_t length = content.length();
    // The limit counts bytes; a precision of 0 or below sets none.
    if (precision > 0 && static_cast<uint64_t>(precision) < length)
        throw SQLError(SqlCode::ConversionError, "error converting %d bytes to %s(%u)",
                       static_cast<int>(length), sqlTypeName(targetType),
                       static_cast<uint32_t>(precision));
    char* data = target.setBuffer(targetType, length);
    if (length)
        std::memcpy(data, content.getString(), static_cast<size_t>(length));
}

}  // namespace

void Value::coerce(const Value& sourceValue, const TypeDescriptor& descriptor,
                   SQLContext* context) {
    // The source may be this value itself.
    Value sourceCopy;
    const Value* sourcePointer = &sourceValue;
    // The source is copied aside when it is this value, since clear below would wipe it.
    if (sourcePointer == this) {
        sourceCopy.assign(sourceValue);
        sourcePointer = &sourceCopy;
    }
    const Value& source = *sourcePointer;
    const Type target = descriptor.getType();
    // With the same type, a scale that is unset (negative) or equal, and no enumeration on either
    // side, the value is copied unchanged.
    if (target == source.type &&
        (descriptor.getScale() < 0 || descriptor.getScale() == source.getScale()) &&
        !descriptor.getEnum() && !source.enumeration) {
        assign(source);
        return;
    }
    // A Null on either side gives a cleared value, whatever the descriptor asks for.
    if (source.type == Type::Null || target == Type::Null) {
        clear();
        return;
    }
    // The value is cleared before converting, and the guard below clears it again if any step
    // throws.
    clear();
    {
        // A failed conversion leaves the value empty, not half made.
        OnUnwind clearOnFailure([this] { clear(); });
        // Type numbers outside 1 to 24 have no coercion and raise before the switch is reached.
        if (typeNumber(target) < 1 || typeNumber(target) > 24)
            raiseConversionNotImplemented(source.type, target);
        switch (target) {
        case Type::String:
        case Type::Char:
        case Type::VarChar:
            coerceText(*this, target, descriptor.getPrecision(), source, context);
            break;
        case Type::SmallInt:
            // A SmallInt column with an enumeration stores the index that the enumeration's parse
            // gives for the source.
            if (descriptor.getEnum())
                setFromEnumeration(target, descriptor, source);
            else
                coerceNumber(source, descriptor, context);
            break;
        // These targets reuse convertFrom with no length limit and no truncation; for a LOB
        // target, convertFrom already declares the object type.
        case Type::Date:
        case Type::Timestamp:
        case Type::Time:
        case Type::Clob:
        case Type::ClobObject:
        case Type::Blob:
        case Type::BlobObject:
            // The same readings a cast makes.
            convertFrom(target, descriptor.getScale(), source, context, -1, false);
            break;
        case Type::Bytes:
        case Type::BinaryString:
        case Type::BinaryVaryingString:
            coerceBytes(*this, target, descriptor.getPrecision(), source);
            break;
        case Type::Boolean:
            setBoolean(source.getBoolean());
            break;
        case Type::WideTimestamp:
        case Type::Array:
            raiseConversionNotImplemented(source.type, target);
        default:
            coerceNumber(source, descriptor, context);
            break;
        }
    }
    // For Number, type and declaredType are not set from the target here; the check only confirms
    // that the result is a number type.
    if (target == Type::Number) {
        // A number literal keeps the kind the number took.
        if (!TypeUtil::isNumberType(type))
            Error::checkFailed("postcondition", "TypeUtil::isNumberType(type)", __FILE__, __LINE__);
        return;
    }
    // Large objects are held as objects, whichever LOB type was asked for.
    const Type held = target == Type::Clob   ? Type::ClobObject
                      : target == Type::Blob ? Type::BlobObject
                                             : target;
    // Both the held and the declared type are set, so a Blob column, for instance, ends with
    // BlobObject in both.
    type = held;
    declaredType = held;
}

void Value::setFromEnumeration(Type target, const TypeDescriptor& descriptor, const Value& source) {
    // Without an enumeration this falls back to a plain numeric coercion, with no context.
    Enum* names = descriptor.getEnum();
    if (!names) {
        coerceNumber(source, descriptor, nullptr);
        return;
    }
    // Looked up before this value changes: the source may be this value.
    const int32_t index = names->parse(source, true);
    // The index is stored at the target's width with scale 0, and any target other than SmallInt
    // or Integer gets a BigInt.
    if (target == Type::SmallInt)
        setSmallInt(static_cast<int16_t>(index), 0);
    else if (target == Type::Integer)
        setInteger(index, 0);
    else
        setBigInt(index, 0);
    // The value takes its own reference on the enumeration before holding it.
    names->addRef();
    enumeration = names;
}

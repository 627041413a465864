// How a decoded wire item becomes a Value, and which item a Value writes.
#include <cstring>
#include <new>

#include "Encoding/EncodedInputStream.h"
#include "Encoding/EncodedOutputStream.h"
#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Foundation/StringClass.h"
#include "Types/Enum.h"
#include "Types/SQLBlob.h"
#include "Types/Value.h"

namespace {

// Arrays nest by recursion; a payload of nested headers must not run the
// stack out.
constexpr int MaximumArrayDepth = 64;

// Being noreturn lets the switch cases that call this end without a break or a fallback value.
[[noreturn]] void raiseNoConversion(int typeId) {
    throw SQLEngine::SQLError(SqlCode::ConversionError,
                              "datastream conversion with type id \"%d\" is not implemented",
                              typeId);
}

[[noreturn]] void raiseInvalidUtf8() {
    throw SQLEngine::SQLError(SqlCode::InvalidUtf8, "invalid UTF-8 code sequence");
}

}  // namespace

// Starts at depth zero with copy off, so Opaque and Utf8 items go to the reference setters over
// the stream's bytes.
void Value::readFromStream(EncodedInputStream* stream) {
    readItem(stream, false, 0);
}

// Same as readFromStream but with copy on, so Opaque and Utf8 items go to setBytes and setString.
void Value::readCopyFromStream(EncodedInputStream* stream) {
    readItem(stream, true, 0);
}

// decode advances to the next item, so bytes is read after it and points at that item's payload;
// each failing case clears the value before throwing, so the value is never left holding part of
// an item.
void Value::readItem(EncodedInputStream* stream, bool copy, int depth) {
    const EsType kind = stream->decode();
    const char* bytes = reinterpret_cast<const char*>(stream->data);
    switch (kind) {
    case EsType::Null:
        clear();
        break;
    case EsType::Blob:
    case EsType::Clob: {
        int64_t id = stream->int64Value;
        int32_t scale = stream->scale;
        fold(id, scale);
        kind == EsType::Blob ? setBlob(id) : setClob(id);
        break;
    }
    case EsType::Opaque:
        copy ? setBytes(stream->length, bytes) : setBytesReference(stream->length, bytes);
        break;
    case EsType::Utf8:
        // The text is checked before it is stored; on bad bytes the value is cleared and nothing
        // is kept.
        if (!String::isValidUtf8(static_cast<size_t>(stream->length), bytes)) {
            clear();
            raiseInvalidUtf8();
        }
        copy ? setString(stream->length, bytes) : setStringReference(stream->length, bytes);
        break;
    case EsType::Int32:
        setInteger(stream->int32Value, stream->scale);
        break;
    // Int64 and Scaled items both become a BigInt carrying the stream's scale.
    case EsType::Int64:
    case EsType::Scaled:
        setBigInt(stream->int64Value, stream->scale);
        break;
    case EsType::Double:
        setDouble(stream->doubleValue());
        break;
    case EsType::ArbitraryDecimal:
        setNumeric(stream->getDecimal());
        break;
    case EsType::Time:
    case EsType::ScaledTime:
        // Each time kind keeps the decoded count together with its scale, so values of any
        // precision pass through unchanged.
        setScaledTime({stream->int64Value, stream->scale});
        break;
    case EsType::Milliseconds:
    case EsType::ScaledDate:
        setScaledDate({stream->int64Value, stream->scale});
        break;
    case EsType::Nanoseconds:
    case EsType::ScaledTimestamp:
        setScaledTimestamp({stream->int64Value, stream->scale});
        break;
    case EsType::Boolean:
        setBoolean(stream->booleanValue);
        break;
    case EsType::Array: {
        // The decoder has bounded the count by the bytes that follow.
        const auto count = static_cast<uint32_t>(stream->int64Value);
        // The outermost array is read at depth 0, so arrays nest at most 64 levels: an array met
        // at depth 64, the sixty-fifth level, is refused.
        if (depth >= MaximumArrayDepth) {
            clear();
            throw PlatformException(PlatformKind::MalformedData,
                                    "Invalid data stream: arrays nested deeper than %d",
                                    MaximumArrayDepth);
        }
        // The old contents are cleared before the array is built in place in store.array, and the
        // type is set only once the array exists.
        clear();
        new (store.array) ValueArray(count);
        type = Type::Array;
        // Elements are read in stream order, each one level deeper and with the same copy flag, so
        // a nested array counts toward the limit.
        for (Value& element : arrayRef())
            element.readItem(stream, copy, depth + 1);
        break;
    }
    // Any other kind clears the value and reports the stream's current type id.
    default:
        clear();
        raiseNoConversion(esTypeToInt(stream->currentType()));
    }
}

// Writes one wire item for the value's type; context is used only for dates, and newDecimalForm
// only chooses which decimal encoding a Numeric gets.
void Value::encode(EncodedOutputStream* out, bool newDecimalForm, SQLContext* context) const {
    switch (type) {
    case Type::Null:
        out->writeByte(1);
        break;
    case Type::String:
    case Type::Char:
    case Type::VarChar: {
        // A null buffer is treated as the empty text, so validation and encoding always get a
        // pointer.
        const char* bytes = store.buffer.data ? store.buffer.data : "";
        // Bad UTF-8 is refused before anything of this item is written.
        if (!String::isValidUtf8(static_cast<size_t>(store.buffer.length), bytes))
            raiseInvalidUtf8();
        out->encodeString(store.buffer.length, bytes);
        break;
    }
    case Type::SmallInt:
        // An enumerated SmallInt is written as its name, a string item, not as its number.
        if (enumeration) {
            const char* name = enumeration->getName(store.smallInt.value);
            out->encodeString(std::strlen(name), name);
        } else {
            out->encodeInt(store.smallInt.value, store.smallInt.scale);
        }
        break;
    case Type::Integer:
        out->encodeInt(store.integer.value, store.integer.scale);
        break;
    case Type::BigInt:
        out->encodeInt(store.bigInt.value, store.bigInt.scale);
        break;
    case Type::Float:
    case Type::Double:
        out->encodeDouble(store.doubleValue);
        break;
    case Type::Date:
        out->encodeScaledDate(store.time.value, store.time.scale, context);
        break;
    case Type::Timestamp:
        out->encodeScaledTimestamp(store.time.value, store.time.scale);
        break;
    case Type::Time:
        out->encodeScaledTime(store.time.value, store.time.scale);
        break;
    case Type::Clob:
        out->encodeClob(store.bigInt.value);
        break;
    case Type::Blob:
        out->encodeBlob(store.bigInt.value);
        break;
    case Type::BlobObject:
        // Large objects write the contents of their stream, not their id, unlike Clob and Blob
        // above.
        out->encodeOpaqueBuffer(store.blobObject->getStream());
        break;
    case Type::ClobObject:
        out->encodeUtf8Buffer(store.clobObject->getStream());
        break;
    case Type::Numeric:
        newDecimalForm ? out->encodeArbitraryDecimal3(getNumeric())
                       : out->encodeArbitraryDecimal(getNumeric());
        break;
    case Type::Bytes:
    case Type::BinaryString:
    case Type::BinaryVaryingString:
        out->encodeOpaque(store.buffer.length, store.buffer.data);
        break;
    case Type::Boolean:
        out->writeByte(store.boolean ? 2 : 3);
        break;
    case Type::ScaledNumeric:
        out->encodeScaledNumber(store.bigInt.value, store.bigInt.scale);
        break;
    default:
        // Types without a wire form raise with their type number.
        raiseNoConversion(typeNumber(type));
    }
}

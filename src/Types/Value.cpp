// Value: construction, setters, copies and release of the one SQL value representation.
#include "Types/Value.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Foundation/Error.h"
#include "Foundation/RefPtr.h"
#include "Foundation/SQLError.h"
#include "Foundation/StringClass.h"
#include "Types/Enum.h"
#include "Types/SQLBlob.h"
#include "Types/TypeUtil.h"

namespace {

// A counted buffer is one block: the 64-bit count, then length bytes and at
// least one byte more, so that a NUL always fits after the text.
int64_t* allocateCounted(uint64_t capacity, char** data) {
    // Rejects capacities whose block size, the count plus the bytes plus the NUL byte, would wrap
    // size_t.
    if (capacity > SIZE_MAX - sizeof(int64_t) - 1)
        throw std::bad_alloc();
    void* block = std::malloc(sizeof(int64_t) + static_cast<size_t>(capacity) + 1);
    if (!block)
        throw std::bad_alloc();
    auto* count = static_cast<int64_t*>(block);
    *count = 1;
    *data = reinterpret_cast<char*>(count + 1);
    return count;
}

}  // namespace

Value::Value() noexcept : type(Type::Null), declaredType(Type::Null), enumeration(nullptr) {
    // Zeroing the store makes a fresh Value's buffer count read as null before any setter runs.
    std::memset(static_cast<void*>(&store), 0, sizeof store);
}

Value::~Value() {
    releaseContent();
    releaseEnum();
}

void Value::releaseContent() noexcept {
    switch (type) {
    case Type::String:
    case Type::Char:
    case Type::VarChar:
    case Type::Bytes:
    case Type::BinaryString:
    case Type::BinaryVaryingString:
        // A null count marks bytes this Value only references, and those are never freed. The last
        // holder frees the block; the others just drop their share.
        if (int64_t* count = store.buffer.refCount) {
            if (*count == 1)
                std::free(count);
            else
                --*count;
        }
        break;
    case Type::ClobObject:
        store.clobObject->release();
        break;
    case Type::BlobObject:
        store.blobObject->release();
        break;
    case Type::Numeric:
        // Numeric and Array live in the store by placement new, so their destructors must be
        // called by hand.
        numericRef().~ArbitraryDecimal();
        break;
    case Type::Array:
        arrayRef().~ValueArray();
        break;
    default:
        break;
    }
}

void Value::releaseEnum() noexcept {
    if (enumeration) {
        enumeration->release();
        enumeration = nullptr;
    }
}

void Value::clear() noexcept {
    releaseContent();
    // Clearing also drops the declared type and enumeration, so every setter that calls clear
    // leaves a plain value.
    type = Type::Null;
    declaredType = Type::Null;
    releaseEnum();
}

void Value::setSmallInt(int16_t value, int32_t scale) {
    clear();
    fold(value, scale);
    store.smallInt = {value, scale};
    type = Type::SmallInt;
}

void Value::setInteger(int32_t value, int32_t scale) {
    clear();
    fold(value, scale);
    store.integer = {value, scale};
    type = Type::Integer;
}

void Value::setBigInt(int64_t value, int32_t scale) {
    clear();
    fold(value, scale);
    store.bigInt = {value, scale};
    type = Type::BigInt;
}

void Value::setScaledNumeric(int64_t value, int32_t scale) {
    clear();
    store.bigInt = {value, scale};
    type = Type::ScaledNumeric;
}

void Value::setDouble(double value) {
    clear();
    store.doubleValue = value == 0.0 ? 0.0 : value;  // -0.0 is stored as +0.0
    type = Type::Double;
}

void Value::setBoolean(bool value) {
    clear();
    store.boolean = value ? 1 : 0;
    type = Type::Boolean;
}

void Value::setDate(int32_t value) {
    clear();
    store.time.set(value);
    type = Type::Date;
}

void Value::setScaledDate(const TimeValue& value) {
    clear();
    store.time = value;
    type = Type::Date;
}

void Value::setScaledTime(const TimeValue& value) {
    clear();
    store.time = value;
    type = Type::Time;
}

void Value::setScaledTimestamp(const TimeValue& value) {
    clear();
    store.time = value;
    type = Type::Timestamp;
}

void Value::setTime(int64_t milliseconds) {
    clear();
    store.time.setMilliseconds(milliseconds);
    type = Type::Time;
}

void Value::setTimestamp(int64_t seconds, int32_t nanoseconds) {
    clear();
    store.time.setNanoseconds(seconds, nanoseconds);
    type = Type::Timestamp;
}

void Value::setClob(int64_t lobId) {
    clear();
    store.bigInt = {lobId, 0};
    type = Type::Clob;
}

void Value::setBlob(int64_t lobId) {
    clear();
    store.bigInt = {lobId, 0};
    type = Type::Blob;
}

void Value::setClobObject(Clob* lob) {
    lob->addRef();  // first, so that re-setting the same object keeps it alive
    clear();
    store.clobObject = lob;
    type = Type::ClobObject;
}

void Value::setBlobObject(SQLBlob* lob) {
    lob->addRef();
    clear();
    store.blobObject = lob;
    type = Type::BlobObject;
}

ArbitraryDecimal* Value::setNumeric(const ArbitraryDecimal* decimal) {
    // Re-setting a Value's own decimal returns it in place; copying it and then clearing would
    // destroy the source.
    if (decimal == &numericRef() && type == Type::Numeric)
        return &numericRef();
    // Copied before the clear, which may free the source.
    ArbitraryDecimal copy = decimal ? ArbitraryDecimal(*decimal) : ArbitraryDecimal();
    clear();
    // The decimal is built in place inside the store; the returned pointer stays valid only while
    // this Value holds a Numeric.
    auto* inside = new (store.numeric) ArbitraryDecimal(std::move(copy));
    type = Type::Numeric;
    return inside;
}

void Value::setArray(const ValueArray& array) {
    // Assigning an array to itself is a no-op. Otherwise the copy is taken before clear, which
    // could destroy an array that contains the source.
    if (type == Type::Array && &array == &arrayRef())
        return;
    ValueArray copy(array);
    clear();
    new (store.array) ValueArray();
    arrayRef() = std::move(copy);
    type = Type::Array;
}

bool Value::canReuseBuffer(Type target, uint64_t length) const noexcept {
    // Reuse needs a buffer of the same type that this Value owns (a nonzero count), holds alone
    // (count 1) and that has room for the new length.
    return type == target && store.buffer.refCount && *store.buffer.refCount == 1 &&
           store.buffer.length >= length;
}

void Value::installBytes(Type target, uint64_t length, const char* bytes, bool copy) {
    if (canReuseBuffer(target, length)) {
        // Every buffer we allocate has a byte beyond its text, so the NUL
        // stays inside it.
        if (length)
            std::memmove(store.buffer.data, bytes, static_cast<size_t>(length));
        store.buffer.data[length] = 0;
        store.buffer.length = length;
        store.buffer.shareable = 1;
        return;
    }
    // The copy is made before clear because bytes may point into this Value's current buffer.
    if (copy) {
        char* data;
        int64_t* count = allocateCounted(length, &data);
        if (length)
            std::memcpy(data, bytes, static_cast<size_t>(length));
        data[length] = 0;
        clear();
        store.buffer = {data, length, count, 1};
    } else {
        clear();
        // A reference buffer has no count, so release leaves the bytes alone; they must outlive
        // this Value and any copies of it.
        store.buffer = {const_cast<char*>(bytes), length, nullptr, 1};
    }
    type = target;
}

void Value::setString(uint64_t length, const char* bytes) {
    installBytes(Type::String, length, bytes, true);
}

void Value::setBytes(uint64_t length, const char* bytes) {
    installBytes(Type::Bytes, length, bytes, true);
}

void Value::setStringReference(uint64_t length, const char* bytes) {
    installBytes(Type::String, length, bytes, false);
}

void Value::setBytesReference(uint64_t length, const char* bytes) {
    installBytes(Type::Bytes, length, bytes, false);
}

// Returns the data pointer of a new, NUL-terminated buffer of length bytes for the caller to fill.
// Its content is not set here.
char* Value::setBuffer(Type bufferType, uint64_t length) {
    char* data;
    int64_t* count = allocateCounted(length, &data);
    data[length] = 0;
    clear();
    store.buffer = {data, length, count, 1};
    type = bufferType;
    return data;
}

void Value::setCaseMapped(uint64_t length, const char* text, int mode) {
    // Case mapping can change the UTF-8 length, so a tenth is added as headroom; 100 bytes give a
    // capacity of 110.
    const uint64_t capacity = length + length / 10;
    if (capacity > INT32_MAX)
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to int32");
    char* data;
    int64_t* count = allocateCounted(capacity, &data);
    size_t mapped = String::caseMapUtf8(text, data, static_cast<size_t>(length),
                                        static_cast<int>(capacity), mode);
    // If the mapped text did not fit, the first buffer is dropped and the mapping is redone into a
    // buffer of exactly the reported size.
    if (mapped > capacity) {
        std::free(count);
        count = allocateCounted(mapped, &data);
        const size_t bufSize = String::caseMapUtf8(text, data, static_cast<size_t>(length),
                                                   static_cast<int>(mapped), mode);
        if (!(bufSize == mapped))
            Error::assertionFailed("bufSize == store.length", __FILE__, __LINE__, nullptr);
    }
    data[mapped] = 0;
    clear();
    store.buffer = {data, mapped, count, 1};
    type = Type::String;
}

void Value::setLowerCase(uint64_t length, const char* text) {
    setCaseMapped(length, text, 1);
}

void Value::setUpperCase(uint64_t length, const char* text) {
    setCaseMapped(length, text, 0);
}

void Value::setReversed(uint64_t length, const char* text) {
    char* data;
    int64_t* count = allocateCounted(length, &data);
    if (length)
        std::memcpy(data, text, static_cast<size_t>(length));
    data[length] = 0;
    // The bytes are reversed in the new buffer, so the source text is not changed.
    String::reverseUtf8(data, static_cast<size_t>(length));
    clear();
    store.buffer = {data, length, count, 1};
    type = Type::String;
}

void Value::append(uint64_t length, const char* bytes, Type target) {
    // A null source leaves the value as it was, even when length is nonzero.
    if (!bytes)
        return;
    // Only a buffer type can be appended to, and only to a Null value or one of the same type.
    if ((type != Type::Null && type != target) || !TypeUtil::isBufferType(target))
        throw SQLEngine::SQLError(SqlCode::InvalidValue, "Unable to append %s to type %s",
                                  TypeUtil::getName(target), TypeUtil::getName(type));
    const uint64_t oldLength = type == Type::Null ? 0 : store.buffer.length;
    char* data;
    // A new buffer always holds both parts, with a NUL after them. Appending "cd" to "ab" gives a
    // 4-byte "abcd". It is built before the old content is released, since bytes may lie inside
    // it.
    int64_t* count = allocateCounted(oldLength + length, &data);
    if (oldLength)
        std::memcpy(data, store.buffer.data, static_cast<size_t>(oldLength));
    if (length)
        std::memcpy(data + oldLength, bytes, static_cast<size_t>(length));
    data[oldLength + length] = 0;
    // Only the bytes change: the declared type and enumeration stay.
    releaseContent();
    store.buffer = {data, oldLength + length, count, 1};
    type = target;
}

void Value::setEnum(Enum* newEnum) {
    // A null enumeration, or the one already held, changes nothing.
    if (!newEnum || newEnum == enumeration)
        return;
    // The index is computed from the current content before setSmallInt clears it. The value then
    // becomes that index at scale 0, holding one reference on the enumeration.
    const int32_t index = newEnum->parse(*this, true);
    setSmallInt(static_cast<int16_t>(index), 0);
    newEnum->addRef();
    enumeration = newEnum;
}

bool Value::setMinimum(TypeDescriptor descriptor) {
    const Type target = descriptor.getType();
    // 0001-01-01 00:00:00 UTC: the proleptic Gregorian days before 1970.
    constexpr int64_t firstDaySeconds = -719162LL * 86400;
    switch (target) {
    case Type::String:
    case Type::Char:
    case Type::VarChar:
    case Type::Bytes:
    case Type::BinaryString:
    case Type::BinaryVaryingString:
        // The minimum of a buffer type is an empty buffer of that type.
        setBuffer(target, 0);
        return true;
    case Type::SmallInt:
        store.smallInt = {INT16_MIN, descriptor.getScale()};
        break;
    case Type::Integer:
        store.integer = {INT32_MIN, descriptor.getScale()};
        break;
    case Type::BigInt:
    case Type::ScaledNumeric:
        store.bigInt = {INT64_MIN, descriptor.getScale()};
        break;
    case Type::Float:
    case Type::Double:
        store.doubleValue = -__builtin_inf();
        break;
    case Type::Date:
    case Type::Timestamp:
        store.time = {firstDaySeconds, 0};
        break;
    case Type::Time:
        store.time = {0, 0};
        break;
    default:
        return false;
    }
    // Types without a minimum return false before the type is changed.
    type = target;
    return true;
}

void Value::assign(const Value& other) {
    if (&other == this)
        return;
    // Everything needed from other is taken before this Value lets go of its
    // content: other may live inside it (an element of its array).
    const Type from = other.type;
    const Type otherDeclared = other.declaredType;
    Enum* const otherEnum = other.enumeration;
    // The held reference keeps the enumeration alive through clear, even when clearing this Value
    // drops other's last reference to it.
    const RefPtr<Enum> hold(otherEnum);

    if (TypeUtil::isBufferType(from)) {
        const ValueBuffer& source = other.store.buffer;
        ValueBuffer target;
        // Referenced bytes stay referenced, a shareable block gains one more holder, and anything
        // else is copied into a block of its own.
        if (!source.refCount) {
            target = {source.data, source.length, nullptr, 1};
        } else if (source.shareable) {
            ++*source.refCount;
            target = {source.data, source.length, source.refCount, 1};
        } else {
            char* data;
            int64_t* count = allocateCounted(source.length, &data);
            if (source.length)
                std::memcpy(data, source.data, static_cast<size_t>(source.length));
            data[source.length] = 0;
            target = {data, source.length, count, 1};
        }
        clear();
        store.buffer = target;
        type = from;
        declaredType = otherDeclared;
        setEnum(otherEnum);
        return;
    }
    if (from == Type::Array) {
        setArray(other.getArray());
        declaredType = otherDeclared;
        return;
    }
    switch (from) {
    case Type::Null:
        clear();
        break;
    case Type::SmallInt:
    case Type::Integer:
    case Type::Float:
    case Type::Double:
    case Type::BigInt:
    case Type::Date:
    case Type::Timestamp:
    case Type::Time:
    case Type::ScaledNumeric:
    case Type::Boolean:
    case Type::Clob:
    case Type::Blob: {
        // The whole scalar payload is copied as one 64-bit value and scale, whichever scalar type
        // it holds.
        const ScaledInteger<int64_t> payload = other.store.bigInt;  // the whole scalar payload
        clear();
        store.bigInt = payload;
        break;
    }
    case Type::ClobObject:
        // The lob, numeric and array setters take their own references or copies before clearing,
        // so a source inside this Value survives.
        setClobObject(other.store.clobObject);
        break;
    case Type::BlobObject:
        setBlobObject(other.store.blobObject);
        break;
    case Type::Numeric:
        setNumeric(&other.getNumeric());
        break;
    default:
        throw SQLEngine::SQLError(SqlCode::ConversionError,
                                  "conversion to type \"%s\" is not implemented",
                                  TypeUtil::getName(from));
    }
    // The type and declared type are restored after the setters, which clear them, and the
    // enumeration is set last.
    type = from;
    declaredType = otherDeclared;
    setEnum(otherEnum);
}

#pragma once
// Value: the one representation of an SQL value, a tagged record without
// virtual functions. Text and bytes live in a counted buffer that copies
// share (the count is a plain integer: sharers stay on one thread), or in
// memory the Value does not own (a fetched row's columns point into the
// reply). Decimals and arrays sit inside the record and are deep-copied.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "Types/ArbitraryDecimal.h"
#include "Types/TimeValue.h"
#include "Types/Type.h"
#include "Types/TypeDescriptor.h"
#include "Types/ValueArray.h"

class Clob;
class EncodedInputStream;
class EncodedOutputStream;
class Enum;
class SQLBlob;
class SQLContext;

// A counted buffer of text or bytes.
struct ValueBuffer {
    char* data;         // the bytes
    uint64_t length;    // byte count, without any terminator
    int64_t* refCount;  // sharers of an allocated buffer; null: not owned
    uint8_t shareable;  // 1: assign may share rather than copy
};

// An integer with its decimal scale: value x 10^-scale.
template <typename T>
struct ScaledInteger {
    T value;
    int32_t scale;
};

union ValueStore {
    ValueBuffer buffer;                 // String, Char, VarChar and the binary types
    ScaledInteger<int16_t> smallInt;    // SmallInt
    ScaledInteger<int32_t> integer;     // Integer
    ScaledInteger<int64_t> bigInt;      // BigInt, ScaledNumeric, and the Clob and Blob ids
    double doubleValue;                 // Float, Double
    TimeValue time;                     // Date, Time, Timestamp
    Clob* clobObject;                   // ClobObject, one reference held
    SQLBlob* blobObject;                // BlobObject, one reference held
    alignas(ArbitraryDecimal) unsigned char numeric[sizeof(ArbitraryDecimal)];  // Numeric, in place
    alignas(ValueArray) unsigned char array[sizeof(ValueArray)];                // Array, in place
    uint8_t boolean;                    // Boolean, 0 or 1
};

class Value {
public:
    Value() noexcept;
    ~Value();
    Value(const Value&) = delete;             // copies go through assign
    Value& operator=(const Value&) = delete;

    // Releases the content and resets type, declared type and enumeration.
    void clear() noexcept;
    Type getType() const noexcept { return type; }
    Type getDeclaredType() const noexcept { return declaredType; }
    void setDeclaredType(Type t) noexcept { declaredType = t; }
    Enum* getEnum() const noexcept { return enumeration; }

    // Setters: each replaces the whole value.
    void setNull() noexcept { clear(); }
    void setSmallInt(int16_t value, int32_t scale);
    void setInteger(int32_t value, int32_t scale);
    void setBigInt(int64_t value, int32_t scale);
    void setScaledNumeric(int64_t value, int32_t scale);
    void setDouble(double value);
    void setBoolean(bool value);
    void setDate(int32_t value);
    void setScaledDate(const TimeValue& value);
    void setScaledTime(const TimeValue& value);
    void setScaledTimestamp(const TimeValue& value);
    void setTime(int64_t milliseconds);
    void setTimestamp(int64_t seconds, int32_t nanoseconds);
    void setClob(int64_t lobId);
    void setBlob(int64_t lobId);
    void setClobObject(Clob* lob);
    void setBlobObject(SQLBlob* lob);
    // A copy of the decimal, or zero for null; the decimal inside the Value.
    ArbitraryDecimal* setNumeric(const ArbitraryDecimal* decimal);
    void setArray(const ValueArray& array);
    // Copies (into the Value's own unshared buffer when it is long enough).
    void setString(uint64_t length, const char* bytes);
    void setBytes(uint64_t length, const char* bytes);
    void setStringInPlace(uint64_t length, const char* bytes) { setString(length, bytes); }
    // Refer to the caller's bytes, which must outlive the Value's use of them.
    void setStringReference(uint64_t length, const char* bytes);
    void setBytesReference(uint64_t length, const char* bytes);
    // A new counted buffer of length bytes and a NUL, for the caller to fill.
    char* setBuffer(Type bufferType, uint64_t length);
    char* allocateString(uint64_t length) { return setBuffer(Type::String, length); }
    char* allocateBytes(uint64_t length) { return setBuffer(Type::Bytes, length); }
    void setLowerCase(uint64_t length, const char* text);
    void setUpperCase(uint64_t length, const char* text);
    void setReversed(uint64_t length, const char* text);
    void appendString(uint64_t length, const char* bytes) { append(Type::String, length, bytes); }
    void appendBytes(uint64_t length, const char* bytes) { append(Type::Bytes, length, bytes); }
    // Attaches an enumeration: the value becomes its index (SQL error -5
    // when it names none); null or the attached one changes nothing.
    void setEnum(Enum* newEnum);
    // The lowest value of the descriptor's type and scale; false when the
    // type has none.
    bool setMinimum(TypeDescriptor descriptor);
    // A copy of another Value: buffers shared when shareable, decimals and
    // arrays deep-copied.
    void assign(const Value& other);

    // Raw accessors.
    const ValueStore& getStore() const noexcept { return store; }
    const char* getBufferData() const noexcept { return store.buffer.data; }
    uint64_t getBufferLength() const noexcept { return store.buffer.length; }
    const ArbitraryDecimal& getNumeric() const noexcept {
        return *reinterpret_cast<const ArbitraryDecimal*>(store.numeric);
    }
    const ValueArray& getArray() const noexcept { return *reinterpret_cast<const ValueArray*>(store.array); }
    // Fewest bytes of two's complement holding the integer (1-8); SQL error
    // -3 for other types.
    int minByteSize() const;

    // Exact equality of stored forms, and a hash that agrees with it.
    bool equals(const Value& other) const;
    uint64_t hashExact() const;
    bool isComparableWith(const Value& other) const noexcept;
    bool isExactKeyType() const noexcept;

    // The wire: decode the next item into this Value (text and bytes point
    // into the stream's buffer, or are copied by the Copy form), and write
    // this Value as one item.
    void readFromStream(EncodedInputStream* stream);
    void readNextFromStream(EncodedInputStream* stream) { readFromStream(stream); }
    void readCopyFromStream(EncodedInputStream* stream);
    void encode(EncodedOutputStream* stream, bool newDecimalForm, SQLContext* context) const;

    ValueStore store;                     // the payload, as type says
    Type type;                            // what store holds; Null: nothing
    Type declaredType;                    // type cast or coerced to; Number marks a number literal; 0: none
    Enum* enumeration;                    // names of this small integer, one reference held; or null

private:
    ArbitraryDecimal& numericRef() noexcept { return *reinterpret_cast<ArbitraryDecimal*>(store.numeric); }
    ValueArray& arrayRef() noexcept { return *reinterpret_cast<ValueArray*>(store.array); }
    void releaseContent() noexcept;
    void releaseEnum() noexcept;
    // The byte setters: reuse, reference or copy.
    void installBytes(Type target, uint64_t length, const char* bytes, bool copy);
    bool canReuseBuffer(Type target, uint64_t length) const noexcept;
    void append(Type target, uint64_t length, const char* bytes);
    void setCaseMapped(uint64_t length, const char* text, int mode);
    void readItem(EncodedInputStream* stream, bool copy, int depth);
    // Trailing zeros of the value folded into the scale; zero has scale 0.
    template <typename T>
    static void fold(T& value, int32_t& scale) noexcept {
        if (value == 0) {
            scale = 0;
            return;
        }
        while (scale != 0 && scale != INT32_MIN && value % 10 == 0) {
            value = static_cast<T>(value / 10);
            --scale;
        }
    }

    friend class ValueArray;
};

static_assert(sizeof(ValueStore) == 32, "the payload is 32 bytes");
static_assert(sizeof(Value) == 48, "a Value is 48 bytes");

inline Value* ValueArray::end() noexcept {
    return elements + length;
}

inline const Value* ValueArray::end() const noexcept {
    return elements + length;
}

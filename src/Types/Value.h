#pragma once
// Value: the one representation of an SQL value, a tagged record without
// virtual functions. Text and bytes live in a counted buffer that copies
// share (the count is a plain integer: sharers stay on one thread), or in
// memory the Value does not own (a fetched row's columns point into the
// reply). Decimals and arrays sit inside the record and are deep-copied.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "Kelvo/Blob.h"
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
    ValueBuffer buffer;               // String, Char, VarChar and the binary types
    ScaledInteger<int16_t> smallInt;  // SmallInt
    ScaledInteger<int32_t> integer;   // Integer
    ScaledInteger<int64_t> bigInt;    // BigInt, ScaledNumeric, and the Clob and Blob ids
    double doubleValue;               // Float, Double
    TimeValue time;                   // Date, Time, Timestamp
    Clob* clobObject;                 // ClobObject, one reference held
    SQLBlob* blobObject;              // BlobObject, one reference held
    alignas(ArbitraryDecimal) unsigned char numeric[sizeof(ArbitraryDecimal)];  // Numeric, in place
    alignas(ValueArray) unsigned char array[sizeof(ValueArray)];                // Array, in place
    uint8_t boolean;                                                            // Boolean, 0 or 1
};

class Value {
public:
    Value() noexcept;
    ~Value();
    Value(const Value&) = delete;  // copies go through assign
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
    void appendString(uint64_t length, const char* bytes) { append(length, bytes, Type::String); }
    void appendBytes(uint64_t length, const char* bytes) { append(length, bytes, Type::Bytes); }
    // Attaches an enumeration: the value becomes its index (SqlCode::InvalidValue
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
    const ValueArray& getArray() const noexcept {
        return *reinterpret_cast<const ValueArray*>(store.array);
    }
    // Fewest bytes of two's complement holding the integer (1-8); SQL error
    // -3 for other types.
    int minByteSize() const;

    // Exact equality of stored forms, and a hash that agrees with it.
    bool equals(const Value& other) const;
    uint64_t hashExact() const;
    bool isComparableWith(const Value& other) const noexcept;
    bool isExactKeyType() const noexcept;

    // ---- Casts into descriptors, index bounds, stream comparison, writers ----
    // (ValueCoerce*.cpp, ValueIndexBounds.cpp, ValueStreams.cpp, ValueAccessors.cpp,
    // ValueWriteText.cpp, ValueDivideScaled.cpp)
    // Grows a character or binary value by n bytes (a Null value takes the
    // type; another type is SqlCode::InvalidValue); null bytes change nothing.
    void append(uint64_t length, const char* bytes, Type target);
    // The source converted to the descriptor's type, precision, scale and
    // enumeration; declaredType records the descriptor's type.
    void coerce(const Value& source, const TypeDescriptor& descriptor, SQLContext* context);
    void coerceNumber(const Value& source, const TypeDescriptor& descriptor, SQLContext* context);
    // The position the source names in the descriptor's enumeration, which
    // the value then carries.
    void setFromEnumeration(Type target, const TypeDescriptor& descriptor, const Value& source);
    // Null, or an empty text or byte string read as a date/time type.
    bool isNullFor(Type target) const noexcept;
    // The nearest value of the descriptor's type and scale strictly below
    // (above) this one; false when there is none.
    bool setNextBelow(TypeDescriptor descriptor);
    bool setNextAbove(TypeDescriptor descriptor);
    static bool stepBelow(int64_t& mantissa, int32_t scale, const TypeDescriptor& descriptor);
    static bool stepAbove(int64_t& mantissa, int32_t scale, const TypeDescriptor& descriptor);
    bool isMinimum(TypeDescriptor descriptor) const;
    // Contents in unsigned byte order: the first difference, else the shorter first.
    static int compareBlobStreams(SQLBlob* left, SQLBlob* right);
    static int compareClobStreams(Clob* left, Clob* right);
    static int compareStreams(const class Stream& left, const class Stream& right);
    // This value becomes dividend / divisor at *scale fraction digits.
    void divideScaled(const Value& dividend, const Value& divisor, int32_t* scale);
    // The value's text handed to the writer; 0 for Null.
    int64_t writeText(class TextWriter& writer, void* first, void* second) const;
    // The stored parts of one kind; SqlCode::ConversionError for any other type.
    int64_t getLobId() const;
    Kelvo::Blob* getLobInterface() const;
    ArbitraryDecimal& getNumericRef();
    ValueArray& getArrayRef();
    // ---- end of casts into descriptors ----
    // ---- Conversions, text forms, comparison and arithmetic ----
    // (ValueConvert*.cpp, ValueText*.cpp, ValueCompare*.cpp, ValueArith*.cpp)
    // Readings of the value as another kind; none changes the value.
    int64_t convertToInteger(int32_t scale, Type target, bool saturate) const;
    int16_t getSmallInt(int32_t scale) const;
    int32_t getInteger(int32_t scale) const;
    int64_t getBigInt(int32_t scale) const { return convertToInteger(scale, Type::BigInt, false); }
    int8_t getByte() const;
    bool getBoolean() const;
    double getDouble() const;
    void getDecimal(ArbitraryDecimal& out, int32_t scale) const;
    TimeValue getScaledNumeric() const;
    uint64_t getBinary(const char** bytes) const;
    int32_t getScale() const noexcept;
    int32_t getPrecision() const;
    bool fitsScaledInt64(int32_t scale) const;
    bool equalsIgnoreCase(const char* text) const;
    // Replaces a character (or Bytes) value by the number it spells.
    bool parseNumber(int32_t* scale, bool rescale);
    void toNumber();
    bool getNumberType(Type* numberType, int32_t* scale) const;
    bool unifyNumbers(const Value& other, Value& left, Value& right, Type* common,
                      int32_t* scale) const;
    // Text forms.
    const char* getString(String* out, SQLContext* context, bool raw) const;
    const char* getCString(size_t* length) const;
    uint64_t getText(const char** text, String* holder, SQLContext* context, bool raw) const;
    uint64_t toBuffer(size_t size, char* buffer, SQLContext* context) const;
    uint64_t getStringLength() const;
    const char* getDecimalString(String* out, int32_t extraZeros, SQLContext* context,
                                 bool raw) const;
    static int32_t formatScaled(int64_t mantissa, int32_t scale, char* buffer, int32_t extraZeros);
    static void formatDouble(double x, size_t size, char* buffer);
    void convertHexString();
    size_t appendHexDigits(const char* digits, size_t count);
    // LOB views: a new object (or the held one) with one reference for the caller.
    SQLBlob* getBlob(bool flag) const;
    Clob* getClob(bool flag) const;
    uint64_t getCharacterCount() const;
    uint64_t getDecimalText(const char** text, String* holder, int32_t extraZeros,
                            SQLContext* context, bool raw) const;
    // The first count bytes of the text; -1 for a LOB object (read from offset 0).
    int64_t copyPrefix(size_t count, void* destination) const;
    // Casts.
    void convertTo(const TypeDescriptor& descriptor);
    bool tryNarrowNumeric(Type target, int32_t maxScale);
    void resolveNumberLiteral();
    void checkUtf8() const;
    bool needsExactArithmetic() const;
    void convertFrom(Type target, int32_t scale, const Value& source, SQLContext* context,
                     int32_t maxLength, bool truncate);
    void truncateText(uint64_t n) noexcept;
    // Ordering.
    int compare(const Value& other) const;
    int compareCollated(const Value& other, const class Collation* collation) const;
    int compareNullable(const Value& other, bool nullsEqual,
                        const class Collation* collation) const;
    static int compareScaledInt(TimeValue left, TimeValue right) noexcept;
    static int compareBytes(const void* bytes1, uint64_t length1, const void* bytes2,
                            uint64_t length2) noexcept;
    // Arithmetic: this value becomes the result.
    void arithmetic(const Value& other, int operation);
    void add(const Value& other) { arithmetic(other, 0); }
    void subtract(const Value& other) { arithmetic(other, 1); }
    void multiply(const Value& other) { arithmetic(other, 2); }
    void divide(const Value& other) { arithmetic(other, 3); }
    void modulo(const Value& other) { arithmetic(other, 4); }
    // Math functions (0 square root, 1 power, 2 absolute, 3 floor, 4 ceiling,
    // 5 round to digits) and bitwise operations (0 or, 1 and, 2 xor).
    void mathFunction(int function, int32_t digits, const Value* other);
    void squareRoot() { mathFunction(0, 0, nullptr); }
    void power(const Value& exponent) { mathFunction(1, 0, &exponent); }
    void absolute() { mathFunction(2, 0, nullptr); }
    void floor() { mathFunction(3, 0, nullptr); }
    void ceiling() { mathFunction(4, 0, nullptr); }
    void round(const Value* digits) {
        mathFunction(5, digits ? digits->getInteger(0) : 0, nullptr);
    }
    void bitwiseOperation(const Value& other, int operation);
    void bitwiseNot();
    uint64_t hash(Type asType) const;
    uint64_t hash() const { return hash(type); }
    bool checkedIntegerOperation(int64_t a, int64_t b, int32_t otherScale, int operation,
                                 Type resultType, int32_t resultScale, bool raise, bool wrap);
    // ---- end of conversions ----

    // ---- Dates, times and timestamps read from any value ----
    // (ValueConvertTemporal.cpp, ValueTemporalText.cpp, ValueTemporalArithmetic.cpp)
    // The value as a scaled date, time or timestamp; the context's session
    // calendar checks and breaks it down (null: SqlCode::InternalError where one is needed).
    TimeValue getDate(SQLContext* context) const;
    TimeValue getTime(SQLContext* context) const;
    TimeValue getTimestamp(SQLContext* context) const;
    // A date/time value's count at scale 3 and at scale 0 (truncating).
    int64_t getMilliseconds() const;
    int64_t getSeconds() const;
    // The forms that take the session calendar for dates, times and
    // timestamps; the forms without one compare stored instants and refuse
    // calendar arithmetic.
    int compare(const Value& other, SQLContext* context) const;
    void arithmetic(const Value& other, int operation, SQLContext* context);
    void convertTo(const TypeDescriptor& descriptor, SQLContext* context);
    // ---- end of temporal conversions ----

    // The wire: decode the next item into this Value (text and bytes point
    // into the stream's buffer, or are copied by the Copy form), and write
    // this Value as one item.
    void readFromStream(EncodedInputStream* stream);
    void readNextFromStream(EncodedInputStream* stream) { readFromStream(stream); }
    void readCopyFromStream(EncodedInputStream* stream);
    void encode(EncodedOutputStream* stream, bool newDecimalForm, SQLContext* context) const;

    ValueStore store;   // the payload, as type says
    Type type;          // what store holds; Null: nothing
    Type declaredType;  // type cast or coerced to; Number marks a number literal; 0: none
    Enum* enumeration;  // names of this small integer, one reference held; or null

private:
    ArbitraryDecimal& numericRef() noexcept {
        return *reinterpret_cast<ArbitraryDecimal*>(store.numeric);
    }
    ValueArray& arrayRef() noexcept { return *reinterpret_cast<ValueArray*>(store.array); }
    void releaseContent() noexcept;
    void releaseEnum() noexcept;
    // The byte setters: reuse, reference or copy.
    void installBytes(Type target, uint64_t length, const char* bytes, bool copy);
    bool canReuseBuffer(Type target, uint64_t length) const noexcept;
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

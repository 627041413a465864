// Exact equality and hashing of stored forms, and the type families.
#include <xxhash.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Foundation/Error.h"
#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Types/Value.h"

namespace {

// A count moved from one scale to another: multiplied (wrapping is the
// caller's concern) or divided toward zero.
__int128 rescaleWide(int64_t value, int32_t from, int32_t to) {
    __int128 v = value;
    for (; from < to; ++from)
        v *= 10;
    for (; from > to; --from)
        v /= 10;
    return v;
}

// Returns -1, 0 or 1. Counts at different scales are compared at the finer scale: 1500 at scale 3
// against 15 at scale 1 compares 1500 with 1500 and gives 0.
int compareTimes(const TimeValue& a, const TimeValue& b) {
    if (a.scale == b.scale)
        return a.value < b.value ? -1 : a.value > b.value;
    // At the finer scale; 128 bits hold any count up to scale 18.
    if (a.scale >= 0 && b.scale >= 0 && a.scale <= 18 && b.scale <= 18) {
        const int32_t scale = std::max(a.scale, b.scale);
        const __int128 x = rescaleWide(a.value, a.scale, scale);
        const __int128 y = rescaleWide(b.value, b.scale, scale);
        return x < y ? -1 : x > y;
    }
    // Scales outside 0 to 18 are compared as long doubles, so counts that are very close may
    // compare equal.
    const long double x = a.value * std::pow(10.0L, -a.scale);
    const long double y = b.value * std::pow(10.0L, -b.scale);
    return x < y ? -1 : x > y;
}

// Hashes whole seconds and the fraction in nanoseconds, so the same instant at different scales
// hashes alike. For example, 1500 at scale 3 and 15 at scale 1 both give whole 1 and 500000000
// nanos. The scale is clamped to 0 to 18 so it can index PowersOfTen.
uint64_t hashTime(const TimeValue& t) {
    const int32_t scale = t.scale < 0 ? 0 : std::min(t.scale, 18);
    const int64_t unit = Util::PowersOfTen[scale];
    const int64_t whole = t.value / unit;
    int64_t fraction = t.value % unit;
    fraction = fraction < 0 ? -fraction : fraction;
    // The fraction takes the sign of the whole part.
    if (whole < 0)
        fraction = -fraction;
    const int64_t nanos = static_cast<int64_t>(rescaleWide(fraction, scale, 9));
    const uint64_t seed = XXH64(&whole, sizeof whole, 0x04c07d61);
    return XXH64(&nanos, sizeof nanos, seed);
}

// The scale is hashed together with the value, matching equals, which treats 15 at scale 1 and 150
// at scale 2 as different.
template <typename T>
uint64_t hashScaled(T value, int32_t scale, uint64_t seed) {
    const uint64_t h = XXH64(&scale, sizeof scale, seed);
    return XXH64(&value, sizeof value, h);
}

// Returns the fewest bytes n whose range, from -2^(8n-1) up to the unsigned maximum 2^(8n)-1,
// holds v. For example, 200 needs 1 byte, while 300 and -129 need 2. It falls back to maxBytes
// when no smaller n fits.
int ladder(int64_t v, int maxBytes) {
    for (int n = 1; n < maxBytes; ++n) {
        const int bits = 8 * n;
        const int64_t low = -(int64_t{1} << (bits - 1));
        const int64_t high = (int64_t{1} << bits) - 1;
        if (v >= low && v <= high)
            return n;
    }
    return maxBytes;
}

}  // namespace

// Numeric always reports 8 bytes, and any non-numeric type throws WrongType.
int Value::minByteSize() const {
    switch (type) {
    case Type::SmallInt:
        return ladder(store.smallInt.value, 2);
    case Type::Integer:
        return ladder(store.integer.value, 4);
    case Type::BigInt:
        return ladder(store.bigInt.value, 8);
    case Type::Numeric:
        return 8;
    default:
        throw SQLEngine::SQLError(SqlCode::WrongType, "minByteSize() called on a non-numeric type");
    }
}

// Values of different types are never equal, so Integer 1 and BigInt 1 differ. Scaled integers
// must match in both count and scale.
bool Value::equals(const Value& other) const {
    if (type != other.type)
        return false;
    switch (type) {
    case Type::Null:
        return true;
    case Type::String:
    case Type::Char:
    case Type::VarChar:
    case Type::Bytes:
    case Type::BinaryString:
    case Type::BinaryVaryingString:
    case Type::Number:
        return store.buffer.length == other.store.buffer.length &&
               (store.buffer.length == 0 ||
                std::memcmp(store.buffer.data, other.store.buffer.data,
                            static_cast<size_t>(store.buffer.length)) == 0);
    case Type::SmallInt:
        return store.smallInt.value == other.store.smallInt.value &&
               store.smallInt.scale == other.store.smallInt.scale;
    case Type::Integer:
        return store.integer.value == other.store.integer.value &&
               store.integer.scale == other.store.integer.scale;
    case Type::BigInt:
    case Type::ScaledNumeric:
        return store.bigInt.value == other.store.bigInt.value &&
               store.bigInt.scale == other.store.bigInt.scale;
    // Plain double comparison: NaN never equals itself, and 0.0 equals -0.0.
    case Type::Float:
    case Type::Double:
        return store.doubleValue == other.store.doubleValue;
    case Type::Date:
    case Type::Time:
    case Type::Timestamp:
        // Times compare by instant, so equal instants stored at different scales are equal.
        return compareTimes(store.time, other.store.time) == 0;
    case Type::Clob:
    case Type::Blob:
        // Clob and Blob compare only the number stored in bigInt.
        return store.bigInt.value == other.store.bigInt.value;
    case Type::Numeric:
        return getNumeric().compare(other.getNumeric()) == 0;
    case Type::Boolean:
        return store.boolean == other.store.boolean;
    case Type::Array:
        return getArray().equals(other.getArray());
    default:  // LOB objects and WideTimestamp have no stored form to compare
        POSTCONDITION(false);
        return false;
    }
}

// Hashes the stored form with a separate seed for each family. Types with no case hash to 0, and a
// BlobObject or ClobObject hashes to a constant for its type.
uint64_t Value::hashExact() const {
    switch (type) {
    case Type::String:
    case Type::Char:
    case Type::VarChar:
    case Type::Bytes:
    case Type::BinaryString:
    case Type::BinaryVaryingString:
    case Type::Number:
        return XXH64(store.buffer.data, static_cast<size_t>(store.buffer.length), 0x2d8adb03);
    case Type::SmallInt:
        return hashScaled(store.smallInt.value, store.smallInt.scale, 0xba38bea5);
    case Type::Integer:
        return hashScaled(store.integer.value, store.integer.scale, 0xdfbb6fda);
    case Type::BigInt:
    case Type::ScaledNumeric:
        return hashScaled(store.bigInt.value, store.bigInt.scale, 0x8dcbde36);
    case Type::Float:
    case Type::Double:
        return XXH64(&store.doubleValue, sizeof store.doubleValue, 0x49e849c8);
    case Type::Date:
    case Type::Time:
    case Type::Timestamp:
        return hashTime(store.time);
    case Type::Clob:
    case Type::Blob:
        return static_cast<uint64_t>(typeNumber(type)) ^ static_cast<uint64_t>(store.bigInt.value);
    case Type::BlobObject:
    case Type::ClobObject:
        return static_cast<uint64_t>(typeNumber(type)) ^ 0xb10bc10bu;
    case Type::Numeric: {
        // The decimal is exported as bytes into a 32-byte stack buffer, or into a heap vector when
        // it needs more. An export that returns 0xFFFFFFFF hashes only the scale.
        const ArbitraryDecimal copy(getNumeric());
        const uint32_t size = copy.byteSize();
        uint8_t inlineBytes[32];
        std::vector<uint8_t> heapBytes;
        uint8_t* bytes = inlineBytes;
        if (size > sizeof inlineBytes) {
            heapBytes.resize(size);
            bytes = heapBytes.data();
        }
        const uint32_t written = copy.exportBytes(bytes, size);
        const int32_t scale = static_cast<int32_t>(copy.getScale());
        const uint64_t h = XXH64(&scale, sizeof scale, 0xada912ac);
        return XXH64(bytes, written == 0xFFFFFFFFu ? 0 : written, h);
    }
    case Type::Boolean:
        return store.boolean;
    case Type::Array: {
        XXH64_state_t* state = XXH64_createState();
        XXH64_reset(state, 0x6ce19895);
        // Element hashes are folded in order, so the same elements in a different order hash
        // differently.
        for (const Value& element : getArray()) {
            const uint64_t h = element.hashExact();
            XXH64_update(state, &h, sizeof h);
        }
        const uint64_t digest = XXH64_digest(state);
        XXH64_freeState(state);
        return digest;
    }
    default:
        return 0;
    }
}

// Buffer types compare with buffer types and exact numerics with exact numerics. Date and time
// types and Boolean compare only with their own type. Everything else, including floating types,
// is never comparable.
bool Value::isComparableWith(const Value& other) const noexcept {
    const Type a = type;
    const Type b = other.type;
    if (TypeUtil::isBufferType(a))
        return TypeUtil::isBufferType(b);
    if (TypeUtil::isExactNumericType(a))
        return TypeUtil::isExactNumericType(b);
    if (TypeUtil::isDateTimeType(a) || a == Type::Boolean)
        return a == b;
    return false;
}

// Float, Double, large objects, Array and Number are not exact key types.
bool Value::isExactKeyType() const noexcept {
    switch (type) {
    case Type::String:
    case Type::Char:
    case Type::VarChar:
    case Type::SmallInt:
    case Type::Integer:
    case Type::BigInt:
    case Type::Date:
    case Type::Timestamp:
    case Type::Time:
    case Type::Numeric:
    case Type::Bytes:
    case Type::BinaryString:
    case Type::BinaryVaryingString:
    case Type::Boolean:
    case Type::ScaledNumeric:
        return true;
    default:
        return false;
    }
}

#pragma once
// The 25 SQL value types. The numbers index the type table and are
// compared numerically and by range throughout the value model.
#include <cstdint>

enum class Type : int32_t {
    Null = 0,
    String = 1,
    Char = 2,
    VarChar = 3,
    SmallInt = 4,
    Integer = 5,
    BigInt = 6,
    Float = 7,
    Double = 8,
    Date = 9,
    Timestamp = 10,
    Time = 11,
    Clob = 12,           // id of a character large object kept by the server
    Blob = 13,           // id of a binary large object kept by the server
    BlobObject = 14,     // client-side binary large object
    WideTimestamp = 15,  // reserved: no setter makes one
    ClobObject = 16,     // client-side character large object
    Numeric = 17,        // exact decimal
    Number = 18,         // declared type of text that stands for a number
    Bytes = 19,
    BinaryString = 20,
    BinaryVaryingString = 21,
    Boolean = 22,
    Array = 23,
    ScaledNumeric = 24,  // 64-bit mantissa with a decimal scale
};

constexpr int32_t TypeCount = 25;

inline constexpr int32_t typeNumber(Type type) noexcept {
    return static_cast<int32_t>(type);
}

namespace TypeUtil {

inline constexpr bool isCharacterType(Type t) noexcept {
    return t >= Type::String && t <= Type::VarChar;
}
inline constexpr bool isBinaryType(Type t) noexcept {
    return t >= Type::Bytes && t <= Type::BinaryVaryingString;
}
// Types whose bytes live in a counted buffer.
inline constexpr bool isBufferType(Type t) noexcept {
    return isCharacterType(t) || isBinaryType(t);
}
inline constexpr bool isIntegerType(Type t) noexcept {
    return t >= Type::SmallInt && t <= Type::BigInt;
}
inline constexpr bool isExactNumericType(Type t) noexcept {
    return isIntegerType(t) || t == Type::Numeric || t == Type::ScaledNumeric;
}
inline constexpr bool isNumberType(Type t) noexcept {
    return isExactNumericType(t) || t == Type::Float || t == Type::Double || t == Type::Number;
}
inline constexpr bool isDateTimeType(Type t) noexcept {
    return t >= Type::Date && t <= Type::Time;
}
inline constexpr bool isLobIdType(Type t) noexcept {
    return t == Type::Clob || t == Type::Blob;
}
inline constexpr bool isLobObjectType(Type t) noexcept {
    return t == Type::BlobObject || t == Type::ClobObject;
}

}  // namespace TypeUtil

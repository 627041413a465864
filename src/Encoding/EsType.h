#pragma once
// The kind of one decoded wire item, as its code byte tells it.
#include <cstdint>

enum class EsType : uint8_t {
    Unknown = 0,
    Null = 1,
    Blob = 2,
    Opaque = 3,
    Clob = 4,
    Utf8 = 5,
    Int32 = 6,
    Int64 = 7,
    Scaled = 8,
    Double = 9,
    ArbitraryDecimal = 10,
    Time = 11,
    Milliseconds = 12,
    Nanoseconds = 13,
    UUID = 14,
    Boolean = 15,
    ScaledTime = 16,
    ScaledDate = 17,
    ScaledTimestamp = 18,
    Array = 19,
    DebugBarrier = 20,
    EndOfInput = 21,  // has no code byte
};

inline int esTypeToInt(EsType type) noexcept {
    return static_cast<int>(type);
}

// "EsType::" and the kind's word; "Invalid EsType" for any other number.
const char* esTypeName(EsType type) noexcept;

#pragma once
// A 16-byte identifier: a 32-bit number, three 16-bit numbers (native byte
// order) and six bytes. All zero is the null Uuid.

#include <cstdint>

#include "Foundation/StringClass.h"

class Uuid {
public:
    Uuid() noexcept { clear(); }
    Uuid(const Uuid& other) noexcept = default;
    Uuid& operator=(const Uuid& other) noexcept = default;

    void clear() noexcept;
    bool isNull() const noexcept;
    bool operator==(const Uuid& other) const noexcept;
    uint64_t hash() const noexcept;
    // A new random identifier.
    void generate();
    // "%8.8x-%4.4x-%4.4x-%4.4x-" and the six bytes as hex, lower case.
    String toString() const;
    // Reads the form toString writes; PlatformKind::MalformedData
    // "Invalid UUID \"%s\"" when the five fields are not there.
    void parse(const char* text);

    const uint8_t* bytes() const noexcept { return reinterpret_cast<const uint8_t*>(this); }
    uint8_t* bytes() noexcept { return reinterpret_cast<uint8_t*>(this); }

    // First field.
    uint32_t data1;
    // Second to fourth fields.
    uint16_t data2;
    uint16_t data3;
    uint16_t data4;
    // The last six bytes, in text order.
    uint8_t node[6];
};

static_assert(sizeof(Uuid) == 16, "a Uuid is 16 bytes");

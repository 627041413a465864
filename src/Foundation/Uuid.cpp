// Uuid: generating, hashing, printing and parsing 16-byte identifiers.
#include "Foundation/Uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Foundation/Exception.h"

void Uuid::clear() noexcept {
    memset(bytes(), 0, 16);
}

bool Uuid::isNull() const noexcept {
    static const uint8_t zero[16] = {};
    return memcmp(bytes(), zero, 16) == 0;
}

bool Uuid::operator==(const Uuid& other) const noexcept {
    return memcmp(bytes(), other.bytes(), 16) == 0;
}

uint64_t Uuid::hash() const noexcept {
    // The three 16-bit fields are ORed, doubled and XORed into data1; node takes no part in the
    // hash.
    return uint64_t{data1} ^ (2 * uint64_t{static_cast<uint16_t>(data2 | data3 | data4)});
}

void Uuid::generate() {
    size_t filled = 0;
    // getrandom may return fewer bytes than asked for or be interrupted, so it is called until all
    // 16 bytes are filled, retrying on EINTR.
    while (filled < 16) {
        const ssize_t n = getrandom(bytes() + filled, 16 - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw PlatformException(PlatformKind::Text, "getrandom failed (%d)", errno);
        }
        filled += static_cast<size_t>(n);
    }
    // A random (version 4, variant 1) identifier, as a GUID generator gives.
    data3 = static_cast<uint16_t>((data3 & 0x0FFF) | 0x4000);
    // Byte 8 is the first byte of data4's storage; its top two bits become 10.
    bytes()[8] = static_cast<uint8_t>((bytes()[8] & 0x3F) | 0x80);
}

String Uuid::toString() const {
    return String::fromFormat("%8.8x-%4.4x-%4.4x-%4.4x-%2.2x%2.2x%2.2x%2.2x%2.2x%2.2x", data1,
                              data2, data3, data4, node[0], node[1], node[2], node[3], node[4],
                              node[5]);
}

// The last field is read as one 64-bit number whose low 48 bits give node, most significant byte
// first: "…-0123456789ab" gives node[0] = 0x01 and node[5] = 0xab. On failure nothing is changed.
void Uuid::parse(const char* text) {
    unsigned int first = 0;
    unsigned short second = 0;
    unsigned short third = 0;
    unsigned short fourth = 0;
    unsigned long long last = 0;
    if (!text || sscanf(text, "%x-%hx-%hx-%hx-%llx", &first, &second, &third, &fourth, &last) != 5)
        throw PlatformException(PlatformKind::MalformedData, "Invalid UUID \"%s\"",
                                text ? text : "");
    data1 = first;
    data2 = second;
    data3 = third;
    data4 = fourth;
    for (int i = 0; i < 6; ++i)
        node[i] = static_cast<uint8_t>(last >> (8 * (5 - i)));
}

// Base64, hex and CRC-32.

#include <array>
#include <cstring>

#include "Foundation/Base64.h"
#include "Foundation/Exception.h"
#include "Foundation/Util.h"

namespace {

// Built at compile time: each entry is its index run through eight reflected shift-and-xor steps,
// so crc32Update can handle a whole byte per lookup.
constexpr std::array<uint32_t, 256> CrcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

}  // namespace

String Util::fromBase64(const uint8_t* text, uint64_t length) {
    String result;
    if (length == 0)
        return result;
    // Four padded characters decode to at most three bytes, so (length / 4) * 3 is an upper bound.
    // For example, "TWE=" reserves 3 bytes and decodes 2; setLength then trims to the real count.
    uint8_t* out = reinterpret_cast<uint8_t*>(result.getBuffer((length / 4) * 3));
    const int decoded = base64Decode(reinterpret_cast<const char*>(text), length, out);
    // A decoded count of 0 from a non-empty input is treated as malformed base64.
    if (decoded == 0)
        throw PlatformException(PlatformKind::Conversion, "Failed to convert from base64");
    result.setLength(static_cast<size_t>(decoded));
    return result;
}

String Util::toBase64(const uint8_t* data, uint64_t length) {
    String result;
    if (length == 0)
        return result;
    // Every started group of three bytes becomes four characters, so 5 bytes need ((5 + 2) / 3) *
    // 4 = 8.
    char* out = result.getBuffer(((length + 2) / 3) * 4);
    if (base64Encode(data, length, out) == 0)
        throw PlatformException(PlatformKind::Conversion, "Failed to convert to base64");
    return result;
}

int32_t Util::fromHex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    throw PlatformException(PlatformKind::Conversion, "Invalid hex character '%c'", c);
}

// The buffer must hold length / 2 bytes. An odd length throws before anything is written; a bad
// character throws partway, after earlier bytes are already stored.
void Util::hexToBytes(uint64_t length, const char* text, uint8_t* buffer) {
    if (length == 0)
        return;
    if (length % 2 != 0)
        throw PlatformException(PlatformKind::Conversion,
                                "Unable to convert hex string into hex as it is an odd length %Iu",
                                static_cast<size_t>(length));
    for (uint64_t i = 0; i < length; i += 2)
        buffer[i / 2] = static_cast<uint8_t>(fromHex(text[i]) * 16 + fromHex(text[i + 1]));
}

String Util::hexToBytes(const String& text) {
    String result;
    const size_t length = text.length();
    // The odd-length check comes before the empty check, so the error names the length.
    if (length % 2 != 0)
        throw PlatformException(PlatformKind::Conversion,
                                "Unable to convert hex string into hex as it is an odd length %Iu",
                                length);
    if (length == 0)
        return result;
    hexToBytes(length, text.getString(), reinterpret_cast<uint8_t*>(result.getBuffer(length / 2)));
    return result;
}

String Util::toHex(uint64_t length, const uint8_t* data, bool upper) {
    String result;
    if (length == 0)
        return result;
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* out = result.getBuffer(length * 2);
    for (uint64_t i = 0; i < length; ++i) {
        *out++ = digits[data[i] >> 4];
        *out++ = digits[data[i] & 15];
    }
    return result;
}

// Compares digit values rather than characters, so case is ignored ("aB" equals "Ab"). The result
// is the first digit difference, not just its sign, and a proper prefix sorts first. Any non-hex
// character throws.
int32_t Util::compareHex(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const int32_t difference = fromHex(*a) - fromHex(*b);
        if (difference != 0)
            return difference;
    }
    if (*a)
        return 1;
    if (*b)
        return -1;
    return 0;
}

// Kept for callers that still call it; there is nothing to set up at run time.
void Util::initCrcTable() noexcept {
    // The table is built at compile time.
}

// Neither the initial inversion nor the final one is applied here, so results of successive pieces
// can be chained. This differs from crc32, which applies both.
uint32_t Util::crc32Update(uint32_t crc, const uint8_t* data, uint64_t length) noexcept {
    for (uint64_t i = 0; i < length; ++i)
        crc = CrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t Util::crc32(const uint8_t* data, uint64_t length) noexcept {
    // Empty input gives 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
    return crc32Update(0xFFFFFFFFu, data, length) ^ 0xFFFFFFFFu;
}

// Bytes to lower-case hex digits and back.
#include "TransformLib/HexDigits.h"

#include "Foundation/Exception.h"

namespace HexDigits {

// The high nibble comes first, so 0x3c becomes "3c". No terminator is written.
void encode(const uint8_t* bytes, size_t length, char* text) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < length; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0xF];
    }
}

// Accepts both cases. Any other character throws, naming that character.
static int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    throw PlatformException(PlatformKind::Conversion, "Invalid hex character '%c'", c);
}

void decode(const char* text, size_t length, uint8_t* bytes) {
    // An odd length throws before any byte is written. A bad character throws after the bytes
    // before it are already stored.
    if (length % 2)
        throw PlatformException(PlatformKind::Conversion,
                                "Unable to convert hex string into hex as it is an odd length %zu",
                                length);
    // For example, "A0" becomes 0xa0.
    for (size_t i = 0; i < length / 2; ++i)
        bytes[i] = static_cast<uint8_t>(digitValue(text[2 * i]) << 4 | digitValue(text[2 * i + 1]));
}

}  // namespace HexDigits

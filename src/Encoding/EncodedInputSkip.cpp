// EncodedInputStream: skipping whole wire items, peeking at texts and printing items.
#include "Encoding/EncodedInputStream.h"

#include "Encoding/WireCodes.h"
#include "Foundation/Exception.h"

using namespace WireCodes;

// Returns the address just past the item at p without decoding it. A non-negative codeLengths
// entry is a fixed payload size. A negative entry is minus the number of big-endian length bytes
// that come before the payload.
const uint8_t* EncodedInputStream::skipValue(const uint8_t* p) {
    uint8_t code = *p++;
    // A LOB id wraps an integer item. Its inner code must be an integer code from 52 to 59, and
    // that inner code's length is what gets skipped.
    if (code == CodeBlobId || code == CodeClobId) {
        code = *p++;
        if (code < 52 || code > 59)
            throw PlatformException(PlatformKind::MalformedData,
                                    "Invalid data stream: incorrect LobId integer code %02x", code);
    }
    const int entry = codeLengths[code];
    if (entry >= 0)
        return p + entry;
    // A decimal has three header bytes (scale, sign, size), and p[2] is the size. For example,
    // p[2] = 5 skips 3 + 5 = 8 bytes.
    if (code == CodeDecimal)
        return p + 3 + p[2];
    int lengthBytes = -entry;
    if (code == CodeSizedDecimal) {
        p += 1 + p[0];  // scale size and scale
        ++p;            // sign
        lengthBytes = *p++;
    }
    uint64_t size = 0;
    // The length is read big-endian; the bytes 01 02 give 258.
    for (int i = 0; i < lengthBytes; ++i)
        size = (size << 8) | *p++;
    return p + size;
}

// Valid only after decode() returned Utf8. It hands back a pointer into the buffer given to
// setBuffer, not a copy, so the result is usable only while that buffer lives.
void EncodedInputStream::peekString(const char** text, uint64_t* textLength) const {
    if (type != EsType::Utf8)
        throw PlatformException(PlatformKind::MalformedData,
                                "call to peekString when current type is %d", esTypeToInt(type));
    *text = reinterpret_cast<const char*>(data);
    *textLength = length;
}

void EncodedInputStream::peekOpaque(const uint8_t** bytes, uint64_t* bytesLength) const {
    if (type != EsType::Opaque)
        throw PlatformException(PlatformKind::MalformedData,
                                "call to peekOpaque when current type is %d", esTypeToInt(type));
    *bytes = data;
    *bytesLength = length;
}

// Only Null and Utf8 items have a text; any other type gives a "Not implemented" text.
String EncodedInputStream::toString() const {
    if (type == EsType::Null)
        return String("Null");
    if (type == EsType::Utf8)
        return String(static_cast<size_t>(length), reinterpret_cast<const char*>(data));
    return String::fromFormat("Not implemented for type %u", static_cast<unsigned>(type));
}

// The String operations that read its bytes as UTF-8: strict validation,
// lenient decoding as ICU's U8_NEXT does, ordering and reversal.

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstring>
#include <utility>

#include "Foundation/StringClass.h"
#include "Foundation/Utf8Validator.h"

// Valid only when feed accepts all length bytes and finish then also succeeds; the && skips finish
// once feed has already failed.
bool String::isValidUtf8(size_t length, const char* bytes) noexcept {
    Utf8Validator validator;
    return validator.feed(bytes, length) && validator.finish();
}

// Counts code points by letting U8_FWD_1 step over one lead byte and its trail bytes at a time,
// bounded by length, so no NUL is needed; for example "aé" (61 C3 A9, length 3) counts 2.
int String::utf8Length(int length, const char* bytes) noexcept {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes);
    int count = 0;
    for (int32_t i = 0; i < length; ++count)
        U8_FWD_1(s, i, length);
    return count;
}

// With length -1, U8_FWD_1 treats the text as NUL-terminated, so this stops after count characters
// or at the first NUL, whichever comes first; count 1 over "é" gives 2, and count 0 gives 0.
size_t String::utf8ByteLength(size_t count, const char* bytes) noexcept {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes);
    int32_t i = 0;
    for (size_t n = 0; n < count && s[i]; ++n)
        U8_FWD_1(s, i, -1);
    return static_cast<size_t>(i);
}

size_t String::utf8ByteLengthOfText(const char* text) noexcept {
    return text ? strlen(text) : 0;
}

// Converts through ICU's UTF-16 string, so a supplementary character, stored there as a surrogate
// pair, still counts once.
int String::countCodePoints(const char* text) {
    if (!text)
        return 0;
    return icu::UnicodeString::fromUTF8(text).countChar32();
}

// U8_NEXT reads from a NUL-terminated text and advances i past the bytes it consumed, so the
// cursor moves even when the sequence is ill-formed and -1 is returned; at "€x" (E2 82 AC 78) this
// returns 0x20AC and moves the cursor 3 bytes.
int32_t String::decodeUtf8Char(const char** cursor) noexcept {
    const auto* s = reinterpret_cast<const uint8_t*>(*cursor);
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(s, i, -1, c);
    *cursor += i;
    return c < 0 ? -1 : c;
}

// Passes a -1 decoding result through unchanged; otherwise applies ICU's one-to-one upper-case
// mapping.
int32_t String::nextCharUpper(const char** cursor) noexcept {
    const int32_t c = decodeUtf8Char(cursor);
    return c < 0 ? c : u_toupper(c);
}

int String::compareUtf8(size_t length1, const char* bytes1, size_t length2,
                        const char* bytes2) noexcept {
    const auto* s1 = reinterpret_cast<const uint8_t*>(bytes1);
    const auto* s2 = reinterpret_cast<const uint8_t*>(bytes2);
    const auto n1 = static_cast<int64_t>(length1);
    const auto n2 = static_cast<int64_t>(length2);
    int64_t i1 = 0;
    int64_t i2 = 0;
    // Each pass decodes one character from each side and returns the sign of their code point
    // difference ("ab" against "ac" gives 'b' - 'c' = -1); the loop stops once either side is used
    // up, so equal prefixes fall through to the length checks.
    while (i1 < n1 && i2 < n2) {
        UChar32 c1;
        UChar32 c2;
        U8_NEXT(s1, i1, n1, c1);
        U8_NEXT(s2, i2, n2, c2);
        if (c1 != c2)
            return c1 - c2;
    }
    if (i1 < n1)
        return -1;  // a text with characters left sorts first
    if (i2 < n2)
        return 1;
    return 0;
}

// Works in two passes: reverse every byte, then repair each multi-byte sequence. For "aé" (61 C3
// A9), the first pass gives A9 C3 61; the scan then meets lead C3 at index 1 with runStart 0, so
// runLength is 2, and swapping indexes 0 and 1 gives C3 A9 61, "éa".
void String::reverseUtf8(char* bytes, size_t length) noexcept {
    for (size_t i = 0, j = length; i + 1 < j; ++i, --j)
        std::swap(bytes[i], bytes[j - 1]);
    // Each multi-byte sequence now ends with its lead byte; restore its order.
    size_t runStart = 0;
    // runStart marks the byte after the last ASCII or lead byte; trail bytes (0x80-0xBF) extend
    // the run and a lead byte closes it.
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            runStart = i + 1;
        } else if (byte >= 0xC0) {
            const size_t runLength = i - runStart + 1;
            if (runLength == 2 || runLength == 3) {
                std::swap(bytes[runStart], bytes[i]);
            } else if (runLength == 4) {
                std::swap(bytes[runStart], bytes[i]);
                std::swap(bytes[runStart + 1], bytes[i - 1]);
            }
            runStart = i + 1;
        }
    }
}

// Encodes each 16-bit unit on its own into 1 to 3 bytes, so a surrogate unit gets its own 3-byte
// sequence; 0xE9 gives 0xC0|3 = C3 and 0x80|0x29 = A9. out must hold utf8LengthOfUtf16 bytes, and
// no terminator is written.
size_t String::utf16ToUtf8(size_t count, const uint16_t* units, char* out) noexcept {
    char* p = out;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t unit = units[i];
        if (unit <= 0x7F) {
            *p++ = static_cast<char>(unit);
        } else if (unit <= 0x7FF) {
            *p++ = static_cast<char>(0xC0 | (unit >> 6));
            *p++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            *p++ = static_cast<char>(0xE0 | (unit >> 12));
            *p++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return static_cast<size_t>(p - out);
}

// Mirrors the branches of utf16ToUtf8 exactly, so it can size the buffer for that call.
size_t String::utf8LengthOfUtf16(size_t count, const uint16_t* units) noexcept {
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i)
        bytes += units[i] <= 0x7F ? 1 : units[i] <= 0x7FF ? 2 : 3;
    return bytes;
}

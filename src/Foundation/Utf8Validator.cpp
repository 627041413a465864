// Utf8Validator: strict UTF-8 validation over text that arrives in pieces.
#include "Foundation/Utf8Validator.h"

#include <cstring>

namespace {

// Bytes of the shortest encoding of a code point.
int encodedLength(uint32_t codePoint) {
    return codePoint <= 0x7F ? 1 : codePoint <= 0x7FF ? 2 : codePoint <= 0xFFFF ? 3 : 4;
}

}  // namespace

bool Utf8Validator::feed(const char* bytes, size_t length) noexcept {
    if (!mValid)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + length;
    while (p < end) {
        // Runs of ASCII, eight bytes at a time.
        if (mPending == 0) {
            uint64_t word;
            while (end - p >= 8 && (memcpy(&word, p, 8), (word & 0x8080808080808080ULL) == 0))
                p += 8;
            if (p == end)
                break;
        }
        const unsigned byte = *p++;
        if (mPending > 0) {
            if (byte < 0x80 || byte > 0xBF)
                return mValid = false;
            mValue = (mValue << 6) | (byte & 0x3F);
            if (--mPending > 0)
                continue;
            if ((mValue >= 0xD800 && mValue <= 0xDFFF) || mValue > 0x10FFFF ||
                encodedLength(mValue) != mLength)
                return mValid = false;
            continue;
        }
        if (byte < 0x80)
            continue;
        if (byte >= 0xC0 && byte <= 0xDF) {
            mLength = 2;
            mValue = byte & 0x1F;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            mLength = 3;
            mValue = byte & 0x0F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            mLength = 4;
            mValue = byte & 0x07;
        } else {
            return mValid = false;  // a continuation byte as lead, or above 0xF4
        }
        mPending = mLength - 1;
    }
    return true;
}

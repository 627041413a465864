// Text handed out by pointer or copied into caller memory without fixed
// intermediate buffers: character counts, decimal texts, prefixes.
#include <cstring>

#include "Foundation/StringClass.h"
#include "Types/SQLBlob.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueBufferText.h"
#include "Types/ValueLobContent.h"

// Counts characters rather than bytes: getString's text is measured with String::utf8Length, so a
// five-byte UTF-8 text whose last character takes two bytes gives 4.
uint64_t Value::getCharacterCount() const {
    String text;
    getString(&text, nullptr, false);
    return static_cast<uint64_t>(
        String::utf8Length(static_cast<int>(text.length()), text.getString()));
}

// Enumerations, character types and, when raw, Bytes already are text and go through getText;
// every other type is formatted into holder with extraZeros, so *text points into holder and stays
// usable only while holder lives and is unchanged.
uint64_t Value::getDecimalText(const char** text, String* holder, int32_t extraZeros,
                               SQLContext* context, bool raw) const {
    if (enumeration || TypeUtil::isCharacterType(type) || (type == Type::Bytes && raw))
        return getText(text, holder, context, raw);
    getDecimalString(holder, extraZeros, context, raw);
    *text = holder->getString();
    return holder->length();
}

// Copies at most count bytes of the value's text into destination, with no terminator added; for
// large objects the copy is left to ValueLobContent and -1 is returned instead of a length.
int64_t Value::copyPrefix(size_t count, void* destination) const {
    auto* out = static_cast<char*>(destination);
    if (type == Type::BlobObject) {
        ValueLobContent::copyPrefix(store.blobObject, count, out);
        return -1;
    }
    if (type == Type::ClobObject) {
        ValueLobContent::copyPrefix(store.clobObject, count, out);
        return -1;
    }
    // toBuffer's text, whatever its length.
    String holder;
    const char* text;
    uint64_t length = bufferText(*this, &text, holder);
    // The shorter of the two wins: a text of 10 bytes with count 4 copies 4 and returns 4.
    size_t n = length < count ? static_cast<size_t>(length) : count;
    // Nothing is copied for an empty text or a zero count.
    if (n)
        std::memcpy(out, text, n);
    return static_cast<int64_t>(n);
}

// StringTransform: the bytes of a text.
#include "TransformLib/StringTransform.h"

#include <algorithm>
#include <cstring>

StringTransform::StringTransform(const char* text, bool copy) {
    setText(text, copy);
}

StringTransform::StringTransform(uint64_t length, const uint8_t* bytes, bool copy) {
    setText(length, bytes, copy);
}

void StringTransform::setText(const char* text, bool copy) {
    // A null text is taken as empty.
    setText(text ? strlen(text) : 0, reinterpret_cast<const uint8_t*>(text), copy);
}

void StringTransform::setText(uint64_t length, const uint8_t* bytes, bool copy) {
    owned.reset();
    // An empty text is never copied, so a copy of length 0 just keeps the given pointer.
    if (copy && length > 0) {
        owned = std::make_unique<uint8_t[]>(length);
        memcpy(owned.get(), bytes, length);
        bytes = owned.get();
    }
    start = bytes;
    // Null bytes keep end null too, giving a length of 0.
    end = bytes ? bytes + length : bytes;
    current = start;
}

uint64_t StringTransform::getLength() {
    // Bytes left rather than the total: after 3 of 10 are read this gives 7.
    return static_cast<uint64_t>(end - current);
}

uint64_t StringTransform::read(uint64_t n, uint8_t* buffer) {
    const uint64_t count = std::min<uint64_t>(n, getLength());
    if (count)
        memcpy(buffer, current, count);
    current += count;
    return count;
}

void StringTransform::reset() {
    // Rewinding keeps the copy, if any, so the same bytes come again.
    current = start;
}

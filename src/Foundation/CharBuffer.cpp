// CharBuffer: a growable character buffer.
#include "Foundation/CharBuffer.h"

#include <cctype>
#include <cstdio>
#include <cstring>

CharBuffer::CharBuffer(int capacity)
    : mCapacity(static_cast<size_t>(capacity > 1 ? capacity : 1) + 1), mLength(0) {
    mData = new char[mCapacity];
    mData[0] = 0;
}

CharBuffer::CharBuffer(const char* text, int capacity) : mLength(0) {
    const size_t textLength = strlen(text);
    // capacity only raises the room: at or below the text's length it is ignored and the buffer
    // fits the text exactly.
    const size_t wanted = capacity > 0 && static_cast<size_t>(capacity) > textLength
                              ? static_cast<size_t>(capacity)
                              : textLength;
    mCapacity = wanted + 1;
    mData = new char[mCapacity];
    mData[0] = 0;
    append(text, textLength);
}

CharBuffer::~CharBuffer() {
    delete[] mData;
}

void CharBuffer::grow(size_t needed) {
    // Doubles, or jumps straight to needed + 1 when doubling is not enough: capacity 8 and needed
    // 20 give 21. Only the mLength used bytes are copied.
    const size_t capacity = 2 * mCapacity > needed + 1 ? 2 * mCapacity : needed + 1;
    char* data = new char[capacity];
    memcpy(data, mData, mLength);
    delete[] mData;
    mData = data;
    mCapacity = capacity;
}

void CharBuffer::append(const char* bytes, size_t length) {
    // Growing to at least mLength + length + 1 keeps a byte free for a NUL at the new end.
    if (mLength + length + 1 >= mCapacity)
        grow(mLength + length);
    memcpy(mData + mLength, bytes, length);
    mLength += length;
}

void CharBuffer::append(char c) {
    append(&c, 1);
}

void CharBuffer::append(const char* text) {
    append(text, strlen(text));
}

void CharBuffer::append(int64_t value) {
    // 24 bytes hold the longest value, "-9223372036854775808", and its NUL.
    char digits[24];
    const int n = snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    append(digits, static_cast<size_t>(n));
}

void CharBuffer::prepend(char c) {
    if (mLength + 2 >= mCapacity)
        grow(mLength + 1);
    // memmove because source and target overlap in all but one byte.
    memmove(mData + 1, mData, mLength);
    mData[0] = c;
    ++mLength;
}

void CharBuffer::set(const char* bytes, size_t length) {
    if (length + 1 >= mCapacity)
        grow(length);
    memmove(mData, bytes, length);
    mLength = length;
}

void CharBuffer::toUpper() {
    // Unlike AsciiCase::upper, this goes through toupper and so follows the current locale.
    for (size_t i = 0; i < mLength; ++i)
        mData[i] = static_cast<char>(toupper(static_cast<unsigned char>(mData[i])));
}

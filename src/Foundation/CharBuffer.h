#pragma once
// A growable character buffer. The content is not kept NUL-terminated;
// capacity always leaves room for a NUL at data[length].

#include <cstddef>
#include <cstdint>

class CharBuffer {
public:
    explicit CharBuffer(int capacity);
    CharBuffer(const char* text, int capacity);
    ~CharBuffer();
    CharBuffer(const CharBuffer&) = delete;
    CharBuffer& operator=(const CharBuffer&) = delete;

    void grow(size_t needed);
    void append(char c);
    void append(const char* bytes, size_t length);
    void append(const char* text);
    void append(int64_t value);
    void prepend(char c);
    void set(const char* bytes, size_t length);
    void toUpper();

    char* data() noexcept { return mData; }
    const char* data() const noexcept { return mData; }
    size_t length() const noexcept { return mLength; }
    size_t capacity() const noexcept { return mCapacity; }
    void setLength(size_t length) noexcept { mLength = length; }

private:
    // The bytes; mCapacity allocated.
    char* mData;
    // Bytes allocated.
    size_t mCapacity;
    // Bytes used.
    size_t mLength;
};

#pragma once
// Bounded printf with the system's format conventions on glibc: the length
// prefixes "I64" (64-bit) and "I" (size_t), "I32" (32-bit), and "%p" as 16
// upper-case hexadecimal digits.

#include <cstdarg>
#include <cstddef>
#include <memory>

// The format as glibc must see it: the original text when nothing needs
// translating, else a rewritten copy.
class PrintfFormat {
public:
    explicit PrintfFormat(const char* format);
    PrintfFormat(const PrintfFormat&) = delete;
    PrintfFormat& operator=(const PrintfFormat&) = delete;
    const char* get() const noexcept { return mText; }

private:
    // Longest format translated without touching the heap.
    static constexpr size_t InlineSize = 256;

    // The text handed to vsnprintf.
    const char* mText;
    // Storage of a translated format that fits inline.
    char mInline[InlineSize];
    // Storage of a longer translated format.
    std::unique_ptr<char[]> mHeap;
};

// vsnprintf of the translated format: the C library's result (the length
// the whole output needs, or negative on an encoding error).
int printfFormat(char* buffer, size_t size, const char* format, va_list args);

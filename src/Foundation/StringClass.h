#pragma once
// String: reference-counted, copy-on-write text held in a single pointer.
//
// A non-null pointer addresses the text of a heap block laid out as
//   [int64 length][int32 count][length bytes of text][NUL]
// so the length lies 12 bytes and the count 4 bytes before the text. The
// null pointer is the empty string.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "Foundation/Fmt.h"

class String {
public:
    // Bytes of the block header in front of the text.
    static constexpr size_t HeaderSize = 12;
    // Smallest block ever allocated.
    static constexpr size_t MinimumBlock = 16;

    String() noexcept = default;
    String(const char* text);
    String(size_t length, const char* bytes);
    explicit String(char c);
    String(const String& other) noexcept;
    String(String&& other) noexcept : mText(other.mText) { other.mText = nullptr; }
    ~String() { release(); }

    String& operator=(const String& other) noexcept;
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);
    String& operator=(char c);
    void assign(size_t length, const char* bytes);

    const char* getString() const noexcept { return mText ? mText : ""; }
    operator const char*() const noexcept { return getString(); }
    // "if (text)" would always hold (the text is never a null pointer).
    explicit operator bool() const = delete;
    size_t length() const noexcept { return mText ? static_cast<size_t>(lengthField()) : 0; }
    bool isEmpty() const noexcept { return length() == 0; }
    bool isNull() const noexcept { return mText == nullptr; }
    void setLength(size_t length);
    char* getBuffer(size_t length);
    char* toCString() const;

    // Comparison and search.
    bool equals(const char* text) const noexcept;
    bool operator==(const char* text) const noexcept { return equals(text); }
    bool operator==(const String& other) const noexcept;
    bool operator<(const char* text) const noexcept;
    int indexOf(char c) const noexcept;
    static int indexOf(const char* text, const char* pattern) noexcept;
    int lastIndexOf(char c) const noexcept;
    static int lastIndexOf(const char* text, size_t from, const char* pattern) noexcept;
    static int64_t find(const char* bytes, size_t length, const char* pattern,
                        size_t patternLength) noexcept;
    const char* after(char c) const noexcept;
    String before(char c) const;
    static uint32_t hash(const char* text) noexcept;
    uint32_t hash() const noexcept { return hash(mText); }

    // Building: every operation here makes a new block.
    String operator+(const char* text) const;
    String& operator+=(char c);
    String& operator+=(const char* text);
    void append(size_t length, const char* bytes);
    void append(const char* text);
    void append(int64_t value);
    String substring(size_t begin, size_t end) const;
    bool split(const char* separator, std::vector<String>& out) const;
    static String join(const std::vector<String>& list, const char* separator);
    static String trim(const char* text, const char* set);
    static String stripToken(int mode, const char* bytes, size_t length, const char* token,
                             size_t tokenLength, size_t* outLength);
    static size_t trimmedLength(const char* bytes, size_t length) noexcept;
    size_t truncate(size_t length) noexcept;
    char chop() noexcept;

    // Formatting. printf-style formats also accept "%I64d", "%I64u", "%I64x",
    // "%Iu" (64-bit and size_t arguments) and print "%p" as 16 upper-case
    // hexadecimal digits. No compiler format check: it would reject "I64".
    void vformat(const char* format, va_list args);
    void format(const char* format, ...);
    static String fromFormat(const char* format, ...);
    static String fromVFormat(const char* format, va_list args);
    void appendFormat(const char* format, ...);
    void appendVFormat(const char* format, va_list args);

    template <typename... Args>
    void formatArgs(fmt::format_string<Args...> format, Args&&... args) {
        fmt::basic_memory_buffer<char, 500> out;
        fmt::vformat_to(std::back_inserter(out), format, fmt::make_format_args(args...));
        assign(out.size(), out.data());
    }
    template <typename... Args>
    void appendFormatArgs(fmt::format_string<Args...> format, Args&&... args) {
        fmt::basic_memory_buffer<char, 500> out;
        fmt::vformat_to(std::back_inserter(out), format, fmt::make_format_args(args...));
        append(out.size(), out.data());
    }

    // Caller-provided storage: writes a block with count 1 into storage of
    // storageSize bytes (8-byte aligned), the text cut to fit. The holder
    // drops it with forget(), never by releasing.
    void placeIn(void* storage, size_t storageSize, const char* text, size_t length) noexcept;
    void forget() noexcept { mText = nullptr; }

    // UTF-8 and case mapping (StringUtf8.cpp, StringCase.cpp).
    bool equalsIgnoreCase(const char* text) const;
    static bool equalsIgnoreCase(const char* a, const char* b);
    static bool equalsIgnoreCase(size_t length, const char* bytes, const char* text);
    static String caseMap(const char* text, int mode);
    static size_t caseMapUtf8(const char* source, char* destination, size_t sourceBytes,
                              int capacity, int mode);
    bool isValidUtf8() const noexcept { return isValidUtf8(length(), mText); }
    static bool isValidUtf8(size_t length, const char* bytes) noexcept;
    static int utf8Length(int length, const char* bytes) noexcept;
    static size_t utf8ByteLength(size_t count, const char* bytes) noexcept;
    static size_t utf8ByteLengthOfText(const char* text) noexcept;
    static int countCodePoints(const char* text);
    static int32_t decodeUtf8Char(const char** cursor) noexcept;
    static int32_t nextCharUpper(const char** cursor) noexcept;
    static int compareUtf8(size_t length1, const char* bytes1, size_t length2,
                           const char* bytes2) noexcept;
    static void reverseUtf8(char* bytes, size_t length) noexcept;
    static size_t utf16ToUtf8(size_t count, const uint16_t* units, char* out) noexcept;
    static size_t utf8LengthOfUtf16(size_t count, const uint16_t* units) noexcept;

    // Number of Strings sharing the block (0 for null); for tests and checks.
    int32_t shareCount() const noexcept;

private:
    int64_t& lengthField() const noexcept {
        return *reinterpret_cast<int64_t*>(mText - HeaderSize);
    }
    int32_t* countField() const noexcept { return reinterpret_cast<int32_t*>(mText - 4); }
    void release() noexcept;
    static char* allocateBlock(size_t length);

    // The text of the shared block, or null for the empty string.
    char* mText = nullptr;
};

static_assert(sizeof(String) == sizeof(char*), "a String is exactly one pointer");

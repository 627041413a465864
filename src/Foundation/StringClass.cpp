// String: the reference-counted, copy-on-write text.
#include "Foundation/StringClass.h"

#include <atomic>
#include <cstring>
#include <new>

#include <xxhash.h>

#include "Foundation/Error.h"
#include "Foundation/Exception.h"

namespace {

// Seed of String::hash; values are stored, so it never changes.
constexpr uint32_t StringHashSeed = 0x9747B28C;

// The count field is wrapped in an atomic_ref, so String copies on different threads can share one
// block's count without a lock.
std::atomic_ref<int32_t> countOf(int32_t* field) {
    return std::atomic_ref<int32_t>(*field);
}

}  // namespace

char* String::allocateBlock(size_t length) {
    // Block size is header plus text plus NUL, but at least MinimumBlock: length 0 gives 13,
    // raised to 16; length 10 gives 23.
    const size_t size =
        length + HeaderSize + 1 > MinimumBlock ? length + HeaderSize + 1 : MinimumBlock;
    char* block = static_cast<char*>(::operator new(size));
    char* text = block + HeaderSize;
    *reinterpret_cast<int64_t*>(block) = static_cast<int64_t>(length);
    new (block + 8) int32_t(1);
    text[length] = 0;
    return text;
}

void String::release() noexcept {
    if (!mText)
        return;
    // Only the holder that takes the count from 1 to 0 deletes the block; acq_rel makes the other
    // holders' earlier writes visible before the delete.
    if (countOf(countField()).fetch_sub(1, std::memory_order_acq_rel) == 1)
        ::operator delete(mText - HeaderSize);
    // Cleared in every case, so a second release does nothing.
    mText = nullptr;
}

int32_t String::shareCount() const noexcept {
    // A relaxed load gives a snapshot that other threads may change at once.
    return mText ? countOf(countField()).load(std::memory_order_relaxed) : 0;
}

String::String(const char* text) {
    // A null pointer leaves the string null; an empty C string still gets a block, so the result
    // is empty but not null.
    if (!text)
        return;
    const size_t n = strlen(text);
    mText = allocateBlock(n);
    memcpy(mText, text, n);
}

String::String(size_t length, const char* bytes) {
    // Zero length leaves mText null without reading bytes.
    if (length == 0)
        return;
    mText = allocateBlock(length);
    memcpy(mText, bytes, length);
}

String::String(char c) {
    mText = allocateBlock(1);
    mText[0] = c;
}

String::String(const String& other) noexcept : mText(other.mText) {
    // A copy shares the block and only raises the count; the source keeps the block alive during
    // the increment, so relaxed order is enough.
    if (mText)
        countOf(countField()).fetch_add(1, std::memory_order_relaxed);
}

String& String::operator=(const String& other) noexcept {
    if (this == &other)
        return *this;
    // Raising the count before release keeps a block shared with other alive across the swap.
    String copy(other);
    release();
    mText = copy.mText;
    copy.mText = nullptr;
    return *this;
}

String& String::operator=(String&& other) noexcept {
    if (this == &other)
        return *this;
    release();
    mText = other.mText;
    other.mText = nullptr;
    return *this;
}

String& String::operator=(const char* text) {
    // Null and "" both make the string null.
    if (!text || !*text) {
        release();
        return *this;
    }
    // The text may lie inside our own block; setLength may free it.
    if (mText && text >= mText && text <= mText + length()) {
        String copy(text);
        *this = std::move(copy);
        return *this;
    }
    const size_t n = strlen(text);
    // setLength reuses our block only when it is unshared and long enough, so the memcpy never
    // writes into a block that other Strings see.
    setLength(n);
    memcpy(mText, text, n);
    return *this;
}

String& String::operator=(char c) {
    setLength(1);
    mText[0] = c;
    return *this;
}

void String::assign(size_t length, const char* bytes) {
    if (length == 0) {
        release();
        return;
    }
    // Same guard as operator=(const char*) for bytes lying inside our own block.
    if (mText && bytes >= mText && bytes <= mText + this->length()) {
        String copy(length, bytes);
        *this = std::move(copy);
        return;
    }
    setLength(length);
    memcpy(mText, bytes, length);
}

void String::setLength(size_t length) {
    // Reuse needs a block, no other holder (count 1) and a recorded length at least the new one.
    // Shrinking lowers the recorded length, so the extra room is forgotten: "hello" set to 2 and
    // then back to 5 allocates anew.
    if (mText && countOf(countField()).load(std::memory_order_acquire) == 1 &&
        static_cast<size_t>(lengthField()) >= length) {
        lengthField() = static_cast<int64_t>(length);
        mText[length] = 0;
        return;
    }
    // Otherwise our reference is dropped and a fresh block of exactly length bytes is taken; only
    // its NUL is set.
    release();
    mText = allocateBlock(length);
}

char* String::getBuffer(size_t length) {
    // The returned text is unshared, has room for length bytes and already ends in a NUL.
    setLength(length);
    return mText;
}

char* String::toCString() const {
    const size_t n = length();
    // The copy includes the NUL and is freed by the caller with delete[]; a null string gives a
    // single NUL.
    char* copy = new char[n + 1];
    memcpy(copy, getString(), n + 1);
    return copy;
}

bool String::equals(const char* text) const noexcept {
    return strcmp(getString(), text ? text : "") == 0;
}

bool String::operator==(const String& other) const noexcept {
    // Sharing one block means equal without comparing; otherwise lengths and bytes are compared,
    // so embedded NULs count, unlike in equals.
    return mText == other.mText ||
           (length() == other.length() && memcmp(getString(), other.getString(), length()) == 0);
}

bool String::operator<(const char* text) const noexcept {
    return strcmp(getString(), text ? text : "") < 0;
}

int String::indexOf(char c) const noexcept {
    // The terminator is not searched for: indexOf(0) is -1, unlike lastIndexOf(0).
    if (!mText || c == 0)
        return -1;
    const char* p = strchr(mText, c);
    return p ? static_cast<int>(p - mText) : -1;
}

int String::indexOf(const char* text, const char* pattern) noexcept {
    // An empty text or pattern gives -1, although strstr would match an empty pattern at 0.
    if (!text || !pattern || !*text || !*pattern)
        return -1;
    const char* p = strstr(text, pattern);
    return p ? static_cast<int>(p - text) : -1;
}

int String::lastIndexOf(char c) const noexcept {
    if (!mText)
        return -1;
    // Searching for NUL returns the length, the terminator's position.
    if (c == 0)
        return static_cast<int>(length());
    const char* p = strrchr(mText, c);
    return p ? static_cast<int>(p - mText) : -1;
}

int String::lastIndexOf(const char* text, size_t from, const char* pattern) noexcept {
    if (!text || !pattern)
        return -1;
    const size_t textLength = strlen(text);
    const size_t patternLength = strlen(pattern);
    // from is the last start tried, scanning backwards: text "abcab", pattern "ab", from 4 skips
    // start 4 (4+2 > 5) and matches at 3.
    if (from >= textLength || from < patternLength)
        return -1;
    // start goes from from down to 0 inclusive; the post-decrement test stops without wrapping
    // below zero.
    for (size_t start = from + 1; start-- > 0;) {
        if (start + patternLength <= textLength &&
            memcmp(text + start, pattern, patternLength) == 0)
            return static_cast<int>(start);
    }
    return -1;
}

int64_t String::find(const char* bytes, size_t length, const char* pattern,
                     size_t patternLength) noexcept {
    if (!bytes || !pattern || patternLength == 0 || patternLength > length)
        return -1;
    // memmem compares raw bytes, so NULs inside bytes or pattern take part.
    const void* hit = memmem(bytes, length, pattern, patternLength);
    return hit ? static_cast<const char*>(hit) - bytes : -1;
}

const char* String::after(char c) const noexcept {
    const char* text = getString();
    const char* p = strchr(text, c);
    // A missing c, or c == 0, gives a pointer to the terminating NUL.
    if (!p || c == 0)
        return text + strlen(text);
    return p + 1;
}

String String::before(char c) const {
    const int index = indexOf(c);
    // Without c the result shares this string's block.
    if (index < 0)
        return *this;
    // Index 0 gives length 0, so the result is null.
    return String(static_cast<size_t>(index), mText);
}

uint32_t String::hash(const char* text) noexcept {
    if (!text)
        return 0;
    // The seed is fixed so stored values stay valid; null hashes to 0 while "" goes through XXH32.
    return XXH32(text, strlen(text), StringHashSeed);
}

String String::operator+(const char* text) const {
    // result starts as a shared copy; append always gives it a new block, so this string is
    // untouched.
    String result(*this);
    result.append(text);
    return result;
}

String& String::operator+=(char c) {
    append(1, &c);
    return *this;
}

String& String::operator+=(const char* text) {
    append(text);
    return *this;
}

void String::append(size_t length, const char* bytes) {
    // A null string takes the bytes through assign, so appending nothing leaves it null.
    if (!mText) {
        assign(length, bytes);
        return;
    }
    const size_t old = this->length();
    // Always a new block, even when unshared; the old text is copied before release, so bytes may
    // point into our own block.
    char* text = allocateBlock(old + length);
    memcpy(text, mText, old);
    if (length)
        memcpy(text + old, bytes, length);
    release();
    mText = text;
}

void String::append(const char* text) {
    if (text)
        append(strlen(text), text);
}

void String::append(int64_t value) {
    char digits[24];
    // 24 bytes fit the longest int64, "-9223372036854775808" (20 characters), plus NUL.
    const int n = snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    append(static_cast<size_t>(n), digits);
}

String String::substring(size_t beginIndex, size_t endIndex) const {
    ASSERT(endIndex >= beginIndex);
    // A null string or empty range returns String(""), a non-null empty string, before any bounds
    // check.
    if (!mText || beginIndex == endIndex)
        return String("");
    // Both ends may equal the length: on "hello", substring(1,5) gives "ello" and substring(2,6)
    // throws.
    if (length() < beginIndex || length() < endIndex)
        throw PlatformException(PlatformKind::Text, "requested substring is out of bounds");
    return String(endIndex - beginIndex, mText + beginIndex);
}

bool String::split(const char* separator, std::vector<String>& out) const {
    ASSERT(separator && *separator);
    // An empty string returns false without touching out.
    if (length() == 0)
        return false;
    const size_t separatorLength = strlen(separator);
    const char* p = mText;
    const char* end = mText + length();
    // Empty pieces are skipped: "a,,b" split on "," yields "a" and "b"; leading or trailing
    // separators add nothing.
    while (p < end) {
        const char* next = strstr(p, separator);
        const char* pieceEnd = next ? next : end;
        if (pieceEnd > p)
            out.emplace_back(static_cast<size_t>(pieceEnd - p), p);
        if (!next)
            break;
        p = next + separatorLength;
    }
    // Items already in out count toward the result.
    return !out.empty();
}

String String::join(const std::vector<String>& list, const char* separator) {
    if (list.empty())
        return String();
    const size_t separatorLength = separator ? strlen(separator) : 0;
    // Separators between items plus all lengths: {"a","bc"} with ", " gives 2 + 3 = 5 bytes, "a,
    // bc".
    size_t total = separatorLength * (list.size() - 1);
    for (const String& s : list)
        total += s.length();
    String result;
    // With no bytes at all the result stays null.
    if (total == 0)
        return result;
    // getBuffer on the null result allocates exactly total bytes, which the loop fills completely.
    char* out = result.getBuffer(total);
    for (size_t i = 0; i < list.size(); ++i) {
        if (i && separatorLength) {
            memcpy(out, separator, separatorLength);
            out += separatorLength;
        }
        memcpy(out, list[i].getString(), list[i].length());
        out += list[i].length();
    }
    return result;
}

String String::trim(const char* text, const char* set) {
    if (!text || !*text)
        return String();
    // strspn skips leading set characters, the loop below trailing ones: trim("  ab ", " ") gives
    // "ab"; text made only of set characters gives null.
    const char* begin = text + strspn(text, set);
    const char* end = begin + strlen(begin);
    while (end > begin && strchr(set, end[-1]))
        --end;
    return String(static_cast<size_t>(end - begin), begin);
}

String String::stripToken(int mode, const char* bytes, size_t length, const char* token,
                          size_t tokenLength, size_t* outLength) {
    if (length == 0) {
        if (outLength)
            *outLength = 0;
        return String();
    }
    // An empty token returns the bytes unchanged.
    if (tokenLength == 0)
        return String(length, bytes);
    const char* begin = bytes;
    const char* end = bytes + length;
    // Mode 0 strips both ends, 1 only the front, 2 only the back, any other mode nothing; every
    // repeat goes, so "xxaxx" with "x" in mode 0 gives "a".
    if (mode == 0 || mode == 1) {
        while (static_cast<size_t>(end - begin) >= tokenLength &&
               memcmp(begin, token, tokenLength) == 0)
            begin += tokenLength;
    }
    if (mode == 0 || mode == 2) {
        while (static_cast<size_t>(end - begin) >= tokenLength &&
               memcmp(end - tokenLength, token, tokenLength) == 0)
            end -= tokenLength;
    }
    const size_t remaining = static_cast<size_t>(end - begin);
    if (outLength)
        *outLength = remaining;
    return String(remaining, begin);
}

size_t String::trimmedLength(const char* bytes, size_t length) noexcept {
    // Only spaces are dropped, not tabs or newlines.
    while (length > 0 && bytes[length - 1] == ' ')
        --length;
    return length;
}

size_t String::truncate(size_t length) noexcept {
    if (!mText)
        return 0;
    // A shorter length cuts in place; a longer one leaves the text as it is. The resulting length
    // is returned.
    if (length < this->length()) {
        lengthField() = static_cast<int64_t>(length);
        mText[length] = 0;
    }
    return this->length();
}

char String::chop() noexcept {
    const size_t n = length();
    // Empty returns 0; otherwise the last byte is removed in place and returned.
    if (n == 0)
        return 0;
    const char c = mText[n - 1];
    lengthField() = static_cast<int64_t>(n - 1);
    mText[n - 1] = 0;
    return c;
}

void String::placeIn(void* storage, size_t storageSize, const char* text, size_t length) noexcept {
    char* block = static_cast<char*>(storage);
    // Room is what remains after header and NUL: 32 bytes of storage hold up to 19 text bytes, and
    // 13 bytes or fewer hold none.
    const size_t room = storageSize > HeaderSize + 1 ? storageSize - HeaderSize - 1 : 0;
    if (length > room)
        length = room;
    *reinterpret_cast<int64_t*>(block) = static_cast<int64_t>(length);
    // The count starts at 1 as in a heap block; copies of this String raise it like any other.
    new (block + 8) int32_t(1);
    mText = block + HeaderSize;
    if (length)
        memcpy(mText, text, length);
    mText[length] = 0;
}

// Text to number with exact error texts. long is 64-bit here, so 32-bit
// results are range-checked explicitly.

#include <cerrno>
#include <cstdlib>

#include "Foundation/Exception.h"
#include "Foundation/Util.h"

namespace {

// Reports the first character the conversion stopped at, so trailing blanks or junk after the
// digits are rejected. For example, "12x" names 'x'.
[[noreturn]] void throwStray(char c) {
    throw PlatformException(PlatformKind::Text, "invalid string to integer conversion of '%c'", c);
}
[[noreturn]] void throwRange() {
    throw PlatformException(PlatformKind::Text, "string to integer conversion is out of range");
}

// True when the text (after blanks) starts with a minus sign.
bool negativeText(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    return *text == '-';
}

}  // namespace

// strtol skips leading blanks and takes a sign; base 0 detects a "0x" or "0" prefix. A text of
// blanks only converts nothing, so end points at the first blank and that blank is reported.
int32_t Util::toInt32(const char* text, int32_t base) {
    if (!text || !*text)
        throw PlatformException(PlatformKind::Text, "cannot convert empty string to integer");
    char* end = nullptr;
    // strtol sets errno only on failure, so it must be cleared first or a stale ERANGE would be
    // taken as overflow.
    errno = 0;
    const long value = strtol(text, &end, base);
    if (*end)
        throwStray(*end);
    // long is 64-bit, so "3000000000" converts without ERANGE and only the explicit INT32 bounds
    // reject it.
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        throwRange();
    return static_cast<int32_t>(value);
}

int64_t Util::toInt64(const char* text) {
    if (!text || !*text)
        throw PlatformException(PlatformKind::Text, "cannot convert empty string to integer");
    char* end = nullptr;
    errno = 0;
    // Base 0 lets the prefix choose the base: "0x1F" gives 31 and "010" gives 8.
    const long long value = strtoll(text, &end, 0);
    if (*end)
        throwStray(*end);
    if (errno == ERANGE)
        throwRange();
    return value;
}

uint64_t Util::toUInt64(const char* text) {
    if (!text || !*text)
        throw PlatformException(PlatformKind::Text,
                                "cannot convert empty string to unsigned integer");
    char* end = nullptr;
    errno = 0;
    // strtoull accepts "-1" and returns the largest value without setting ERANGE; the sign check
    // below turns that into a range error, while "-0" still gives 0.
    const unsigned long long value = strtoull(text, &end, 0);
    if (*end)
        throwStray(*end);
    // strtoull negates a leading minus; a negative value is out of range.
    if (errno == ERANGE || (value != 0 && negativeText(text)))
        throwRange();
    return value;
}

// Every character must be consumed. "1e3" gives 1000, and "1.5 " fails on the blank.
double Util::toDouble(const char* text) {
    if (!text || !*text)
        throw PlatformException(PlatformKind::Text, "cannot convert empty string to double");
    char* end = nullptr;
    const double value = strtod(text, &end);
    if (*end)
        throw PlatformException(PlatformKind::Text, "invalid string to double conversion of '%c'",
                                *end);
    return value;
}

// Bounded printf that accepts the I64, I and I32 length prefixes.
#include "Foundation/PrintfFormat.h"

#include <cstdio>
#include <cstring>

namespace {

static_assert(sizeof(void*) == sizeof(unsigned long),
              "%p is printed as an unsigned long of pointer width");

bool isFlag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\'';
}
bool isDigitOrStar(char c) {
    return (c >= '0' && c <= '9') || c == '*';
}

// Copies the format into out, rewriting only the length part of each conversion after its flags,
// width and precision: "%I64d" becomes "%lld", "%I32u" becomes "%u", "%Iu" becomes "%zu", "%p"
// becomes "%016lX" and "%8p" becomes "%8lX". A "%%" is copied unchanged.
void translate(const char* f, char* out) {
    while (*f) {
        if (*f != '%') {
            *out++ = *f++;
            continue;
        }
        *out++ = *f++;
        if (*f == '%') {
            *out++ = *f++;
            continue;
        }
        const char* conversion = f;
        while (isFlag(*f))
            *out++ = *f++;
        while (isDigitOrStar(*f))
            *out++ = *f++;
        if (*f == '.') {
            *out++ = *f++;
            while (isDigitOrStar(*f))
                *out++ = *f++;
        }
        // Bare means nothing stood between the percent sign and the conversion, and only then does
        // "%p" get the zero-padded 16-digit width.
        const bool bare = f == conversion;
        if (f[0] == 'I') {
            if (f[1] == '6' && f[2] == '4') {
                *out++ = 'l';
                *out++ = 'l';
                f += 3;
            } else if (f[1] == '3' && f[2] == '2') {
                f += 3;
            } else {
                *out++ = 'z';
                f += 1;
            }
        } else if (f[0] == 'p') {
            for (const char* pointer = bare ? "016lX" : "lX"; *pointer;)
                *out++ = *pointer++;
            ++f;
        }
    }
    *out = 0;
}

}  // namespace

PrintfFormat::PrintfFormat(const char* format) : mText(format) {
    if (!format || !strpbrk(format, "Ip"))
        return;
    // "%p" grows by four bytes; every other rewrite shrinks or keeps.
    const size_t room = strlen(format) * 3 + 1;
    char* out = mInline;
    // Formats up to 85 characters (85 * 3 + 1 = 256) are rewritten into the inline array.
    if (room > InlineSize) {
        mHeap.reset(new char[room]);
        out = mHeap.get();
    }
    translate(format, out);
    mText = out;
}

int printfFormat(char* buffer, size_t size, const char* format, va_list args) {
    // The rewritten text lives in glibc, which stays alive until vsnprintf returns.
    const PrintfFormat glibc(format);
    return vsnprintf(buffer, size, glibc.get(), args);
}

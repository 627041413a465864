// printf-style formatting of String. Format texts use the length prefixes
// "I64" (64-bit) and "I" (size_t) and expect "%p" as 16 upper-case hex
// digits; glibc reads 'I' as a flag, so formats are translated first.

#include <cstdio>
#include <cstring>
#include <memory>

#include "Foundation/Exception.h"
#include "Foundation/PrintfFormat.h"
#include "Foundation/ScopeGuard.h"
#include "Foundation/StringClass.h"

namespace {

// printf results up to this many bytes are formatted on the stack.
constexpr size_t StackResult = 1024;

[[noreturn]] void throwEncodingError() {
    throw PlatformException(PlatformKind::Text, "string encoding error");
}

}  // namespace

void String::vformat(const char* format, va_list args) {
    if (!format)
        throwEncodingError();
    const PrintfFormat glibc(format);

    char buffer[StackResult + 1];
    va_list attempt;
    va_copy(attempt, args);
    const int first = vsnprintf(buffer, sizeof buffer, glibc.get(), attempt);
    va_end(attempt);
    // A negative result is an encoding error: retrying can never succeed.
    if (first < 0)
        throwEncodingError();
    if (static_cast<size_t>(first) <= StackResult) {
        assign(static_cast<size_t>(first), buffer);
        return;
    }

    // Growth rule 1638, 2622, 4196, ...; glibc tells the needed length, so
    // the final size is reached without formatting every step. The result
    // is built apart because an argument may point into our own block.
    size_t n = 1638;
    while (n < static_cast<size_t>(first))
        n = ((n + 1) * 8) / 5;
    String result;
    for (;;) {
        char* out = result.getBuffer(n);
        va_copy(attempt, args);
        const int r = vsnprintf(out, n + 1, glibc.get(), attempt);
        va_end(attempt);
        if (r < 0)
            throwEncodingError();
        if (static_cast<size_t>(r) < n + 1) {
            result.setLength(static_cast<size_t>(r));
            break;
        }
        n = ((n + 1) * 8) / 5;
    }
    *this = std::move(result);
}

void String::format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ScopeExit endArgs([&] { va_end(args); });
    vformat(format, args);
}

String String::fromVFormat(const char* format, va_list args) {
    String result;
    result.vformat(format, args);
    return result;
}

String String::fromFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    String result;
    ScopeExit endArgs([&] { va_end(args); });
    result.vformat(format, args);
    return result;
}

void String::appendVFormat(const char* format, va_list args) {
    String addition;
    addition.vformat(format, args);
    append(addition.length(), addition.getString());
}

void String::appendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ScopeExit endArgs([&] { va_end(args); });
    appendVFormat(format, args);
}

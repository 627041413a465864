// The fatal reports of lock misuse.
#include "Foundation/LockFailure.h"

#include <cstdarg>
#include <cstdio>

#include "Foundation/Error.h"

void lockAssertionFailed(const char* file, int line, const char* condition) {
    Error::assertionFailed(condition, file, line, nullptr);
}

void lockBugcheck(const char* file, int line, const char* format, ...) {
    // vsnprintf cuts the text at 255 bytes plus the terminator, and it then goes in as the
    // argument of "%s", so a percent sign in it is not read as a format again.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Error::assertionFailed("BUGCHECK", file, line, "%s", text);
}

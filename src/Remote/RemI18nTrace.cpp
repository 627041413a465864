// The "i81n" category's conversion traces.
#include "Remote/RemI18nTrace.h"

#include <cstdarg>

#include "Foundation/Log.h"
#include "Foundation/StringClass.h"

namespace RemI18nTrace {

namespace {

// A trace goes out at debug priority and carries the category's own bit, so listeners of that
// category receive it.
uint64_t traceMask() {
    return Log::DebugBit | Log::categoryBit(LogCategory::I81n);
}

}  // namespace

// Only the category bit is tested: a listener at debug priority that did not ask for this category
// sees no trace.
bool enabled() {
    return (Log::aggregateMask() & Log::categoryBit(LogCategory::I81n)) != 0;
}

void text(const char* format, ...) {
    if (!enabled())
        return;
    va_list args;
    va_start(args, format);
    Log::vlog(traceMask(), format, args);
    va_end(args);
}

// Each byte becomes two hex digits and a space, and %2x pads with a space rather than a zero:
// bytes 0x41 0x0a give "41  a ". Nothing is formatted when the category is off.
void bytes(const char* operation, const char* label, const char* data, int32_t length) {
    if (!enabled())
        return;
    String hex;
    for (int32_t i = 0; i < length; ++i)
        hex.appendFormat("%2x ", static_cast<unsigned char>(data[i]));
    Log::log(traceMask(), "RemI18n::%s: %s is \"%s\"\n", operation, label, hex.getString());
}

// Each UTF-16 unit becomes up to four hex digits, space-padded, and a space.
void units(const char* operation, const UChar* data, int32_t length) {
    if (!enabled())
        return;
    String hex;
    for (int32_t i = 0; i < length; ++i)
        hex.appendFormat("%4x ", static_cast<unsigned>(data[i]));
    Log::log(traceMask(), "RemI18n::%s: Unicode is: \"%s\"\n", operation, hex.getString());
}

}  // namespace RemI18nTrace

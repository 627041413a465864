// SecurityLog: log lines of the "security" category.
#include "TransformLib/SecurityLog.h"

#include <cstdarg>

#include "Foundation/Log.h"

namespace SecurityLog {

namespace {

uint64_t bits(uint64_t priority) {
    // Every line carries both its priority bit and the security category bit.
    return priority | Log::categoryBit(LogCategory::Security);
}

}  // namespace

bool debugEnabled() {
    // True when the aggregate mask holds either the debug bit or the security category bit.
    return (Log::aggregateMask() & (Log::DebugBit | Log::categoryBit(LogCategory::Security))) != 0;
}

void debug(const char* format, ...) {
    // Returning early skips formatting when nothing would record it.
    if (!debugEnabled())
        return;
    va_list args;
    va_start(args, format);
    Log::vlog(bits(Log::DebugBit), format, args);
    va_end(args);
}

void warn(const char* format, ...) {
    if (!(Log::aggregateMask() & Log::WarnBit))
        return;
    va_list args;
    va_start(args, format);
    Log::vlog(bits(Log::WarnBit), format, args);
    va_end(args);
}

void error(const char* format, ...) {
    // Unlike debug and warn, error checks no mask before logging.
    va_list args;
    va_start(args, format);
    Log::vlog(bits(Log::ErrorBit), format, args);
    va_end(args);
}

}  // namespace SecurityLog

// NetLog: log lines of the "net" category.
#include "Platform/NetLog.h"

#include <cstdarg>

#include "Foundation/Log.h"

namespace NetLog {

namespace {

// Adds the Net category bit to the given priority bit, so Log::vlog receives the level and the
// category in one mask.
void send(uint64_t priority, const char* format, va_list args) {
    Log::vlog(priority | Log::categoryBit(LogCategory::Net), format, args);
}

}  // namespace

bool infoEnabled() {
    return (Log::aggregateMask() & Log::InfoBit) != 0;
}

bool debugEnabled() {
    // Debug lines pass when either the global debug bit or the Net category bit is set in the
    // aggregate mask, so turning on the net category alone enables them here.
    return (Log::aggregateMask() & (Log::DebugBit | Log::categoryBit(LogCategory::Net))) != 0;
}

void debug(const char* format, ...) {
    if (!debugEnabled())
        return;
    va_list args;
    va_start(args, format);
    send(Log::DebugBit, format, args);
    va_end(args);
}

void info(const char* format, ...) {
    if (!infoEnabled())
        return;
    va_list args;
    va_start(args, format);
    send(Log::InfoBit, format, args);
    va_end(args);
}

void warn(const char* format, ...) {
    if (!(Log::aggregateMask() & Log::WarnBit))
        return;
    va_list args;
    va_start(args, format);
    send(Log::WarnBit, format, args);
    va_end(args);
}

// Unlike the other three levels, error makes no mask check here and always hands the line to
// Log::vlog, which decides any filtering.
void error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    send(Log::ErrorBit, format, args);
    va_end(args);
}

}  // namespace NetLog

// The seams through which the I/O layer reaches the log, the clocks and the threads.
#include "Foundation/IoSeams.h"

#include <unistd.h>

#include <cstdarg>
#include <mutex>

#include "Foundation/Error.h"
#include "Foundation/Log.h"
#include "Foundation/StringClass.h"
#include "Foundation/Thread.h"
#include "Foundation/Util.h"

namespace IoSeams {

bool logEnabled(uint64_t mask) noexcept {
    // Error messages always count as enabled. Any other mask needs a bit that Log's aggregate mask
    // has.
    return (mask & Error) != 0 || (mask & Log::aggregateMask()) != 0;
}

void log(uint64_t mask, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Log::vlog(mask, format, args);
    va_end(args);
}

void logText(uint64_t mask, const char* text) {
    Log::send(mask, String(text));
}

int64_t microseconds() noexcept {
    return Util::getMicroseconds();
}

int32_t processorCount() noexcept {
    return Util::getProcessorCount();
}

Thread* findThread() noexcept {
    return Thread::findThread();
}

Thread* adoptThread(const char* name) {
    return Thread::getThread(name);
}

int32_t threadId(Thread* thread) noexcept {
    // A thread without a library Thread is named by its OS id.
    return thread ? thread->threadId : static_cast<int32_t>(gettid());
}

void setProbe(Thread* thread, IOProbe* probe) {
    std::lock_guard<std::mutex> guard(thread->mutex);
    // Only attaching is checked: clearing a probe is always allowed.
    if (probe && !(thread->ioProbe == nullptr))
        Error::assertionFailed("thread->ioProbe == NULL", __FILE__, __LINE__);
    thread->ioProbe = probe;
}

void notifyMonitor(Thread* thread, int32_t statCode, int64_t elapsed) noexcept {
    if (thread->monitor)
        thread->monitor->notify(ThreadMonitorEvent{
            static_cast<uint32_t>(elapsed), static_cast<uint16_t>(statCode), 3});  // 3: an I/O call
}

void wait(uint32_t milliseconds) {
    Thread* thread = Thread::findThread();
    // A thread with no Thread record is adopted here, since waiting needs its wake-up event.
    if (!thread)
        thread = Thread::getThread("IoSeams::wait");
    thread->wait(milliseconds, false);
}

}  // namespace IoSeams

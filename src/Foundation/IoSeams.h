#pragma once
// Where the I/O layer reaches the log, the clocks and the thread records.
// Every such call goes through here, so the I/O code does not depend on how
// those facilities are put together.

#include <cstdint>

#include "Foundation/LogCategories.h"

class IOProbe;
class Thread;

namespace IoSeams {

// Log mask bits: priorities, and category n at bit 4 + n.
constexpr uint64_t Debug = 2;
constexpr uint64_t Info = 4;
constexpr uint64_t Warn = 8;
constexpr uint64_t Error = 16;
constexpr uint64_t category(int n) {
    return uint64_t{1} << (4 + n);
}
constexpr uint64_t Stats = category(LogCategory::Stats);
constexpr uint64_t Atoms = category(LogCategory::Atoms);
constexpr uint64_t Threads = category(LogCategory::Threads);

// True when a message with the mask could reach a listener: callers skip
// formatting otherwise.
bool logEnabled(uint64_t mask) noexcept;
// printf-style with String's rules; the text goes to the log with the mask.
void log(uint64_t mask, const char* format, ...);
void logText(uint64_t mask, const char* text);

// Wall clock in microseconds since 1970.
int64_t microseconds() noexcept;
// Processor cores available to the process.
int32_t processorCount() noexcept;

// The calling thread's library Thread, or null when it has none.
Thread* findThread() noexcept;
// The calling thread's Thread, adopting the thread under name when needed.
Thread* adoptThread(const char* name);
// The OS id of a thread, printed as "thread %d".
int32_t threadId(Thread* thread) noexcept;
// Makes probe the thread's active I/O probe (under the thread's mutex);
// a probe already active is a fatal check. Null detaches.
void setProbe(Thread* thread, IOProbe* probe);
// Tells the thread's monitor, if any, that an I/O call took elapsed us.
void notifyMonitor(Thread* thread, int32_t statCode, int64_t elapsed) noexcept;
// Waits up to milliseconds on the calling thread's wake-up event.
void wait(uint32_t milliseconds);

}  // namespace IoSeams

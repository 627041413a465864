#include "Foundation/IoSeams.h"

#include <sched.h>
#include <unistd.h>

#include <cstdarg>
#include <ctime>
#include <chrono>
#include <thread>

#include "Foundation/LogHook.h"
#include "Foundation/StringClass.h"

namespace IoSeams {

bool logEnabled(uint64_t) noexcept {
    return true;
}

void log(uint64_t mask, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const String text = String::fromVFormat(format, args);
    va_end(args);
    LogHook::write(mask, text.getString());
}

void logText(uint64_t mask, const char* text) {
    LogHook::write(mask, text);
}

int64_t microseconds() noexcept {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int32_t processorCount() noexcept {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int32_t>(online) : 1;
}

Thread* findThread() noexcept {
    return nullptr;
}

Thread* adoptThread(const char*) {
    return nullptr;
}

int32_t threadId(Thread*) noexcept {
    return static_cast<int32_t>(gettid());
}

void setProbe(Thread*, IOProbe*) {}

void notifyMonitor(Thread*, int32_t, int64_t) noexcept {}

void wait(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace IoSeams

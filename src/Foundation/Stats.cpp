// Stats: the table of named process counters, and snapshots of their differences.
#include "Foundation/Stats.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Foundation/IoSeams.h"

namespace {

// Gauges are reported by delta as their current value rather than as a change: the two queue
// lengths, plus codes 116 through 119.
bool isGauge(int code) {
    return code == statArchiveQueueLength || code == statJournalQueueLength ||
           (code >= statPendingMessages && code <= statArchiveReadQueueHigh);
}

int64_t toMicroseconds(const timeval& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_usec;
}

}  // namespace

// Counters start at zero, and workingSet and pageFaults are read once here so that they hold real
// values from construction on.
Stats::Stats(int64_t ownerValue) : owner(ownerValue), processorCount(getProcessorCount()) {
    for (auto& counter : counters)
        counter.store(0, std::memory_order_relaxed);
    updateProcessMemory();
}

const char* Stats::getName(int32_t code) noexcept {
    // An out-of-range code gets fixed text instead of indexing past codeTable.
    return code >= 0 && code < statMax ? codeTable[code].name : "Invalid stats code";
}

// Created, imported and loaded minus dropped and reloaded; for example, 10 created, 5 loaded, 3
// dropped and 2 reloaded give 10.
int64_t Stats::liveObjects() const noexcept {
    return get(statObjectsCreated) + get(statObjectsImported) + get(statObjectsLoaded) -
           get(statObjectsDropped) - get(statObjectsReloaded);
}

int64_t Stats::livePurgedObjects() const noexcept {
    return get(statObjectsPurged) - get(statObjectsDroppedPurged) - get(statObjectsReloaded);
}

// Asked of IoSeams once, on the first call, and kept in the function-local static afterwards.
int32_t Stats::getProcessorCount() noexcept {
    static const int32_t count = IoSeams::processorCount();
    return count;
}

int64_t Stats::getMicroseconds() noexcept {
    return IoSeams::microseconds();
}

// Returns user CPU time; kernel time is written only when kernel is non-null. usage starts zeroed,
// so a getrusage failure yields 0 for both.
int64_t Stats::getProcessTimes(int64_t* kernel) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (kernel)
        *kernel = toMicroseconds(usage.ru_stime);
    return toMicroseconds(usage.ru_utime);
}

// The working set is the second statm field, resident pages, times the page size: 2500 pages of
// 4096 bytes give 10240000. On any failure it logs a warning and returns the previous workingSet,
// leaving workingSet and pageFaults unchanged.
uint64_t Stats::updateProcessMemory() {
    long pages = 0;
    long resident = 0;
    rusage usage{};
    FILE* statm = fopen("/proc/self/statm", "r");
    const bool read = statm && fscanf(statm, "%ld %ld", &pages, &resident) == 2 &&
                      getrusage(RUSAGE_SELF, &usage) == 0;
    if (statm)
        fclose(statm);
    if (!read) {
        IoSeams::logText(IoSeams::Warn | IoSeams::Stats, "GetProcessMemoryInfo failed\n");
        return workingSet;
    }
    workingSet = static_cast<uint64_t>(resident) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    pageFaults = static_cast<uint32_t>(usage.ru_minflt + usage.ru_majflt);
    return workingSet;
}

// Code 0 is not in the loop, and codes 0 and 1 are then set to the computed live counts; page
// faults are stored as the process total so that delta can subtract from it.
void Stats::snapshot(Stats& snapshot, const Stats& live) {
    for (int code = 1; code < statMax; ++code)
        snapshot.counters[code].exchange(live.get(code));
    snapshot.counters[statObjects].store(live.liveObjects());
    snapshot.counters[statPurgedObjects].store(live.livePurgedObjects());
    snapshot.startTime = getMicroseconds();
    snapshot.startUserTime = getProcessTimes(&snapshot.startKernelTime);
    snapshot.updateProcessMemory();
    snapshot.counters[statPageFaults].store(snapshot.pageFaults);
}

// Must follow snapshot, because it reads the starting values snapshot stored and overwrites them
// in place with differences; changed starts false and is set only by gauges and counters.
void Stats::delta(Stats& snapshot, const Stats& live) {
    snapshot.changed = false;
    snapshot.updateProcessMemory();
    for (int code = 1; code < statMax; ++code) {
        int64_t value;
        // Codes 30 to 33 always report 0, and statMemory reports the whole current working set
        // rather than a change.
        if (code >= statHeapAllocated && code <= statHeapResident) {
            value = 0;  // no allocator statistics behind these
        } else if (code == statMemory) {
            value = static_cast<int64_t>(snapshot.workingSet);
        } else if (code == statPageFaults) {
            value = static_cast<int64_t>(snapshot.pageFaults) - snapshot.get(statPageFaults);
        } else if (isGauge(code)) {
            value = live.get(code);
            if (value != snapshot.get(code))
                snapshot.changed = true;
        } else {
            // 120 commits now against 100 at the snapshot gives 20 and sets changed.
            value = live.get(code) - snapshot.get(code);
            if (value)
                snapshot.changed = true;
        }
        snapshot.counters[code].exchange(value);
    }
    snapshot.counters[statObjects].store(live.liveObjects());
    snapshot.counters[statPurgedObjects].store(live.livePurgedObjects());
    const int64_t now = getMicroseconds();
    int64_t kernel = 0;
    const int64_t user = getProcessTimes(&kernel);
    // All three spans are measured from the times snapshot recorded, in microseconds.
    snapshot.elapsed = now - snapshot.startTime;
    snapshot.userTime = user - snapshot.startUserTime;
    snapshot.kernelTime = kernel - snapshot.startKernelTime;
}

String Stats::reportLine(const Stats& delta, uint32_t selection) {
    String line;
    const char* separator = "";
    uint32_t bit = 1;
    // The bit rotates left one place per code and wraps after 32, so code 32 uses bit 1 again,
    // just as code 0 does: each selection bit covers every code equal to it modulo 32.
    for (int code = 0; code < statMax; ++code, bit = bit << 1 | bit >> 31) {
        const int64_t value = delta.get(code);
        if (!(selection & bit) || value == 0)
            continue;
        const CodeInfo& info = codeTable[code];
        // Byte codes are printed as value divided by delta.elapsed to one decimal place, so 5000
        // bytes over an elapsed 2000 prints 2.5.
        if (code == statBytesIn || code == statBytesOut || code == statDiskOut)
            line.appendFormat("%s%.1f %s", separator,
                              static_cast<double>(value) / static_cast<double>(delta.elapsed),
                              info.label);
        else if (code >= statHeapAllocated && code <= statMemory)
            line.appendFormat("%s%s %s", separator,
                              formatMemory(static_cast<uint64_t>(value)).getString(), info.label);
        else
            line.appendFormat("%s%I64d %s", separator, value / info.divisor, info.label);
        // The separator is set only after the first printed item, so the line never begins with
        // one.
        separator = ", ";
    }
    return line;
}

void Stats::report(const Stats& delta, uint32_t selection) {
    // When stats logging is off the line is never built, and an empty line logs nothing.
    if (!IoSeams::logEnabled(IoSeams::Stats))
        return;
    const String line = reportLine(delta, selection);
    if (!line.isEmpty())
        IoSeams::log(IoSeams::Stats, "%s in %.1f sec\n", line.getString(),
                     static_cast<double>(delta.elapsed) / 1e6);
}

// 3000000 bytes is over 1048576, so it goes to 2929.69 KB, then 2.86 MB; log10 of 2.86 truncates
// to 0, so the precision is 2 and the text is "2.86 MB". Zero bytes gives "0.00 KB".
String Stats::formatMemory(uint64_t bytes) {
    double value = static_cast<double>(bytes) / 1024;
    const char* unit = "KB";
    if (bytes > 1048576) {
        value /= 1024;
        unit = "MB";
    }
    if (bytes > 1073741824) {
        value /= 1024;
        unit = "GB";
    }
    // About three significant digits; a negative precision means the default.
    const int precision = value > 0 ? 2 - static_cast<int>(std::log10(value)) : 2;
    char text[64];
    snprintf(text, sizeof text, "%.*f %s", precision, value, unit);
    return String(text);
}

void Stats::logTiming(int64_t start, int64_t end, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const String text = String::fromVFormat(format, args);
    va_end(args);
    IoSeams::log(IoSeams::Info | IoSeams::Stats, "%s in %.1f seconds\n", text.getString(),
                 static_cast<double>(end - start) / 1e6);
}

// The same as logTiming but printed to standard output, and it returns the seconds: start 0 and
// end 1500000 give 1.5.
double Stats::printTiming(int64_t start, int64_t end, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const String text = String::fromVFormat(format, args);
    va_end(args);
    const double seconds = static_cast<double>(end - start) / 1e6;
    printf("%s in %.1f seconds\n", text.getString(), seconds);
    return seconds;
}

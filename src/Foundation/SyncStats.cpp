// Per-lock-site statistics: counts, stalls and their dump.
#include "Foundation/SyncStats.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "Foundation/Log.h"
#include "Foundation/SortWithContext.h"
#include "Foundation/StringClass.h"
#include "Foundation/Util.h"
#include "Foundation/XmlElement.h"

namespace SyncTrace {

namespace {

// One table entry. Threads update it without a lock; relaxed atomics keep the
// unsynchronised updates defined while allowing lost counts, as for any
// diagnostic counter.
struct StatsCell {
    // Site number of the row, set by resetStats and carried through sorting so each report row can
    // be named.
    std::atomic<int32_t> id{0};
    std::atomic<int64_t> stalls{0};
    std::atomic<int64_t> locks{0};
    std::atomic<int64_t> unlocks{0};
    // 0 means no stall has been recorded yet.
    std::atomic<int64_t> minStall{0};
    std::atomic<int64_t> maxStall{0};
    std::atomic<int64_t> totalStall{0};
};

// Max is one past the last site; only sites below Total are summed into the Total row.
constexpr int32_t tableSize = Max;      // one entry per value 0..Max-1
constexpr int32_t summedSites = Total;  // Total row sums entries 0..Total-1

// Zero-initialised, so every id reads 0 until resetStats runs.
StatsCell statsTable[tableSize];

// Negative or too-large sites are ignored by every counter and return empty stats.
bool inTable(TraceType site) {
    return site >= 0 && site < tableSize;
}

// A load then store, not an atomic add, so concurrent bumps can overwrite each other.
void bump(std::atomic<int64_t>& counter, int64_t amount) {
    counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}

int64_t read(const std::atomic<int64_t>& counter) {
    return counter.load(std::memory_order_relaxed);
}

// Integer division: 3 stalls totalling 10 µs average 3.
int64_t averageStall(const SyncStats& entry) {
    return entry.stalls == 0 ? 0 : entry.totalStall / entry.stalls;
}

// Fields are read one at a time, so a snapshot may mix values from different moments.
SyncStats snapshot(const StatsCell& cell) {
    SyncStats stats;
    stats.id = cell.id.load(std::memory_order_relaxed);
    stats.stalls = read(cell.stalls);
    stats.locks = read(cell.locks);
    stats.unlocks = read(cell.unlocks);
    stats.minStall = read(cell.minStall);
    stats.maxStall = read(cell.maxStall);
    stats.totalStall = read(cell.totalStall);
    return stats;
}

// A copy of the whole table in report order.
std::vector<SyncStats> sortedTable() {
    // Sorts a copy, so the live cells never move; rows end up in descending order of total stall
    // time.
    std::vector<SyncStats> copy;
    copy.reserve(tableSize);
    for (int32_t i = 0; i < tableSize; ++i)
        copy.push_back(snapshot(statsTable[i]));
    sortWithContext(copy.data(), copy.size(), sizeof(SyncStats), nullptr, compareTotalStallTime);
    return copy;
}

}  // namespace

// Descending order: a total of 50 against 20 gives -1, so the larger total comes first.
int compareTotalStallTime(void*, const void* a, const void* b) {
    const int64_t first = static_cast<const SyncStats*>(a)->totalStall;
    const int64_t second = static_cast<const SyncStats*>(b)->totalStall;
    return first > second ? -1 : first < second ? 1 : 0;
}

// Besides clearing the counters, numbers each row's id from 0 to Max-1.
void resetStats() {
    for (int32_t i = 0; i < tableSize; ++i) {
        StatsCell& cell = statsTable[i];
        cell.stalls.store(0, std::memory_order_relaxed);
        cell.locks.store(0, std::memory_order_relaxed);
        cell.unlocks.store(0, std::memory_order_relaxed);
        cell.minStall.store(0, std::memory_order_relaxed);
        cell.maxStall.store(0, std::memory_order_relaxed);
        cell.totalStall.store(0, std::memory_order_relaxed);
        cell.id.store(i, std::memory_order_relaxed);
    }
}

// The site is unused; the start time is in microseconds.
int64_t beginStall(TraceType) {
    return Util::getMicroseconds();
}

// The duration is returned even for out-of-table sites, so the caller can still add it to the
// thread's stall time.
int64_t recordStall(TraceType site, int64_t start) {
    const int64_t duration = Util::getMicroseconds() - start;
    if (!inTable(site))
        return duration;
    StatsCell& cell = statsTable[site];
    bump(cell.stalls, 1);
    const int64_t low = read(cell.minStall);
    // A stored 0 counts as unset: min 0 with a stall of 40 gives 40, and a later stall of 25 gives
    // 25.
    if (low == 0 || low >= duration)
        cell.minStall.store(duration, std::memory_order_relaxed);
    if (duration > read(cell.maxStall))
        cell.maxStall.store(duration, std::memory_order_relaxed);
    bump(cell.totalStall, duration);
    return duration;
}

void countLock(TraceType site) {
    if (inTable(site))
        bump(statsTable[site].locks, 1);
}

void countUnlock(TraceType site) {
    if (inTable(site))
        bump(statsTable[site].unlocks, 1);
}

SyncStats getStats(TraceType site) {
    if (!inTable(site))
        return SyncStats{};
    return snapshot(statsTable[site]);
}

// Min and max are summed like the counts, so the Total row holds the sum of per-site extremes, not
// the overall extremes.
SyncStats totalStats() {
    SyncStats total;
    total.id = Total;
    for (int32_t i = 0; i < summedSites; ++i) {
        const SyncStats entry = snapshot(statsTable[i]);
        total.stalls += entry.stalls;
        total.locks += entry.locks;
        total.unlocks += entry.unlocks;
        total.minStall += entry.minStall;
        total.maxStall += entry.maxStall;
        total.totalStall += entry.totalStall;
    }
    return total;
}

// The percentage uses integer division: 250 of 1000 gives 25. "%%" prints a literal percent sign.
String dumpStatLine(const SyncStats& entry, const SyncStats& total) {
    const int64_t percent = total.totalStall == 0 ? 0 : entry.totalStall * 100 / total.totalStall;
    return String::fromFormat("%s\t%I64d\t%I64d\t%I64d\t%I64d\t%I64d\t%I64d\t%I64d(%I64d%%)\n",
                              getName(static_cast<TraceType>(entry.id)), entry.locks, entry.unlocks,
                              entry.stalls, entry.minStall, entry.maxStall, averageStall(entry),
                              entry.totalStall, percent);
}

// Unlike lock tracing, both the debug and the Dump bits must be set.
void dumpStats() {
    constexpr uint64_t dumpMask = Log::DebugBit | Log::categoryBit(LogCategory::Dump);
    if ((Log::aggregateMask() & dumpMask) != dumpMask)
        return;
    String text = String::fromFormat("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", "Name", "NumLocks",
                                     "NumUnlocks", "NumStalls", "MinStallTime", "MaxStallTime",
                                     "AvgStallTime", "totalTime(%)");
    const SyncStats total = totalStats();
    for (const SyncStats& entry : sortedTable()) {
        // Rows are sorted descending, so the first row without stall time ends the report.
        if (entry.totalStall <= 0)
            break;
        text += dumpStatLine(entry, total);
    }
    Log::log(dumpMask, "%s", text.getString());
}

// Writes rows in the same order and with the same cut-off as dumpStats.
void statsToXml(XmlElement* parent) {
    for (const SyncStats& entry : sortedTable()) {
        if (entry.totalStall <= 0)
            break;
        entry.statsToXml(parent, getName(static_cast<TraceType>(entry.id)));
    }
}

}  // namespace SyncTrace

// A row with no stall time writes nothing; lock and unlock counts appear only when positive.
void SyncStats::statsToXml(XmlElement* parent, const char* name) const {
    if (totalStall == 0)
        return;
    XmlElement* trace = parent->addChild("Trace");
    trace->addAttribute("Name", name);
    trace->addAttribute("AverageStallTime", SyncTrace::averageStall(*this));
    trace->addAttribute("MaxStallTime", maxStall);
    trace->addAttribute("MinStallTime", minStall);
    trace->addAttribute("TotalStallTime", totalStall);
    if (locks > 0)
        trace->addAttribute("NumLocks", locks);
    trace->addAttribute("NumStalls", stalls);
    if (unlocks > 0)
        trace->addAttribute("NumUnlocks", unlocks);
}

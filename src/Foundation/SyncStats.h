#pragma once
// Lock-site names and the process-wide per-site lock statistics.

#include <cstdint>

#include "Foundation/StringClass.h"
#include "Foundation/SyncTraceType.h"

class XmlElement;

// Statistics of one lock site; times in microseconds.
struct SyncStats {
    int32_t id = 0;          // the site's TraceType
    int64_t stalls = 0;      // number of stalls recorded
    int64_t locks = 0;       // lock requests through a guard
    int64_t unlocks = 0;     // releases through a guard
    int64_t minStall = 0;    // shortest stall; 0 until one is recorded
    int64_t maxStall = 0;    // longest stall
    int64_t totalStall = 0;  // sum of all stall durations

    // Adds a "Trace" child describing this entry under the given name;
    // nothing when the site never stalled.
    void statsToXml(XmlElement* parent, const char* name) const;
};

namespace SyncTrace {

// Name text of a value; "" for values outside 0..Max.
const char* getName(TraceType type);
// The value whose name equals the text exactly; traceTypeCount (1540) for none.
TraceType getTraceType(const char* name);

// Zeroes every entry and sets each id to its index.
void resetStats();
// Wall-clock microseconds at which a stall at the site begins; counts nothing.
int64_t beginStall(TraceType site);
// Records a stall that began at start; returns its duration in microseconds.
int64_t recordStall(TraceType site, int64_t start);
// One lock request or release through a guard at the site.
void countLock(TraceType site);
void countUnlock(TraceType site);
// A copy of the site's entry (an all-zero entry for values outside the table).
SyncStats getStats(TraceType site);
// The sums over the real sites, as the report's Total row.
SyncStats totalStats();
// The tab-separated report through the log, when debug and "dump" are enabled.
void dumpStats();
// One line of that report: the entry's site, counts and times, and its share
// of the Total row's stall time in whole percent (0 when that is 0).
String dumpStatLine(const SyncStats& entry, const SyncStats& total);
// The report's order for sortWithContext over SyncStats entries (the context
// is unused): the larger total stall time first; equal times in no fixed order.
int compareTotalStallTime(void* context, const void* a, const void* b);
// One "Trace" child per site that stalled, the longest total stall first.
void statsToXml(XmlElement* parent);

}  // namespace SyncTrace

// StallScope: times a stall outside a guard's own wait and charges it like a lock wait.
#include "Foundation/StallScope.h"

#include <limits>

#include "Foundation/Sync.h"
#include "Foundation/SyncObject.h"
#include "Foundation/SyncStats.h"
#include "Foundation/Thread.h"

// With a null sync every field keeps its default, so thread stays null and the destructor records
// nothing.
StallScope::StallScope(Sync* sync, Thread* stalled) {
    if (sync == nullptr)
        return;
    auto* lock = dynamic_cast<SyncObject*>(sync->syncObject);
    // A shared request on a SyncObject is charged to the holder's site; in every other case,
    // including a syncObject that is not a SyncObject, it is charged to sync->where.
    site = sync->request == Shared && lock != nullptr ? lock->getHolderSite() : sync->where;
    thread = stalled;
    start = SyncTrace::beginStall(site);
}

StallScope::~StallScope() {
    if (thread == nullptr)
        return;
    const int64_t duration = SyncTrace::recordStall(site, start);
    thread->addStallTime(duration);
    if (thread->monitor != nullptr) {
        // The duration is clamped into the event's 32-bit field: a negative duration is sent as 0,
        // and anything above 4294967295 is sent as that maximum.
        const int64_t limit = std::numeric_limits<uint32_t>::max();
        const ThreadMonitorEvent event{static_cast<uint32_t>(duration < 0       ? 0
                                                             : duration > limit ? limit
                                                                                : duration),
                                       static_cast<uint16_t>(site), 2};
        thread->monitor->notify(event);
    }
}

// Mutex: an exclusive, recursive lock for places that need neither sharing nor timeouts.
#include "Foundation/Mutex.h"

#include "Foundation/LockFailure.h"
#include "Foundation/Sync.h"
#include "Foundation/SyncStats.h"
#include "Foundation/Thread.h"

namespace {
constexpr const char* sourceFile = "Foundation/Mutex";
}

Mutex::Mutex(SyncTrace::TraceType site) : where(site) {}

// Only the exclusive, untimed form through a non-null guard is accepted. The waiter count is
// raised around the blocking section.lock so getWaiterCount includes threads parked there, and
// stall timing runs only when a guard already held the lock at entry.
void Mutex::lock(Sync* sync, LockType type, uint32_t timeoutMilliseconds) {
    KELVO_LOCK_ASSERT(sourceFile, type == Exclusive);
    KELVO_LOCK_ASSERT(sourceFile, timeoutMilliseconds == UINT32_MAX);
    KELVO_LOCK_ASSERT(sourceFile, sync);
    const SyncTrace::TraceType site = sync->where;
    SyncTrace::countLock(site);
    // A holder that came in through enter() leaves holderSync null, so waiting behind it is not
    // recorded as a stall.
    const bool stalled = holderSync.load(std::memory_order_relaxed) != nullptr;
    const int64_t start = stalled ? SyncTrace::beginStall(site) : 0;
    waiters.fetch_add(1);
    section.lock();
    holderThread.store(Thread::findThread(), std::memory_order_relaxed);
    waiters.fetch_sub(1);
    holderSync.store(sync, std::memory_order_relaxed);
    if (stalled)
        SyncTrace::recordStall(site, start);
}

void Mutex::unlock(Sync* sync, LockType) {
    if (sync != nullptr)
        SyncTrace::countUnlock(sync->where);
    leave();
}

// Downgrading is refused for every caller.
void Mutex::downGrade(LockType) {
    lockBugcheck(sourceFile, __LINE__, "Not Implemented");
}

int Mutex::getWaiterCount() {
    return waiters.load();
}

void Mutex::enter() {
    section.lock();
    holderThread.store(Thread::findThread(), std::memory_order_relaxed);
}

// The holder fields are cleared before the unlock, so they cannot overwrite the values stored by
// the next thread to lock.
void Mutex::leave() {
    holderSync.store(nullptr, std::memory_order_relaxed);
    holderThread.store(nullptr, std::memory_order_relaxed);
    section.unlock();
}

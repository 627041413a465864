// SyncObject: the system's recursive reader/writer lock, taken through Sync guards.
#include "Foundation/SyncObject.h"

#include "Foundation/Exception.h"
#include "Foundation/LockFailure.h"
#include "Foundation/Sync.h"
#include "Foundation/SyncStats.h"
#include "Foundation/Thread.h"

namespace {
// Location label for lock assertions and bugchecks.
constexpr const char* sourceFile = "Foundation/SyncObject";
}

// Locks start recursive; disableRecursion turns that off.
SyncObject::SyncObject(SyncTrace::TraceType site) : where(site) {
    mutex.setRecursive(true);
}

SyncObject::~SyncObject() {
    KELVO_LOCK_ASSERT(sourceFile, !mutex.is_locked_shared_or_exclusive());
}

// Per-site lock counts are kept only for recursive locks taken through a guard. Timed waits
// require a guard. A false result means the wait expired, reported in whole seconds: 2500 ms reads
// as 2.
void SyncObject::lock(Sync* sync, LockType type, uint32_t timeoutMilliseconds) {
    if (mutex.isRecursive() && sync != nullptr)
        SyncTrace::countLock(sync->where);
    if (type != Exclusive && type != Shared)
        lockBugcheck(sourceFile, __LINE__, "Invalid LockType for lock");
    if (timeoutMilliseconds != WaitForever)
        KELVO_LOCK_ASSERT(sourceFile, sync);
    const bool held = type == Exclusive ? mutex.lock_exclusive(sync, timeoutMilliseconds)
                                        : mutex.lock_shared(sync, timeoutMilliseconds);
    if (!held)
        throw TimeoutException(timeoutMilliseconds, "lock timed out after %u seconds\n",
                               timeoutMilliseconds / 1000);
    // Only exclusive acquisitions record a holder; a shared lock leaves holderThread unchanged.
    if (type != Exclusive)
        return;
    if (sync != nullptr) {
        holderSite.store(sync->where, std::memory_order_relaxed);
        holderThread.store(sync->thread, std::memory_order_relaxed);
    } else {
        holderThread.store(Thread::getThread("SyncObject::lock"), std::memory_order_relaxed);
    }
}

// Per-site unlock counts follow the same condition as the lock counts.
void SyncObject::unlock(Sync* sync, LockType type) {
    if (mutex.isRecursive() && sync != nullptr)
        SyncTrace::countUnlock(sync->where);
    switch (type) {
    case Exclusive:
        // holderThread is cleared only when the last recursive level is released: after two
        // exclusive locks, the first unlock (depth 2) keeps it.
        if (kelvo_boost::recursive_rw_mutex::recursiveDepth(mutex.load()) == 1)
            holderThread.store(nullptr, std::memory_order_relaxed);
        mutex.unlock_exclusive();
        break;
    case Shared:
        // The owner's shared request became one more exclusive level.
        if (mutex.isRecursive() && mutex.is_locked_exclusive_by_this_thread())
            mutex.unlock_exclusive();
        else
            mutex.unlock_shared();
        break;
    default:
        lockBugcheck(sourceFile, __LINE__, "Invalid LockType for unlock");
    }
}

// Legal only for the caller's own exclusive lock going to Shared; no exclusive holder remains
// afterwards, so holderThread is cleared.
void SyncObject::downGrade(LockType type) {
    if (!mutex.is_locked_exclusive_by_this_thread() || type != Shared)
        lockBugcheck(sourceFile, __LINE__, "invalid state for downGrade");
    holderThread.store(nullptr, std::memory_order_relaxed);
    mutex.downgrade();
}

int SyncObject::getWaiterCount() {
    return static_cast<int>(mutex.waiterCount());
}

bool SyncObject::ourExclusiveLock() const {
    return mutex.is_locked_exclusive_by_this_thread();
}

// Requires both that the mutex is locked by someone and that the caller has a live guard holding
// this object.
bool SyncObject::isLockedByThisThread() {
    return mutex.is_locked_shared_or_exclusive() && Sync::holdsSyncOn(this);
}

// Passes no guard, so no site counts change; an exclusive lock is checked before a shared one.
void SyncObject::unlockAny() {
    if (mutex.is_locked_exclusive())
        unlock(nullptr, Exclusive);
    else if (mutex.is_locked_shared())
        unlock(nullptr, Shared);
    else
        lockBugcheck(sourceFile, __LINE__, "Invalid lock state");
}

// Exclusive is checked only as locked in either mode; any other value checks nothing.
void SyncObject::verifyLockType(LockType type) {
    switch (type) {
    case None:
        KELVO_LOCK_ASSERT(sourceFile, !mutex.is_locked_shared_or_exclusive());
        break;
    case Shared:
        KELVO_LOCK_ASSERT(sourceFile, mutex.is_locked_shared());
        break;
    case Exclusive:
        KELVO_LOCK_ASSERT(sourceFile, mutex.is_locked_shared_or_exclusive());
        break;
    default:
        break;
    }
}

// The recorded site becomes the holder site that waiting readers charge their stalls to in
// Sync::stallBegin.
void SyncObject::disableRecursion(SyncTrace::TraceType site) {
    holderSite.store(site, std::memory_order_relaxed);
    mutex.setRecursive(false);
}

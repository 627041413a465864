#pragma once
// SyncObject: the recursive reader/writer lock of the system, taken through
// Sync guards that name their lock site.

#include <atomic>

#include "Foundation/RecursiveRwMutex.h"
#include "Foundation/SyncTraceType.h"
#include "Foundation/SynchronizationObject.h"

class Thread;

class SyncObject : public SynchronizationObject {
public:
    explicit SyncObject(SyncTrace::TraceType where = SyncTrace::PlatformTableSlotsAvailable);
    virtual ~SyncObject();

    void unlock(Sync* sync, LockType type) override;
    void lock(Sync* sync, LockType type, uint32_t timeoutMilliseconds) override;
    void downGrade(LockType type) override;
    int getWaiterCount() override;

    // True when the calling thread holds the lock exclusively.
    bool ourExclusiveLock() const;
    bool isLockedByThisThread();
    void unlockAny();
    void verifyLockType(LockType type);
    void disableRecursion(SyncTrace::TraceType site);

    Thread* getHolderThread() const { return holderThread.load(std::memory_order_relaxed); }
    SyncTrace::TraceType getHolderSite() const {
        return holderSite.load(std::memory_order_relaxed);
    }
    SyncTrace::TraceType getWhere() const { return where; }
    const kelvo_boost::recursive_rw_mutex& rwMutex() const { return mutex; }

private:
    // Informational fields, written by the new exclusive holder without a lock.
    std::atomic<Thread*> holderThread{nullptr};  // Thread of the exclusive holder; null otherwise
    std::atomic<SyncTrace::TraceType> holderSite{
        SyncTrace::NoTrace};                // site of the last exclusive taker
    SyncTrace::TraceType where;             // site given at construction
    kelvo_boost::recursive_rw_mutex mutex;  // the lock proper
};

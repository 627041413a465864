#pragma once
// Mutex: an exclusive-only, recursive lock over a platform critical section,
// for places that never need shared access or timeouts.

#include <atomic>
#include <mutex>

#include "Foundation/SyncTraceType.h"
#include "Foundation/SynchronizationObject.h"

class Thread;

class Mutex : public SynchronizationObject {
public:
    explicit Mutex(SyncTrace::TraceType where = SyncTrace::PlatformTableSlotsAvailable);
    ~Mutex() = default;

    void unlock(Sync* sync, LockType type) override;
    void lock(Sync* sync, LockType type, uint32_t timeoutMilliseconds) override;
    void downGrade(LockType type) override;
    int getWaiterCount() override;

    // Without a guard: no statistics, no holderSync.
    void enter();
    void leave();

    Thread* getHolderThread() const { return holderThread.load(std::memory_order_relaxed); }
    Sync* getHolderSync() const { return holderSync.load(std::memory_order_relaxed); }

private:
    std::atomic<Thread*> holderThread{nullptr};  // Thread of the holder; null when free
    SyncTrace::TraceType where;                  // site given at construction
    std::atomic<Sync*> holderSync{nullptr};  // guard holding it; null when free or entered directly
    std::recursive_mutex section;            // the lock proper
    std::atomic<int32_t> waiters{0};         // threads entering through lock
};

#pragma once
// The lock proper behind SyncObject: a recursive reader/writer lock whose
// whole state is one 64-bit atomic word, with a short spin before sleeping.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Foundation/WaitMonitor.h"

namespace kelvo_boost {

class recursive_rw_mutex {
public:
    // State word layout (the layout is relied upon; keep it):
    //   bits  0-7   exclusive flag, 0xFF while held exclusively
    //   bits  8-15  writer-waiting flag, 0x01 while an exclusive request sleeps
    //   bits 16-31  num_waiting_threads (readers and writers in the wait loop)
    //   bits 32-47  shared_count
    //   bits 48-63  recursive_depth (exclusive levels of the owner)
    static constexpr uint64_t exclusiveFlag = 0xFF;
    static constexpr uint64_t writerWaitingFlag = 0x0100;
    static constexpr uint64_t writerWaitingField = 0xFF00;
    static constexpr uint64_t flagFields = 0xFFFF;
    static constexpr uint64_t held = 0xffff000000ffULL;
    static constexpr uint64_t oneWaiter = 1ULL << 16;
    static constexpr uint64_t oneShared = 1ULL << 32;
    static constexpr uint64_t oneExclusive = 1ULL << 48;
    static constexpr uint32_t countLimit = 65535;
    static constexpr uint32_t waitForever = UINT32_MAX;

    static uint32_t waitingThreads(uint64_t s) { return static_cast<uint32_t>((s >> 16) & 0xFFFF); }
    static uint32_t sharedCount(uint64_t s) { return static_cast<uint32_t>((s >> 32) & 0xFFFF); }
    static uint32_t recursiveDepth(uint64_t s) { return static_cast<uint32_t>(s >> 48); }
    static bool exclusiveSet(uint64_t s) { return (s & exclusiveFlag) != 0; }

    recursive_rw_mutex() = default;
    recursive_rw_mutex(const recursive_rw_mutex&) = delete;
    recursive_rw_mutex& operator=(const recursive_rw_mutex&) = delete;

    // Acquire; false when a timed wait expired (the lock is then not held).
    // The monitor may be null.
    bool lock_exclusive(wait_monitor* monitor, uint32_t timeoutMilliseconds);
    bool lock_shared(wait_monitor* monitor, uint32_t timeoutMilliseconds);
    void unlock_exclusive();
    void unlock_shared();
    // Exclusive hold of depth 1 becomes one shared hold; no waiter is woken.
    void downgrade();

    uint64_t load() const { return state.load(); }
    bool is_locked_shared_or_exclusive() const { return (load() & held) != 0; }
    bool is_locked_shared() const { return sharedCount(load()) != 0; }
    bool is_locked_exclusive() const { return exclusiveSet(load()); }
    bool is_locked_exclusive_by_this_thread() const;
    uint32_t waiterCount() const { return waitingThreads(load()); }

    // Whether the exclusive holder may lock again; SyncObject turns it on.
    bool isRecursive() const { return recursive.load(std::memory_order_relaxed); }
    void setRecursive(bool value) { recursive.store(value, std::memory_order_relaxed); }

private:
    bool tryExclusive(uint64_t s);
    bool tryShared(uint64_t s, wait_monitor* monitor);
    bool sharedMayProceed(uint64_t s, wait_monitor* monitor) const;
    bool ownedByCaller(uint64_t s) const;
    bool attempts(bool exclusive, wait_monitor* monitor);
    bool registerWaiter(bool exclusive, wait_monitor* monitor);
    void unregisterWaiter();
    void clearWriterWaiting();
    bool waitForever_(bool exclusive, wait_monitor* monitor);
    bool waitTimed(bool exclusive, wait_monitor* monitor, uint32_t timeoutMilliseconds);
    void wakeWaiters();
    void wakeIfFreed(uint64_t newState);

    std::atomic<uint64_t> state{0};            // the state word above
    std::atomic<uint32_t> owner{0};            // OS thread id of the exclusive holder; 0 when none
    std::atomic<bool> recursive{false};        // the exclusive holder may lock again
    std::mutex waitMutex;                      // guards the waiting protocol only
    std::condition_variable sharedWaiters;     // readers sleep here
    std::condition_variable exclusiveWaiters;  // writers sleep here
};

}  // namespace kelvo_boost

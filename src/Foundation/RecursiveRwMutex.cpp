// The recursive reader/writer lock behind SyncObject, its state in one atomic word.
#include "Foundation/RecursiveRwMutex.h"

#include <system_error>

#include "Foundation/LockFailure.h"
#include "Foundation/ProcessIds.h"
#include "Foundation/ScopeGuard.h"

namespace kelvo_boost {

namespace {

constexpr const char* sourceFile = "foundation/recursive_rw_mutex";
// Each acquisition spins through at most four attempts, with 1, 2, 4 and 8 pauses after the failed
// ones, 15 in all, before it sleeps.
constexpr int attemptCount = 4;

// Uses the per-thread cached id, so owner checks on the fast path make no system call.
uint32_t callerId() {
    return static_cast<uint32_t>(getCurrentThreadId());
}

// On other architectures the spin runs with no hint.
inline void cpuPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// After failed attempt k: 2^k pauses, counted in a volatile so it stays.
void backoff(int attempt) {
    volatile int count = 0;
    while (count < (1 << attempt)) {
        cpuPause();
        count = count + 1;
    }
}

}  // namespace

// Re-entry by the exclusive owner is allowed only when the lock is recursive.
bool recursive_rw_mutex::ownedByCaller(uint64_t s) const {
    return isRecursive() && exclusiveSet(s) && owner.load(std::memory_order_relaxed) == callerId();
}

bool recursive_rw_mutex::is_locked_exclusive_by_this_thread() const {
    return exclusiveSet(load()) && owner.load(std::memory_order_relaxed) == callerId();
}

// Succeeds only if no holder bits are set or the caller is the recursive owner, and only if the
// state still equals the snapshot; any change since the load fails the attempt and attempts()
// retries after a backoff. The depth limit is checked before the increment so the count cannot
// spill into the neighbouring field.
bool recursive_rw_mutex::tryExclusive(uint64_t s) {
    if ((s & held) != 0 && !ownedByCaller(s))
        return false;
    if (recursiveDepth(s) == countLimit)
        lockBugcheck(sourceFile, __LINE__, "lock_exclusive: recursive_depth = %u", countLimit);
    if (!state.compare_exchange_strong(s, (s | exclusiveFlag) + oneExclusive))
        return false;
    owner.store(callerId(), std::memory_order_relaxed);
    return true;
}

bool recursive_rw_mutex::sharedMayProceed(uint64_t s, wait_monitor* monitor) const {
    if ((s & flagFields) == 0)
        return true;
    // Only the writer-waiting flag is set: guard-less readers and threads that
    // already hold the lock through another guard pass the sleeping writer.
    return !exclusiveSet(s) && (monitor == nullptr || monitor->threadAlreadyHolds());
}

// Tries an ordinary shared entry once; a failed exchange refreshes s, so the owner check below
// sees the newest state. The owner's loop retries its exchange because other threads can still
// change the waiter fields.
bool recursive_rw_mutex::tryShared(uint64_t s, wait_monitor* monitor) {
    if (sharedMayProceed(s, monitor)) {
        if (sharedCount(s) == countLimit)
            lockBugcheck(sourceFile, __LINE__, "lock_shared: shared_count=%u", countLimit);
        if (state.compare_exchange_strong(s, s + oneShared))
            return true;
    }
    if (!ownedByCaller(s))
        return false;
    // The exclusive owner asking for shared access takes one more exclusive level.
    for (;;) {
        if (recursiveDepth(s) == countLimit)
            lockBugcheck(sourceFile, __LINE__, "lock_exclusive: recursive_depth = %u", countLimit);
        if (state.compare_exchange_strong(s, (s | exclusiveFlag) + oneExclusive))
            return true;
    }
}

bool recursive_rw_mutex::attempts(bool exclusive, wait_monitor* monitor) {
    for (int k = 0; k < attemptCount; ++k) {
        const uint64_t s = state.load();
        if (exclusive ? tryExclusive(s) : tryShared(s, monitor))
            return true;
        backoff(k);
    }
    return false;
}

// Spins first and sleeps only if every attempt fails; waitForever as the timeout selects the
// untimed wait.
bool recursive_rw_mutex::lock_exclusive(wait_monitor* monitor, uint32_t timeoutMilliseconds) {
    if (attempts(true, monitor))
        return true;
    return timeoutMilliseconds == waitForever ? waitForever_(true, monitor)
                                              : waitTimed(true, monitor, timeoutMilliseconds);
}

bool recursive_rw_mutex::lock_shared(wait_monitor* monitor, uint32_t timeoutMilliseconds) {
    if (attempts(false, monitor))
        return true;
    return timeoutMilliseconds == waitForever ? waitForever_(false, monitor)
                                              : waitTimed(false, monitor, timeoutMilliseconds);
}

// Called with waitMutex held. Registers the caller as a sleeper unless the
// state already allows its request; a writer also raises the writer-waiting flag.
bool recursive_rw_mutex::registerWaiter(bool exclusive, wait_monitor* monitor) {
    // The state is re-checked here under waitMutex: if the request could go now, false sends the
    // caller back to attempts() without sleeping. An unlock's exchange and this one cannot both
    // miss each other, so either this sees the freed state or the unlock sees the new waiter and
    // calls wakeWaiters, which blocks on waitMutex until this thread sleeps in its wait.
    uint64_t s = state.load();
    for (;;) {
        if (exclusive ? (s & held) == 0 : sharedMayProceed(s, monitor))
            return false;
        if (waitingThreads(s) == countLimit)
            lockBugcheck(sourceFile, __LINE__, "with_waiting_thread: num_waiting_threads = %u",
                         countLimit);
        uint64_t next = s + oneWaiter;
        if (exclusive)
            next = (next & ~writerWaitingField) | writerWaitingFlag;
        if (state.compare_exchange_strong(s, next))
            return true;
    }
}

void recursive_rw_mutex::unregisterWaiter() {
    state.fetch_sub(oneWaiter);
}

// Retries until the field is cleared in a state no other thread changed in between.
void recursive_rw_mutex::clearWriterWaiting() {
    uint64_t s = state.load();
    while (!state.compare_exchange_strong(s, s & ~writerWaitingField)) {
    }
}

// Each round registers, sleeps, unregisters when the block ends, then competes again through
// attempts() outside waitMutex; a spurious wakeup or a lost race just starts another round. The
// stall is recorded only once the lock is won.
bool recursive_rw_mutex::waitForever_(bool exclusive, wait_monitor* monitor) {
    const int64_t start = monitor != nullptr ? monitor->stallBegin() : 0;
    std::condition_variable& cv = exclusive ? exclusiveWaiters : sharedWaiters;
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(waitMutex);
            if (registerWaiter(exclusive, monitor)) {
                ScopeExit unregister([this] { unregisterWaiter(); });
                cv.wait(guard);
            }
        }
        if (attempts(exclusive, monitor)) {
            if (monitor != nullptr)
                monitor->stallEnd(start);
            return true;
        }
    }
}

bool recursive_rw_mutex::waitTimed(bool exclusive, wait_monitor* monitor,
                                   uint32_t timeoutMilliseconds) {
    int64_t start = 0;
    if (monitor != nullptr) {
        timeoutMilliseconds = monitor->adjustTimeout(timeoutMilliseconds);
        start = monitor->stallBegin();
    }
    // The deadline is fixed once, so repeated rounds do not extend the total wait.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    std::condition_variable& cv = exclusive ? exclusiveWaiters : sharedWaiters;
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(waitMutex);
            if (registerWaiter(exclusive, monitor)) {
                std::cv_status status;
                {
                    // Both outcomes below unregister in their own order.
                    OnUnwind unregister([this] { unregisterWaiter(); });
                    status = cv.wait_until(guard, deadline);
                }
                // On timeout a writer first withdraws its flag while still holding waitMutex, then
                // wakes the waiters after releasing it, so readers kept out by that flag re-check
                // and find it gone.
                if (status == std::cv_status::timeout) {
                    if (exclusive)
                        clearWriterWaiting();
                    guard.unlock();
                    // Readers held back by this writer's flag may go now.
                    if (exclusive)
                        wakeWaiters();
                    if (monitor != nullptr)
                        monitor->stallEnd(start);
                    unregisterWaiter();
                    return false;
                }
                unregisterWaiter();
            }
        }
        if (attempts(exclusive, monitor)) {
            if (monitor != nullptr)
                monitor->stallEnd(start);
            return true;
        }
    }
}

// Takes waitMutex so a wakeup cannot fall between a waiter's registration and its wait; one writer
// and every reader are woken, and all of them compete again through attempts().
void recursive_rw_mutex::wakeWaiters() {
    std::lock_guard<std::mutex> guard(waitMutex);
    exclusiveWaiters.notify_one();
    sharedWaiters.notify_all();
}

// Wakes only when someone is registered and the new state has no holder.
void recursive_rw_mutex::wakeIfFreed(uint64_t newState) {
    if (waitingThreads(newState) != 0 && (newState & held) == 0)
        wakeWaiters();
}

// In recursive mode the caller must be the owner. Each call removes one depth level; the last one
// also clears the flag fields and the owner, and sleepers are then woken if any registered.
void recursive_rw_mutex::unlock_exclusive() {
    const uint64_t current = state.load();
    if (!exclusiveSet(current))
        lockAssertionFailed(sourceFile, __LINE__, "exclusive");
    if (isRecursive() && owner.load(std::memory_order_relaxed) != callerId())
        lockAssertionFailed(sourceFile, __LINE__, "is_locked_exclusive_by_this_thread()");
    uint64_t s = current;
    uint64_t next;
    do {
        if (recursiveDepth(s) == 0)
            lockBugcheck(sourceFile, __LINE__, "unlock_exclusive: recursive_depth = 0");
        next = s - oneExclusive;
        if (recursiveDepth(next) == 0) {
            next &= ~flagFields;
            owner.store(0, std::memory_order_relaxed);
        }
    } while (!state.compare_exchange_strong(s, next));
    wakeIfFreed(next);
}

void recursive_rw_mutex::unlock_shared() {
    uint64_t s = state.load();
    uint64_t next;
    do {
        if (sharedCount(s) == 0)
            lockBugcheck(sourceFile, __LINE__, "unlock_shared: shared_count=0");
        // The last reader out clears the writer-waiting field; a woken writer that then loses the
        // race raises it again when it re-registers.
        next = s - oneShared;
        if (sharedCount(next) == 0)
            next &= ~writerWaitingField;
    } while (!state.compare_exchange_strong(s, next));
    wakeIfFreed(next);
}

void recursive_rw_mutex::downgrade() {
    // Trades one exclusive level for one shared entry in a single exchange, so no writer can take
    // the lock between the two steps.
    uint64_t s = state.load();
    uint64_t next;
    do {
        if (!exclusiveSet(s))
            lockAssertionFailed(sourceFile, __LINE__, "exclusive");
        if (recursiveDepth(s) == 0)
            lockBugcheck(sourceFile, __LINE__, "unlock_exclusive: recursive_depth = 0");
        next = s - oneExclusive;
        if (recursiveDepth(next) == 0)
            next &= ~flagFields;
        // Downgrading is allowed only from depth one with nothing else held: once that level is
        // dropped, no held bit may remain.
        if ((next & held) != 0)
            lockAssertionFailed(sourceFile, __LINE__, "can_lock_exclusive()");
        owner.store(0, std::memory_order_relaxed);
        if (sharedCount(next) == countLimit)
            lockBugcheck(sourceFile, __LINE__, "lock_shared: shared_count=%u", countLimit);
        next += oneShared;
    } while (!state.compare_exchange_strong(s, next));
}

}  // namespace kelvo_boost

// Sync: the lock guard that names its site, chains to its thread's guards and traces.
#include "Foundation/Sync.h"

#include <atomic>

#include "Foundation/LockFailure.h"
#include "Foundation/Log.h"
#include "Foundation/SyncObject.h"
#include "Foundation/SyncStats.h"
#include "Foundation/TestActions.h"
#include "Foundation/Thread.h"

namespace {

// Location label passed to lockAssertionFailed.
constexpr const char* sourceFile = "Foundation/Sync";
// Lock tracing writes a line when the aggregate log mask shares any bit with this mask.
constexpr uint64_t traceMask = Log::DebugBit | Log::categoryBit(LogCategory::Threads);

// Only one thread is traced process-wide; traceDepth is shared, and only guards of the traced
// thread move it.
std::atomic<Thread*> tracedThreadValue{nullptr};  // thread whose locks are traced
std::atomic<int> traceDepth{0};                   // nesting of traced locks
// Set while this thread writes a trace line: the log's own guard must not
// trace again, or each line would log another without end.
thread_local bool writingTrace = false;

// Sets the flag for the life of one Log::log call and clears it on scope exit, even if logging
// throws.
struct TraceWriting {
    TraceWriting() { writingTrace = true; }
    ~TraceWriting() { writingTrace = false; }
};

// Uses the Thread already known for the calling thread; otherwise getThread supplies one under the
// name "Sync".
Thread* currentThread() {
    Thread* thread = Thread::findThread();
    return thread != nullptr ? thread : Thread::getThread("Sync");
}

// A relaxed load then store rather than an atomic decrement; the depth only feeds the indentation
// of trace lines.
void decreaseTraceDepth() {
    traceDepth.store(traceDepth.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}

void increaseTraceDepth() {
    traceDepth.store(traceDepth.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Three spaces per nesting level, printed through "%*s" with an empty argument; depth 2 gives 6
// spaces.
int indentation() {
    return traceDepth.load(std::memory_order_relaxed) * 3;
}

}  // namespace

void Sync::setTracedThread(Thread* thread) {
    tracedThreadValue.store(thread, std::memory_order_relaxed);
}

// Compares the Thread captured at construction, not the thread that is calling now.
bool Sync::traced() const {
    return thread == tracedThreadValue.load(std::memory_order_relaxed);
}

// Takes no lock itself. Test actions fire for every site except ActionInjector, and they run
// before this guard is linked into its thread's chain.
Sync::Sync(SynchronizationObject* object, SyncTrace::TraceType site)
    : syncObject(object),
      thread(currentThread()),
      state(None),
      request(None),
      where(site),
      stallSite(SyncTrace::NoTrace),
      outermost(nullptr),
      next(nullptr) {
    if (site != SyncTrace::ActionInjector && TestActions::enabled())
        TestActions::fireForSite(site, this);
    // Pushes onto the front of the chain, so guards must be destroyed in reverse order of
    // construction; the destructor asserts this.
    next = thread->syncs;
    thread->syncs = this;
}

// Releases any held lock before unlinking; the assertion fails if a guard constructed later is
// still on the chain.
Sync::~Sync() {
    if (syncObject != nullptr && state != None) {
        if (traced())
            decreaseTraceDepth();
        syncObject->unlock(this, state);
    }
    if (thread->syncs != this)
        lockAssertionFailed(sourceFile, __LINE__, "thisThread->syncs == this");
    thread->syncs = next;
}

// request is set before the possibly blocking call so stallBegin sees the wanted mode while
// waiting; state is set only after the lock is held, so an exception leaves state None and the
// destructor unlocks nothing.
void Sync::lock(LockType type) {
    if (traced()) {
        if ((Log::aggregateMask() & traceMask) != 0 && !writingTrace) {
            TraceWriting writing;
            Log::log(traceMask, "%*sBaseSync::lock %s %s\n", indentation(), "",
                     SyncTrace::getName(where), lockTypeName(type));
        }
        increaseTraceDepth();
    }
    if (!(state == None && syncObject != nullptr))
        lockAssertionFailed(sourceFile, __LINE__, "state == None && syncObject != NULL");
    request = type;
    syncObject->lock(this, type, SynchronizationObject::WaitForever);
    state = type;
}

// SyncObject::lock throws TimeoutException when the wait runs out, so state stays None. The trace
// line prints the site as a number, not a name.
void Sync::lock(LockType type, uint32_t timeoutMilliseconds) {
    if (traced()) {
        if ((Log::aggregateMask() & traceMask) != 0 && !writingTrace) {
            TraceWriting writing;
            Log::log(traceMask, "%*sBaseSync::lock %d timeout %u %s\n", indentation(), "",
                     static_cast<int>(where), timeoutMilliseconds, lockTypeName(type));
        }
        increaseTraceDepth();
    }
    if (!(state == None && syncObject != nullptr))
        lockAssertionFailed(sourceFile, __LINE__, "state == None && syncObject != NULL");
    request = type;
    syncObject->lock(this, type, timeoutMilliseconds);
    state = type;
}

void Sync::unlock() {
    if (traced())
        decreaseTraceDepth();
    if (!(state != None && syncObject != nullptr))
        lockAssertionFailed(sourceFile, __LINE__, "state != None && syncObject != NULL");
    syncObject->unlock(this, state);
    state = None;
}

// Returns the previous mode. Exclusive to Shared downgrades in place, setting state before calling
// downGrade; Shared to Exclusive releases and then re-locks, so another thread can take the lock
// in between. None to Shared just locks.
LockType Sync::setLockType(LockType type) {
    const LockType previous = state;
    if (type == state)
        return previous;
    if (state == Exclusive && type == Shared) {
        state = Shared;
        syncObject->downGrade(Shared);
        return previous;
    }
    if (state != None)
        unlock();
    if (type != None)
        lock(type);
    return previous;
}

// Pairs with restoreLock: the mode returned here, passed back there, takes the same lock again;
// None means nothing was held and nothing is retaken.
LockType Sync::releaseLock() {
    const LockType restoreState = state;
    if (restoreState == Invalid)
        lockAssertionFailed(sourceFile, __LINE__, "Invalid != restoreState");
    if (restoreState != None)
        unlock();
    return restoreState;
}

void Sync::restoreLock(LockType restoreState) {
    if (restoreState == Invalid)
        lockAssertionFailed(sourceFile, __LINE__, "Invalid != restoreState");
    if (restoreState != None)
        lock(restoreState);
}

uint32_t Sync::adjustTimeout(uint32_t timeoutMilliseconds) {
    return thread->remainingTimeout(timeoutMilliseconds);
}

int64_t Sync::stallBegin() {
    // A waiting reader charges its wait to the site holding the lock, a writer to its own.
    stallSite = request == Shared ? static_cast<SyncObject*>(syncObject)->getHolderSite() : where;
    const int64_t start = SyncTrace::beginStall(stallSite);
    // clientStall here must be matched by clientUnstall in stallEnd for client threads.
    if (thread->threadType == Thread::ClientThread)
        thread->clientStall();
    return start;
}

void Sync::stallEnd(int64_t start) {
    // Charges the stall to the same site chosen in stallBegin and adds it to the thread's total.
    const int64_t duration = SyncTrace::recordStall(stallSite, start);
    thread->addStallTime(duration);
    if (thread->threadType == Thread::ClientThread)
        thread->clientUnstall();
}

// Walks the whole chain, this guard included; while this guard waits its state is still None, so
// only other guards can match.
bool Sync::threadAlreadyHolds() {
    for (const Sync* sync = thread->syncs; sync != nullptr; sync = sync->next)
        if (sync->syncObject == syncObject && sync->state != None)
            return true;
    return false;
}

// Uses findThread, so a thread that was never adopted returns false without being adopted.
bool Sync::holdsSyncOn(SynchronizationObject* object) {
    Thread* current = Thread::findThread();
    if (current == nullptr)
        return false;
    for (const Sync* sync = current->syncs; sync != nullptr; sync = sync->next)
        if (sync->syncObject == object && sync->state != None)
            return true;
    return false;
}

// The cache stays valid while it refers to the same object. Otherwise the chain is scanned, newest
// to oldest, keeping the last match; with chain C, B, A where C and A share the object, C gets A.
Sync* Sync::findOutermost() {
    if (outermost != nullptr && outermost->syncObject == syncObject)
        return outermost;
    outermost = this;
    for (Sync* sync = thread->syncs; sync != nullptr; sync = sync->next)
        if (sync->syncObject == syncObject)
            outermost = sync;
    return outermost;
}

// Takes no lock: it records an object the caller already holds, and the destructor will unlock it
// in that mode.
void Sync::adopt(SynchronizationObject* object, LockType type) {
    if (object == syncObject)
        return;
    if (state != None)
        unlock();
    syncObject = object;
    state = type;
}

// This guard must hold nothing. other is emptied so its destructor releases nothing; thread and
// next are left alone so both chain links stay intact.
Sync& Sync::operator=(Sync&& other) {
    if (state != None)
        lockAssertionFailed(sourceFile, __LINE__, "None == state");
    syncObject = other.syncObject;
    state = other.state;
    request = other.request;
    where = other.where;
    other.syncObject = nullptr;
    other.state = None;
    other.request = None;
    return *this;
}

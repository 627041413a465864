// Thread: the library's record of one operating-system thread, and its start and end.
#include "Foundation/Thread.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Foundation/Exception.h"
#include "Foundation/LockFailure.h"
#include "Foundation/Log.h"
#include "Foundation/MurmurHash3.h"
#include "Foundation/ProcessIds.h"
#include "Foundation/ThreadExitHooks.h"
#include "Foundation/ThreadKept.h"
#include "Foundation/ThreadPoolLink.h"
#include "Foundation/Util.h"

namespace {

// Source name passed to lock assertions from this file.
constexpr const char* sourceFile = "Foundation/Thread";
// Tested against the log's aggregate mask before the unexpected-exit message is formatted.
constexpr uint64_t threadsDebugMask = Log::DebugBit | Log::categoryBit(LogCategory::Threads);

// The calling OS thread's Thread; one plain thread-local read to find it.
thread_local Thread* thisThread = nullptr;

// Releases the OS thread's Thread when the OS thread ends: kept as the
// thread's (ThreadKept), so its thread_local destructors still find it. A
// lock taken by code that runs after the release binds a Thread again,
// which the next round of key destructors releases.
void releaseAtEnd(void* thread) {
    // The slot is cleared only while it still points at this Thread; the Thread passed in is
    // released in either case.
    if (thisThread == thread)
        thisThread = nullptr;
    static_cast<Thread*>(thread)->release();
}

// Counts threads made by createThread that have not yet run onExit; waitForAllThreads polls it.
std::atomic<int32_t> runningThreadCount{0};

const ThreadPoolLink* poolLink() {
    return ThreadPoolLink::installed();
}

}  // namespace

// ---- Pool link ----

namespace {
// The release store in install pairs with the acquire load here, so a link's setup done before
// install is visible to every thread that loads it.
std::atomic<const ThreadPoolLink*> installedLink{nullptr};
}

const ThreadPoolLink* ThreadPoolLink::installed() {
    return installedLink.load(std::memory_order_acquire);
}

void ThreadPoolLink::install(const ThreadPoolLink* link) {
    installedLink.store(link, std::memory_order_release);
}

// ---- Construction ----

Thread::Thread(const char* threadName, ThreadPool* owningPool)
    : name(threadName), pool(owningPool), currentName(threadName) {
    // A pooled Thread takes a reference on its pool through the installed link; the destructor
    // gives it back.
    if (pool != nullptr && poolLink() != nullptr)
        poolLink()->addRef(pool);
}

Thread::~Thread() {
    // Destroying a Thread that is still busy fails the assertion.
    KELVO_LOCK_ASSERT(sourceFile, idle);
    if (pool != nullptr && poolLink() != nullptr)
        poolLink()->release(pool);
}

// ---- Finding and adopting ----

Thread* Thread::findThread() {
    return thisThread;
}

Thread* Thread::getThread(const char* threadName) {
    // An OS thread with no record is adopted: a NonPooledThread is made, bound and kept so it is
    // released at thread end.
    if (thisThread == nullptr)
        setThread(new NonPooledThread(threadName));
    return thisThread;
}

void Thread::setThread(Thread* thread) {
    // Binding a second Thread on one OS thread is an assertion failure.
    if (thisThread != nullptr)
        lockAssertionFailed(sourceFile, __LINE__, "thisThread == nullptr");
    thisThread = thread;
    thread->bindThreadId();
    ThreadKeeping::keep(&releaseAtEnd, thread);
}

void Thread::bindThreadId() {
    threadId = getCurrentThreadId();
}

Exception* Thread::currentException() {
    return thisThread != nullptr ? thisThread->currentException_ : nullptr;
}

void Thread::setCurrentException(Exception* exception) {
    if (thisThread != nullptr)
        thisThread->currentException_ = exception;
}

void Thread::clearCurrentException(Exception* exception) {
    // Cleared only while the given exception is still current, so an outer handler ending does not
    // wipe a newer one set inside it.
    if (thisThread != nullptr && thisThread->currentException_ == exception)
        thisThread->currentException_ = nullptr;
}

// ---- Pool threads ----

void Thread::createThread(void (*function)(void*), void* argument, int32_t type) {
    // The pending task is filled in before the OS thread exists, so run finds it waiting and runs
    // it without sleeping first. pendingFunction is stored last.
    pendingName = currentName;
    pendingType = type;
    pendingArgument = argument;
    pendingFunction.store(function);
    // Counted before pthread_create so waitForAllThreads cannot see zero while a new thread
    // starts; undone below when creation fails.
    runningThreadCount.fetch_add(1);
    // The Thread itself is the start argument; threadMain binds it as the new thread's record.
    const int error = ::pthread_create(&handle, nullptr, &Thread::threadMain, this);
    if (error != 0) {
        Log::error(LogCategory::Threads, "CreateThread failed, last error %d\n", error);
        runningThreadCount.fetch_sub(1);
        throw PlatformException(PlatformKind::Text, "CreateThread failed (%d)\n", error);
    }
    ::pthread_detach(handle);
}

void* Thread::threadMain(void* argument) {
    Thread* thread = static_cast<Thread*>(argument);
    setThread(thread);
    try {
        thread->run();
    } catch (...) {
        // The loop's exit guard has reported it; the thread just ends.
    }
    return nullptr;
}

void Thread::start(const char* taskName, void (*function)(void*), void* argument, int32_t type) {
    // A null task fails the assertion, since run treats a null pendingFunction as no task.
    if (function == nullptr)
        lockAssertionFailed(sourceFile, __LINE__, "fn");
    pendingName = taskName;
    pendingType = type;
    pendingArgument = argument;
    // Stored after the other pending fields, which run reads once it sees a non-null function; the
    // wake then ends the sleep in the idle loop.
    pendingFunction.store(function);
    wake("Thread::start");
}

void Thread::run() {
    struct ExitGuard {
        Thread* thread;
        ~ExitGuard() { thread->onExit(); }
    } exitGuard{this};

    struct Seed {
        int64_t threadId;
        int64_t seconds;
        const void* address;
    } seed{threadId, static_cast<int64_t>(::time(nullptr)), nullptr};
    seed.address = &seed.threadId;
    ::srand(MurmurHash3_x86_32(&seed, sizeof seed));

    // idle starts true, so the thread must be marked busy before any setIdle, whose assertion
    // requires a busy thread.
    setBusy();
    while (!isShuttingDown()) {
        // Each batch of tasks gets its own hook scope; hooks that tasks register run when this
        // iteration ends, before the thread sleeps or leaves the loop.
        ThreadExitHooks::Scope scope;
        ThreadExitHooks::install(scope);
        struct HookRunner {
            ThreadExitHooks::Scope& scope;
            ~HookRunner() { ThreadExitHooks::run(scope); }
        } hookRunner{scope};
        // Runs one pending task after another until none is left or shutdown is requested.
        while (pendingFunction.load() != nullptr && !shutdownFlag.load()) {
            clientStalls = 0;
            threadType = pendingType;
            currentName = pendingName;
            currentArgument = pendingArgument;
            try {
                pendingFunction.load()(currentArgument);
            } catch (ShutdownException&) {
            }
            // A nonzero count means the task left a stall without its matching clientUnstall; it
            // is logged here and reset before the next task.
            if (clientStalls != 0)
                Log::debugText("Unresolved client stalls\n");
            // Restores the busy state if the task returned with the thread marked idle.
            if (idle)
                setBusy();
            currentArgument = nullptr;
            pendingFunction.store(nullptr);
            if (!isShuttingDown() && pool != nullptr && poolLink() != nullptr)
                poolLink()->threadFinished(pool, this);
        }
        if (isShuttingDown())
            break;
        // A task stored after the inner loop's last check runs at once instead of after a sleep.
        if (pendingFunction.load() != nullptr)
            continue;
        currentName = "sleeping";
        threadType = SleepingThread;
        sleep();
    }
}

void Thread::onExit() {
    // Runs from run's exit guard, on a normal end or an exception, and balances the count taken in
    // createThread.
    runningThreadCount.fetch_sub(1);
    if (currentException_ != nullptr)
        Log::errorText("Thread %d: Uncaught exception: %s\n", threadId,
                       currentException_->getMessage());
    if (!idle)
        setIdle();
    if (pool != nullptr && poolLink() != nullptr)
        poolLink()->threadExiting(pool, this);
    if (!isShuttingDown() && (Log::aggregateMask() & threadsDebugMask) != 0)
        Log::log(threadsDebugMask, "Thread %d: Exiting unexpectedly\n", threadId);
}

// ---- Waiting and waking ----

bool Thread::wait(uint32_t milliseconds, bool noStall) {
    // Only waits in a client task count as stalls, and only when noStall is false. The Unstall
    // guard ends the stall on every path out, including an exception.
    const bool stall = !noStall && threadType == ClientThread;
    if (stall)
        clientStall();
    struct Unstall {
        Thread* thread;
        bool active;
        ~Unstall() {
            if (active)
                thread->clientUnstall();
        }
    } unstall{this, stall};
    // Only the thread that owns this record may wait on its event.
    if (findThread() != this)
        lockAssertionFailed(sourceFile, __LINE__, "Thread::findThread() == this");
    ++waitCount;
    sleeping = true;
    const bool woken = event.wait(milliseconds);
    sleeping = false;
    return woken;
}

bool Thread::sleep(uint32_t milliseconds) {
    // The thread is reported idle to its pool while asleep, and the Busy guard marks it busy again
    // however the wait ends.
    setIdle();
    struct Busy {
        Thread* thread;
        ~Busy() { thread->setBusy(); }
    } busy{this};
    return wait(milliseconds, false);
}

void Thread::sleep() {
    sleep(Forever);
}

bool Thread::waitForDeadline() {
    // The wait is capped by the time left before the deadline. A miss throws TimeoutException with
    // the configured timeout in milliseconds; for example, 2500000 microseconds gives 2500.
    if (wait(remainingTimeout(Forever), false))
        return true;
    if (threadTimeout == nullptr)
        lockAssertionFailed(sourceFile, __LINE__, "threadTimeout");
    const auto milliseconds = static_cast<uint32_t>(threadTimeout->timeout / 1000);
    throw TimeoutException(milliseconds, "Timed out after %u milliseconds.", milliseconds);
}

void Thread::wake(const char* reason) {
    // Keeps the reasons of the last two wakes on the record before setting the event.
    previousWakeReason.store(wakeReason.load());
    wakeReason.store(reason);
    event.set();
}

void Thread::shutdown() {
    // Set before the wake, so an unpooled thread sees it in isShuttingDown as soon as it is woken.
    shutdownFlag.store(true);
    wake("shutdown");
}

uint32_t Thread::remainingTimeout(uint32_t maxMilliseconds) const {
    if (threadTimeout == nullptr)
        return maxMilliseconds;
    const int64_t now = Util::getMicroseconds();
    // Example: a deadline of 5000000 with now at 3500000 leaves 1500 ms, returned unless
    // maxMilliseconds is smaller. Past the deadline, or with under 1 ms left, 1 is returned.
    if (now < threadTimeout->deadline) {
        const int64_t left = (threadTimeout->deadline - now) / 1000;
        if (left != 0)
            return left < maxMilliseconds ? static_cast<uint32_t>(left) : maxMilliseconds;
    }
    return 1;
}

bool Thread::waitForAllThreads(int seconds) {
    int polls = 0;
    while (runningThreadCount.load() != 0) {
        // Polls every 100 ms, so at most seconds times 10 polls; for example, 3 seconds allows 30.
        // Returns false if threads are still running then.
        if (polls >= seconds * 10)
            return false;
        ++polls;
        ::usleep(100 * 1000);
    }
    return true;
}

// ---- Activity and stalls ----

void Thread::setIdle() {
    // setIdle and setBusy must alternate, as their assertions require; each reports the new state
    // through the pool link.
    KELVO_LOCK_ASSERT(sourceFile, !idle);
    idle = true;
    if (pool != nullptr && poolLink() != nullptr)
        poolLink()->setActive(pool, this);
}

void Thread::setBusy() {
    KELVO_LOCK_ASSERT(sourceFile, idle);
    idle = false;
    if (pool != nullptr && poolLink() != nullptr)
        poolLink()->setActive(pool, this);
}

void Thread::clientStall() {
    KELVO_LOCK_ASSERT(sourceFile, threadType == ClientThread);
    // Only the first of nested stalls is reported to the pool; clientUnstall reports once the
    // count is back to zero.
    if (clientStalls++ == 0 && pool != nullptr && poolLink() != nullptr)
        poolLink()->clientStall(pool, this);
}

void Thread::clientUnstall() {
    KELVO_LOCK_ASSERT(sourceFile, threadType == ClientThread);
    KELVO_LOCK_ASSERT(sourceFile, clientStalls);
    if (pool == nullptr)
        return;
    if (--clientStalls == 0 && poolLink() != nullptr)
        poolLink()->clientUnstall(pool, this);
}

bool Thread::isShuttingDown() const {
    // A pooled thread follows its pool's shutdown state whenever a link is installed; otherwise
    // its own shutdownFlag decides.
    if (pool != nullptr && poolLink() != nullptr)
        return poolLink()->isShuttingDown(pool);
    return shutdownFlag.load();
}

void Thread::markActive(Stats* stats) {
    // Only threads without a pool are counted in stats: plus one here and minus one in
    // markInactive.
    if (pool == nullptr && stats != nullptr && poolLink() != nullptr)
        poolLink()->countNonPoolThread(stats, 1);
}

void Thread::markInactive(Stats* stats) {
    if (pool == nullptr && stats != nullptr && poolLink() != nullptr)
        poolLink()->countNonPoolThread(stats, -1);
}

// ---- Errors ----

Thread* Thread::recordErrorText(const char* message, const Backtrace* backtrace, void* site) {
    Thread* thread = thisThread;
    // An error on an OS thread with no record is not stored, and null is returned.
    if (thread == nullptr)
        return nullptr;
    ErrorRecord& record = thread->errors[thread->errorIndex];
    record.site = site;
    record.message = message;
    record.backtrace = Backtrace(backtrace);
    // The ring has ErrorRingSize slots: after slot 9 the index wraps to 0, so each new error
    // overwrites the oldest.
    thread->errorIndex = thread->errorIndex >= ErrorRingSize - 1 ? 0 : thread->errorIndex + 1;
    return thread;
}

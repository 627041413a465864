// ThreadPool: runs client tasks on threads it creates and reuses.
#include "Foundation/ThreadPool.h"

#include <memory>

#include "Foundation/Error.h"
#include "Foundation/Exception.h"
#include "Foundation/IoSeams.h"
#include "Foundation/Log.h"
#include "Foundation/ScopeGuard.h"
#include "Foundation/Stats.h"
#include "Foundation/Thread.h"
#include "Foundation/ThreadPoolLink.h"

namespace {

// Message for every ShutdownException thrown when work is offered after shutdown began; it is
// always passed as the argument of "%s", so the text is never read as a format.
constexpr const char* ShutdownText = "ThreadPool can't create thread, shutdown in progress.";

// Activity shared by all pools and by threads outside pools. The times may
// lose an interval under concurrent updates, which the statistics tolerate.
std::atomic<int32_t> busySources{0};
// Microseconds of the latest statistics update by any pool or by countNonPoolThread; zero until
// the first one, and recordActivity then charges no idle interval.
std::atomic<int64_t> lastGlobalChange{0};
// Busy threads that belong to no pool, moved only by countNonPoolThread; together they count as
// one source in busySources while nonzero.
std::atomic<int32_t> nonPoolActive{0};
std::atomic<int64_t> lastNonPoolChange{0};

}  // namespace

// What a pool thread runs: the client's function, with its exception kept
// inside the pool so that the thread lives on.
struct ThreadPool::Task : PendingClient {};

// Takes ownership of a heap Task made by startClient or startThread. It copies the record and
// frees it before calling the function, so the record is gone even when the function throws.
void ThreadPool::runTask(void* record) {
    Task* task = static_cast<Task*>(record);
    const PendingClient client = *task;
    delete task;
    try {
        client.function(client.argument);
    } catch (const ShutdownException&) {
        // Any other exception stops here, so one failing task does not end the pool thread that
        // ran it.
        throw;  // the thread's loop expects it
    } catch (const std::exception& e) {
        Log::error(LogCategory::Threads, "ThreadPool: task %s failed: %s\n", client.name, e.what());
    } catch (...) {
        Log::error(LogCategory::Threads, "ThreadPool: task %s failed\n", client.name);
    }
}

// The static table is built once, and every pool installs the same one. Its capture-free lambdas
// convert to the plain function pointers that ThreadPoolLink holds.
void ThreadPool::installLink() {
    static const ThreadPoolLink link = {
        [](ThreadPool* pool) { pool->addRef(); },
        [](ThreadPool* pool) { pool->release(); },
        [](ThreadPool* pool, Thread* thread) { pool->setActive(thread); },
        [](ThreadPool* pool, Thread* thread) { pool->clientStall(thread); },
        [](ThreadPool* pool, Thread* thread) { pool->clientUnstall(thread); },
        [](ThreadPool* pool, Thread* thread) { pool->threadFinished(thread); },
        [](ThreadPool* pool, Thread* thread) { pool->threadExiting(thread); },
        [](ThreadPool* pool) { return pool->isShuttingDown(); },
        [](Stats* stats, int32_t delta) { ThreadPool::countNonPoolThread(stats, delta); },
    };
    ThreadPoolLink::install(&link);
}

// Zero maxClientThreads means twice the processor count; six more are always added. For example, 0
// on 4 processors gives 2*4+6 = 14, and 10 gives 16.
ThreadPool::ThreadPool(int32_t maxClientThreads, int32_t admissionMode, Stats* statistics,
                       int32_t backlogCode)
    : limit((maxClientThreads ? maxClientThreads : 2 * Stats::getProcessorCount()) + 6),
      idle(192),
      pending(192),
      stats(statistics),
      backlogStatId(backlogCode),
      mode(admissionMode) {
    installLink();
}

// Frees queued tasks that never started and drops the references held by the idle queue and by
// shutdownThread. The list's references in allThreads are dropped by shutdownAll, not here.
ThreadPool::~ThreadPool() {
    Task* task;
    while (pending.try_dequeue(task))
        delete task;
    Thread* thread;
    while (idle.try_dequeue(thread))
        thread->release();
    if (Thread* shutdown = shutdownThread.exchange(nullptr))
        shutdown->release();
}

// Under CountStalledClients a stalled client still holds its slot. Otherwise each stalled client
// lifts the limit by one: with limit 14, 14 client threads and 3 stalled, 14 < 17 admits one more.
bool ThreadPool::admitClient() const noexcept {
    if (mode == CountStalledClients)
        return numberClientThreads.load() < limit;
    return numberClientThreads.load() < limit + stalledClients.load();
}

bool ThreadPool::isOverloaded() const noexcept {
    // With limit 14, the pool is overloaded once more than 224 tasks wait; the queue size is
    // approximate.
    return pending.size_approx() > static_cast<size_t>(16) * static_cast<size_t>(limit);
}

void ThreadPool::enqueuePending(Task* task) {
    // A failed enqueue would lose the task and its slot accounting, so it ends the process.
    if (!pending.enqueue(task))
        FATAL("Unexpected enqueue failure.");
}

void ThreadPool::startClient(const char* name, void (*function)(void*), void* argument) {
    // Queued work would never run once shutdown has begun: refuse it.
    if (shuttingDown.load())
        throw ShutdownException("%s", ShutdownText);
    // A PlatformException from the start attempt falls through to queueing, while
    // ShutdownException goes back to the caller.
    if (admitClient()) {
        try {
            // The caller does not keep the thread, so the counted reference from startThread is
            // dropped at once.
            startThread(name, function, argument, ClientThread)->release();
            return;
        } catch (const ShutdownException&) {
            throw;
        } catch (const PlatformException&) {
            // No thread could be started: the task waits for one.
        }
    }
    // Statistics are brought up to now before the queue grows, so the interval just ended is
    // charged at the old backlog.
    recordActivity(busySources.load(), activeThreads.load());
    enqueuePending(new Task{{name, function, argument}});
}

Thread* ThreadPool::startThread(const char* name, void (*function)(void*), void* argument,
                                int32_t type) {
    if (shuttingDown.load())
        throw ShutdownException("%s", ShutdownText);
    // The unique_ptr frees the record if startTask throws; once the thread has it, ownership
    // passes.
    std::unique_ptr<Task> task(new Task{{name, function, argument}});
    Thread* thread = startTask(task.get(), type);
    task.release();  // the thread frees it now
    return thread;
}

// Starts a task record, which the thread frees; on failure the counts are
// undone and the record stays the caller's.
Thread* ThreadPool::startTask(Task* task, int32_t type) {
    const bool client = type == ClientThread;
    // The slot is taken before any start, so a concurrent admitClient already sees it; each
    // failure path calls undo.
    if (client)
        ++numberClientThreads;
    auto undo = [&] {
        if (client)
            --numberClientThreads;
    };
    Thread* thread = nullptr;
    // The reference the idle queue held becomes the one returned to the caller.
    if (idle.try_dequeue(thread)) {
        // A pool thread that cannot take the task goes, and the counts are undone.
        OnUnwind abandon([&] {
            undo();
            thread->release();
        });
        try {
            thread->start(task->name, runTask, task, type);
        } catch (...) {
            Log::error(LogCategory::Threads, "ThreadPool: thread failed\n");
            throw;
        }
        return thread;
    }
    // The thread is counted before shuttingDown is checked. Then either this check sees the flag,
    // or waitForAll sees the count and waits for the thread.
    ++threads;
    if (shuttingDown.load()) {
        --threads;
        undo();
        throw ShutdownException("%s", ShutdownText);
    }
    thread = new Thread(task->name, this);  // its first reference is its OS thread's
    thread->addRef();                       // the caller's
    {
        // No OS thread: both references go, and the counts are undone.
        OnUnwind abandon([&] {
            --threads;
            undo();
            thread->release();
            thread->release();
        });
        thread->createThread(runTask, task, type);
    }
    // After this, the new thread holds three references: its OS thread's, the caller's and the
    // list's.
    thread->addRef();  // the list's
    addThread(thread);
    return thread;
}

void ThreadPool::addThread(Thread* thread) {
    // A thread already on a list would corrupt it, so a non-null next is an assertion failure.
    if (thread->next)
        Error::assertionFailed("!thread->next", __FILE__, __LINE__);
    // This is a lock-free push. On failure compare_exchange_weak reloads head, and the loop
    // relinks next before retrying.
    Thread* head = allThreads.load();
    do
        thread->next = head;
    while (!allThreads.compare_exchange_weak(head, thread));
}

// Runs after each task on the thread that ran it. It frees the task's client slot, then hands this
// thread a pending task if one is admitted. Then it starts more pending tasks on parked threads
// while admission allows, and parks this thread when it took no task.
void ThreadPool::threadFinished(Thread* thread) {
    // Once shutdown has begun, a finished thread neither takes work nor parks.
    if (shuttingDown.load())
        return;
    if (thread->threadType == ClientThread) {
        if (!(numberClientThreads.load() > 0))
            Error::assertionFailed("numberClientThreads > 0", __FILE__, __LINE__);
        --numberClientThreads;
    }
    bool taken = false;
    Task* task;
    if (admitClient() && pending.try_dequeue(task)) {
        ++numberClientThreads;
        thread->start(task->name, runTask, task, ClientThread);
        taken = true;
    }
    Thread* parked;
    while (admitClient() && idle.try_dequeue(parked)) {
        if (!pending.try_dequeue(task)) {
            // A parked thread that finds no pending task goes back to the idle queue with its
            // reference.
            if (!idle.enqueue(parked))
                FATAL("Unexpected enqueue failure.");
            break;
        }
        ++numberClientThreads;
        parked->start(task->name, runTask, task, ClientThread);
        // The started thread keeps running; this drops the reference the idle queue held.
        parked->release();
        if (!admitClient())
            break;
    }
    if (!taken) {
        // This reference is the one the idle queue holds while the thread is parked.
        thread->addRef();
        if (!idle.enqueue(thread))
            FATAL("Unexpected enqueue failure.");
        // A shutdown that began meanwhile may have emptied the queue before
        // this thread was parked: empty it again, or the parked reference
        // would keep thread and pool alive for good.
        if (shuttingDown.load()) {
            Thread* late;
            while (idle.try_dequeue(late))
                late->release();
        }
    }
}

// In the mode that does not count stalled clients, a stall frees a slot, so pending tasks start on
// parked or new threads until admission stops. A task whose thread cannot start is requeued at the
// tail, which changes the queue's order, and the loop stops.
void ThreadPool::clientStall(Thread*) {
    ++stalledClients;
    Task* task;
    while (admitClient() && pending.try_dequeue(task)) {
        try {
            startTask(task, ClientThread)->release();
        } catch (const PlatformException& e) {
            if (!shuttingDown.load())
                Log::warn(LogCategory::Threads,
                          "ThreadPool: thread start failed, pending client queue skewed: %s\n",
                          e.getMessage());
            enqueuePending(task);
            break;
        }
        recordActivity(busySources.load(), activeThreads.load());
    }
}

void ThreadPool::clientUnstall(Thread*) {
    // Only the count drops; tasks already running past the limit go on, and admission simply
    // tightens.
    --stalledClients;
}

void ThreadPool::setActive(Thread* thread) {
    // A thread that has just become idle subtracts one; a thread that has just become busy adds
    // one.
    const int32_t delta = thread->idle ? -1 : 1;
    int32_t before = activeThreads.load();
    int32_t after;
    do {
        after = before + delta;
        if (!(after >= 0))
            Error::assertionFailed("newActiveThreads >= 0", __FILE__, __LINE__);
    } while (!activeThreads.compare_exchange_weak(before, after));
    // Only a move between zero and nonzero changes busySources and the statistics: 0 to 1 adds a
    // busy source, 1 to 0 removes it, and 3 to 2 returns here.
    if (before != 0 && after != 0)
        return;
    const int32_t busyBefore = busySources.fetch_add(delta);
    recordActivity(busyBefore, before);
}

// Adds three times to stats: idle time while no source was busy, active time as busy threads times
// the elapsed microseconds, and backlog as waiting tasks times those microseconds. Two active
// threads over 500 microseconds add 1000.
void ThreadPool::recordActivity(int32_t busySourcesBefore, int32_t activeBefore) {
    if (!stats)
        return;
    const int64_t now = IoSeams::microseconds();
    if (busySourcesBefore == 0) {
        const int64_t last = lastGlobalChange.load(std::memory_order_relaxed);
        stats->add(statIdleThreadsTime, last ? now - last : 0);
    }
    lastGlobalChange.store(now, std::memory_order_relaxed);
    const int64_t last = lastChange.exchange(now, std::memory_order_relaxed);
    // The first update of a pool finds lastChange zero and charges nothing.
    const int64_t elapsed = last ? now - last : 0;
    if (activeBefore > 0)
        stats->add(statActiveThreadTime, activeBefore * elapsed);
    if (const size_t waiting = pending.size_approx())
        stats->add(backlogStatId, elapsed * static_cast<int64_t>(waiting));
}

// This mirrors setActive for threads outside any pool, whose count and times are shared
// process-wide.
void ThreadPool::countNonPoolThread(Stats* stats, int32_t delta) {
    int32_t before = nonPoolActive.load();
    int32_t after;
    do {
        after = before + delta;
        if (!(after >= 0))
            Error::assertionFailed("newActiveThreads >= 0", __FILE__, __LINE__);
    } while (!nonPoolActive.compare_exchange_weak(before, after));
    if (before != 0 && after != 0)
        return;
    const int32_t busyBefore = busySources.fetch_add(delta);
    const int64_t now = IoSeams::microseconds();
    if (stats) {
        if (busyBefore == 0)
            stats->add(statIdleThreadsTime, now - lastGlobalChange.load(std::memory_order_relaxed));
        stats->add(statActiveThreadTime,
                   before * (now - lastNonPoolChange.load(std::memory_order_relaxed)));
    }
    lastGlobalChange.store(now, std::memory_order_relaxed);
    lastNonPoolChange.store(now, std::memory_order_relaxed);
}

void ThreadPool::forEachThread(std::function<void(Thread*)> function) {
    for (Thread* thread = allThreads.load(); thread; thread = thread->next)
        function(thread);
}

// Records the caller as the thread that threadExiting wakes, keeping a reference to it and
// dropping the previous one. It then detaches the whole list at once, so each list reference is
// dropped exactly once even when this runs again.
void ThreadPool::shutdownAll() {
    Thread* caller = Thread::getThread("ThreadPool::shutdownAll");
    caller->addRef();
    if (Thread* previous = shutdownThread.exchange(caller))
        previous->release();
    // The flag is set before the list is taken, so a thread added after the exchange lands on a
    // fresh list, and the next call from waitForAll finds it.
    shuttingDown.exchange(true);
    for (Thread* thread = allThreads.exchange(nullptr); thread;) {
        Thread* next = thread->next;
        thread->shutdown();
        thread->release();
        thread = next;
    }
    Thread* parked;
    // Parked threads would otherwise keep their references and the pool alive.
    while (idle.try_dequeue(parked))
        parked->release();
}

void ThreadPool::shutdownWarning() {
    // Only wakes the threads; the list stays in place and no reference changes.
    for (Thread* thread = allThreads.load(); thread; thread = thread->next)
        thread->wake("shutdownWarning");
}

void ThreadPool::threadExiting(Thread*) {
    // The last thread to leave wakes the thread that waits in waitForAll.
    if (--threads == 0)
        if (Thread* waiting = shutdownThread.load())
            waiting->wake("exitting");
    if (!shuttingDown.load())
        FATAL("Threads in pool can only exit upon shutdown!");
}

uint32_t ThreadPool::waitForAll(uint32_t timeoutMs) {
    Thread* caller = Thread::findThread();
    // The caller must be the thread that last ran shutdownAll, since that is the thread
    // threadExiting wakes.
    if (!(caller == shutdownThread.load()))
        Error::assertionFailed("thisThread == shutdownThread", __FILE__, __LINE__);
    // A pool member would be waiting for its own exit.
    if (caller && caller->pool == this)
        throw PlatformException(PlatformKind::Text, "Cannot wait from a member of the pool");
    if (threads.load() == 0)
        return 0;
    // Each pass repeats shutdownAll, so threads created since the previous pass are shut down too.
    // A timeoutMs of zero waits without limit.
    for (;;) {
        shutdownAll();
        const bool woken = caller->wait(timeoutMs ? timeoutMs : Thread::Forever, true);
        const int32_t running = threads.load();
        if (!woken) {
            // The last thread may leave just as the wait ends, so a zero count still counts as
            // success.
            if (running == 0)
                return 0;
            Log::error(
                LogCategory::Threads,
                "Failed to wait for all threads to exit; timeout=%i; outstanding threads=%u\n",
                static_cast<int>(timeoutMs), static_cast<unsigned>(running));
            return static_cast<uint32_t>(running);
        }
        if (running == 0)
            return 0;
    }
}

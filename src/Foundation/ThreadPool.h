#pragma once
// ThreadPool: runs client tasks (a name, a function and an argument) on
// threads it creates and reuses. At most a limited number of client tasks
// run at once; the rest wait in a queue. A client that stalls need not hold
// its slot (mode other than 1). Idle threads park in a queue. A task's
// exception is logged and kept inside the pool; work offered during
// shutdown is refused with ShutdownException.

#include <atomic>
#include <cstdint>
#include <functional>

#include "Foundation/PoolQueue.h"
#include "Foundation/RefObject.h"

struct Stats;
class Thread;

class ThreadPool : public RefObject {
public:
    static constexpr int32_t ClientThread = 0;
    static constexpr int32_t CountStalledClients = 1;  // mode: stalled clients keep their slots

    // One task waiting for admission; freed when the task starts.
    struct PendingClient {
        const char* name;         // task name; text that lives for the process
        void (*function)(void*);  // the task
        void* argument;           // its argument
    };

    ThreadPool(int32_t maxClientThreads, int32_t mode, Stats* stats, int32_t backlogStatId);

    // Runs the task now when admitted, else queues it; throws
    // ShutdownException once shutdown has begun.
    void startClient(const char* name, void (*function)(void*), void* argument);
    // Starts the task on a parked or a new thread; returns a counted reference.
    Thread* startThread(const char* name, void (*function)(void*), void* argument, int32_t type);
    bool admitClient() const noexcept;
    void clientStall(Thread* thread);
    void clientUnstall(Thread* thread);
    void setActive(Thread* thread);
    void threadFinished(Thread* thread);
    void threadExiting(Thread* thread);
    void addThread(Thread* thread);
    bool isOverloaded() const noexcept;
    void forEachThread(std::function<void(Thread*)> function);
    void shutdownAll();
    void shutdownWarning();
    // Waits for the pool's threads to leave; the number still running.
    uint32_t waitForAll(uint32_t timeoutMs);
    void recordActivity(int32_t busySourcesBefore, int32_t activeBefore);
    static void countNonPoolThread(Stats* stats, int32_t delta);

    bool isShuttingDown() const noexcept { return shuttingDown.load(); }
    int32_t getLimit() const noexcept { return limit; }
    int32_t getThreadCount() const noexcept { return threads.load(); }
    size_t getPendingCount() const noexcept { return pending.size_approx(); }

    std::atomic<int32_t> numberClientThreads{0};  // client tasks admitted, not finished

protected:
    ~ThreadPool() override;

private:
    struct Task;
    static void runTask(void* task);
    Thread* startTask(Task* task, int32_t type);
    void enqueuePending(Task* task);
    static void installLink();

    int32_t limit;                                 // client admission limit
    std::atomic<int32_t> stalledClients{0};        // client tasks now stalled
    std::atomic<int32_t> activeThreads{0};         // pool threads that are busy
    std::atomic<int32_t> threads{0};               // threads created and not exited
    PoolQueue<Thread*> idle;                       // parked threads, one reference each
    PoolQueue<Task*> pending;                      // client tasks waiting for admission
    std::atomic<Thread*> allThreads{nullptr};      // every thread created, one reference each
    Stats* stats;                                  // statistics to feed, or null
    std::atomic<int64_t> lastChange{0};            // microseconds of the last statistics update
    int32_t backlogStatId;                         // code that receives the backlog time
    std::atomic<Thread*> shutdownThread{nullptr};  // the thread of shutdownAll, counted
    int32_t mode;                                  // admission mode
    std::atomic<bool> shuttingDown{false};         // set once by shutdownAll
};

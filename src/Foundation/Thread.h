#pragma once
// The library's record of one operating-system thread: its name and id, the
// chain of lock guards it holds, its error contexts, the exception it handles,
// a ring of recent errors and the event on which it sleeps until woken.

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Foundation/AutoResetEvent.h"
#include "Foundation/Backtrace.h"
#include "Foundation/RefObject.h"
#include "Foundation/StringClass.h"

class Sync;
struct ErrorContext;
class Exception;
class ThreadPool;
class IOProbe;
struct Stats;

// An event that lock statistics and the slow-I/O probe report to a thread's monitor.
struct ThreadMonitorEvent {
    uint32_t duration;  // microseconds
    uint16_t site;      // lock site
    int32_t kind;       // 2 for a stall timed outside a guard
};

class ThreadMonitor {
public:
    virtual void notify(const ThreadMonitorEvent& event) = 0;

protected:
    ~ThreadMonitor() = default;
};

// Deadline that caps a thread's waits.
struct ThreadTimeout {
    int64_t timeout;   // microseconds
    int64_t deadline;  // microseconds since 1970
};

class Thread : public RefObject {
public:
    static constexpr int32_t ClientThread = 0;
    static constexpr int32_t SleepingThread = 2;
    static constexpr uint32_t Forever = 0xFFFFFFFF;
    static constexpr int ErrorRingSize = 10;

    struct ErrorRecord {
        void* site = nullptr;  // where the error was recorded
        String message;        // the error's message
        Backtrace backtrace{static_cast<const Backtrace*>(nullptr)};  // its stack
    };

    Thread(const char* name, ThreadPool* pool);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The main loop of a pool thread.
    virtual void run();

    // Finding and adopting.
    static Thread* findThread();
    static Thread* getThread(const char* name);
    static void setThread(Thread* thread);
    void bindThreadId();
    static Exception* currentException();
    static void setCurrentException(Exception* exception);
    static void clearCurrentException(Exception* exception);

    // Pool threads.
    void createThread(void (*function)(void*), void* argument, int32_t type);
    void start(const char* taskName, void (*function)(void*), void* argument, int32_t type);

    // Waiting and waking.
    bool wait(uint32_t milliseconds, bool noStall);
    bool waitQuietly(uint32_t milliseconds) { return wait(milliseconds, true); }
    bool waitForever() { return wait(Forever, false); }
    bool sleep(uint32_t milliseconds);
    void sleep();
    bool waitForDeadline();
    void wake(const char* reason);
    void shutdown();
    uint32_t remainingTimeout(uint32_t maxMilliseconds) const;
    static bool waitForAllThreads(int seconds);

    // Activity and stalls.
    void setIdle();
    void setBusy();
    void clientStall();
    void clientUnstall();
    bool isShuttingDown() const;
    void markActive(Stats* stats);
    void markInactive(Stats* stats);
    void addStallTime(int64_t microseconds) { stallTime += microseconds; }

    // Errors.
    template <typename Error>
    static Thread* recordError(const Error& error, void* site) {
        return recordErrorText(error.getMessage(), error.getBacktrace(), site);
    }
    static Thread* recordErrorText(const char* message, const Backtrace* backtrace, void* site);

    pthread_t handle{};                   // creating call's handle; unset for adopted threads
    const char* name;                     // construction name, not copied
    int32_t threadId = 0;                 // OS thread id, printed as "Thread %d"
    ThreadPool* pool;                     // owning pool (counted), or null
    Sync* syncs = nullptr;                // newest live lock guard of this thread
    std::atomic<bool> sleeping{false};    // blocked in a wait (read by wakers)
    std::atomic<bool> idle{true};         // no task running (read by the pool)
    int32_t threadType = SleepingThread;  // type of the running task
    int32_t waitCount = 0;                // waits performed
    int32_t clientStalls = 0;             // nesting of stalls in a client task
    std::atomic<const char*> wakeReason{nullptr};           // reason of the latest wake
    std::atomic<const char*> previousWakeReason{nullptr};   // reason of the wake before
    int64_t stallTime = 0;                                  // microseconds stalled on locks
    std::mutex mutex;                                       // guards ioProbe
    IOProbe* ioProbe = nullptr;                             // slow-I/O probe active on this thread
    AutoResetEvent event;                                   // the thread sleeps on it
    ErrorContext* errorContexts = nullptr;                  // newest error-context frame
    Thread* next = nullptr;                                 // link in the pool's list of threads
    std::atomic<void (*)(void*)> pendingFunction{nullptr};  // task waiting to run
    void* pendingArgument = nullptr;                        // its argument
    int32_t pendingType = 0;                                // its type
    const char* pendingName = nullptr;                      // its name
    void* currentArgument = nullptr;                        // argument of the running task
    const char* currentName;                 // construction name, task name or "sleeping"
    std::atomic<bool> shutdownFlag{false};   // set by shutdown
    ThreadMonitor* monitor = nullptr;        // observer of stalls, or null
    ThreadTimeout* threadTimeout = nullptr;  // deadline of waits, or null
    Exception* currentException_ = nullptr;  // exception being handled, or null
    ErrorRecord errors[ErrorRingSize];       // ring of recent errors
    int32_t errorIndex = 0;                  // slot of the next error

protected:
    ~Thread() override;

private:
    static void* threadMain(void* thread);
    void onExit();
};

// The class of adopted threads.
class NonPooledThread : public Thread {
public:
    explicit NonPooledThread(const char* name) : Thread(name, nullptr) {}
};

// The thread pool: its admission limit, stalled clients in both modes, the
// overload mark, tasks that throw, and shutdown. Runs clean under
// ThreadSanitizer; every wait is bounded.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "Foundation/Exception.h"
#include "Foundation/Stats.h"
#include "Foundation/Thread.h"
#include "Foundation/ThreadPool.h"

namespace {

using namespace std::chrono_literals;

// Client tasks that hold their slot until the gate opens.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    // Incremented on entry, decremented after the gate opens; waitFor polls it.
    int running = 0;     // tasks inside the gate now
    int maxRunning = 0;  // most tasks inside at once
    int finished = 0;
    // Cleared by the first task that sees it, so exactly one task stalls.
    bool stallOne = false;  // the first task to arrive stalls while it waits

    static void task(void* argument) {
        auto* gate = static_cast<Gate*>(argument);
        bool stalled = false;
        std::unique_lock<std::mutex> lock(gate->mutex);
        ++gate->running;
        gate->maxRunning = std::max(gate->maxRunning, gate->running);
        if (gate->stallOne) {
            gate->stallOne = false;
            stalled = true;
            // The gate mutex is released around clientStall so that other tasks and waitFor are
            // not blocked while the pool changes its count.
            lock.unlock();
            Thread::findThread()->clientStall();
            lock.lock();
        }
        // Wakes waitFor so it sees the new running count.
        gate->changed.notify_all();
        // The wait is bounded, so a test that never opens the gate ends after 10s instead of
        // hanging.
        gate->changed.wait_for(lock, 10s, [gate] { return gate->open; });
        --gate->running;
        ++gate->finished;
        gate->changed.notify_all();
        if (stalled) {
            lock.unlock();
            // Unstalls only after leaving the gate and with the lock released, pairing the earlier
            // clientStall.
            Thread::findThread()->clientUnstall();
        }
    }

    // Waits up to 10s until running, or finished when finishedCount is set, reaches count. It
    // returns false on timeout, and callers turn that into an ASSERT failure.
    bool waitFor(int count, bool finishedCount = false) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 10s,
                                [&] { return (finishedCount ? finished : running) >= count; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    int runningNow() {
        std::lock_guard<std::mutex> lock(mutex);
        return running;
    }
};

// Adopts the calling thread before shutting down, expects that no worker is left after waitForAll,
// and then drops the test's own reference.
void shutDown(ThreadPool* pool) {
    Thread::getThread("pool test");
    pool->shutdownAll();
    EXPECT_EQ(pool->waitForAll(10000), 0u);
    EXPECT_EQ(pool->getThreadCount(), 0);
    pool->release();
}

}  // namespace

// As these tests show, a thread count of n gives a limit of n + 6 (10 gives 16, 1 gives 7). A
// count of 0 uses twice the processor count plus 6.
TEST(ThreadPoolTest, LimitFollowsTheProcessorCount) {
    ThreadPool* ten = new ThreadPool(10, 0, nullptr, statThreadPoolBacklog);
    EXPECT_EQ(ten->getLimit(), 16);
    ThreadPool* automatic = new ThreadPool(0, 0, nullptr, statThreadPoolBacklog);
    EXPECT_EQ(automatic->getLimit(), 2 * Stats::getProcessorCount() + 6);
    // A pool that never made a thread has nothing to wait for.
    shutDown(ten);
    shutDown(automatic);
}

TEST(ThreadPoolTest, AdmitsUpToTheLimitAndQueuesTheRest) {
    Stats stats;
    ThreadPool* pool = new ThreadPool(1, 0, &stats, statThreadPoolBacklog);  // limit 7
    Gate gate;
    for (int i = 0; i < 20; ++i)
        pool->startClient("gated", Gate::task, &gate);
    // With a limit of 7, seven of the 20 tasks enter the gate and the other 13 stay pending; the
    // backlog stat then shows a nonzero value.
    ASSERT_TRUE(gate.waitFor(7));
    EXPECT_EQ(gate.runningNow(), 7);
    EXPECT_EQ(pool->getPendingCount(), 13u);
    EXPECT_EQ(pool->numberClientThreads.load(), 7);
    gate.release();
    ASSERT_TRUE(gate.waitFor(20, true));
    EXPECT_EQ(gate.maxRunning, 7);
    shutDown(pool);
    EXPECT_GT(stats.get(statThreadPoolBacklog), 0);
}

TEST(ThreadPoolTest, AStalledClientFreesItsSlotOnlyInModeZero) {
    // In mode 0 a stalled client gives up its slot, so one more of the 9 tasks enters (8 running).
    // CountStalledClients keeps counting it, so 7 run.
    for (int mode : {0, ThreadPool::CountStalledClients}) {
        ThreadPool* pool = new ThreadPool(1, mode, nullptr, statThreadPoolBacklog);
        Gate gate;
        gate.stallOne = true;
        for (int i = 0; i < 9; ++i)
            pool->startClient("gated", Gate::task, &gate);
        const int expected = mode == 0 ? 8 : 7;
        ASSERT_TRUE(gate.waitFor(expected)) << mode;
        // Gives a queued task time to start wrongly before the count is checked again.
        std::this_thread::sleep_for(50ms);  // nothing more starts
        EXPECT_EQ(gate.runningNow(), expected) << mode;
        gate.release();
        ASSERT_TRUE(gate.waitFor(9, true));
        shutDown(pool);
    }
}

TEST(ThreadPoolTest, OverloadedAboveSixteenTimesTheLimit) {
    ThreadPool* pool =
        new ThreadPool(1, ThreadPool::CountStalledClients, nullptr, statThreadPoolBacklog);
    Gate gate;
    // Seven tasks run and 16 * 7 = 112 wait. At 112 pending the pool is not overloaded; one more,
    // 113, crosses the mark.
    for (int i = 0; i < 7 + 16 * 7; ++i)
        pool->startClient("gated", Gate::task, &gate);
    ASSERT_TRUE(gate.waitFor(7));
    EXPECT_EQ(pool->getPendingCount(), 112u);
    EXPECT_FALSE(pool->isOverloaded());
    pool->startClient("gated", Gate::task, &gate);
    EXPECT_TRUE(pool->isOverloaded());
    gate.release();
    ASSERT_TRUE(gate.waitFor(7 + 16 * 7 + 1, true));
    EXPECT_FALSE(pool->isOverloaded());
    shutDown(pool);
}

TEST(ThreadPoolTest, ATaskThatThrowsLeavesThePoolRunning) {
    ThreadPool* pool = new ThreadPool(1, 0, nullptr, statThreadPoolBacklog);
    // Static so the captureless lambdas can convert to the pool's plain function pointer.
    static std::atomic<int> ran{0};
    ran = 0;
    auto fail = [](void*) {
        ran.fetch_add(1);
        throw std::runtime_error("task failure");
    };
    auto fine = [](void*) { ran.fetch_add(100); };
    for (int i = 0; i < 5; ++i)
        pool->startClient("thrower", fail, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Waits until all five throwing tasks have run before submitting the task that must still
    // succeed.
    while (ran.load() < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    pool->startClient("fine", fine, nullptr);
    while (ran.load() < 105 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(ran.load(), 105);
    shutDown(pool);
}

TEST(ThreadPoolTest, ShutdownRefusesNewWork) {
    ThreadPool* pool = new ThreadPool(2, 0, nullptr, statThreadPoolBacklog);
    Gate gate;
    gate.open = true;
    for (int i = 0; i < 4; ++i)
        pool->startClient("quick", Gate::task, &gate);
    ASSERT_TRUE(gate.waitFor(4, true));
    // An extra reference keeps the pool alive past shutDown's release, so it can still be called
    // after shutdown.
    pool->addRef();
    shutDown(pool);
    try {
        pool->startClient("late", Gate::task, &gate);
        FAIL();
    } catch (const ShutdownException& e) {
        EXPECT_STREQ(e.getMessage(), "ThreadPool can't create thread, shutdown in progress.");
    }
    // startThread refuses in the same way, and nothing is left queued.
    EXPECT_THROW(pool->startThread("late", Gate::task, &gate, 0), ShutdownException);
    EXPECT_EQ(pool->getPendingCount(), 0u);
    pool->release();
}

TEST(ThreadPoolTest, AMemberCannotWaitForThePool) {
    ThreadPool* pool = new ThreadPool(1, 0, nullptr, statThreadPoolBacklog);
    struct Context {
        ThreadPool* pool;
        std::atomic<int> outcome{0};
    } context{pool};
    pool->startClient(
        "member",
        [](void* argument) {
            auto* c = static_cast<Context*>(argument);
            // Shutting down from inside a pool task, then waiting on the same pool, must throw
            // instead of waiting for itself. Outcome 2 marks the expected message.
            c->pool->shutdownAll();
            try {
                c->pool->waitForAll(100);
                c->outcome = 1;
            } catch (const PlatformException& e) {
                c->outcome =
                    strcmp(e.getMessage(), "Cannot wait from a member of the pool") == 0 ? 2 : 3;
            }
        },
        &context);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (context.outcome.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(context.outcome.load(), 2);
    // The real shutdown happens afterwards, from the test thread.
    shutDown(pool);
}

// Library threads: adoption and release, the auto-reset wake event,
// deadlines, created threads, the error ring and thread-exit hooks.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ConcurrencyTestSupport.h"
#include "Foundation/ErrorContextFrame.h"
#include "Foundation/Exception.h"
#include "Foundation/ProcessIds.h"
#include "Foundation/Thread.h"
#include "Foundation/ThreadExitHooks.h"
#include "Foundation/Util.h"
#include "Support/ThreadEnd.h"

using concurrency_test::eventually;

namespace {

std::atomic<int> trackedThreadsDestroyed{0};

class TrackedThread : public NonPooledThread {
public:
    TrackedThread() : NonPooledThread("Tracked") {}

protected:
    // Protected, so the object ends through release rather than delete; the counter records when
    // that happens.
    ~TrackedThread() override { trackedThreadsDestroyed++; }
};

}  // namespace

// getThread adopts the calling thread on its first call only. The second name is ignored, and a
// new adoption starts idle as a SleepingThread.
TEST(Thread, GetThreadAdoptsOnceAndKeepsTheFirstName) {
    std::thread([] {
        EXPECT_EQ(Thread::findThread(), nullptr);
        Thread* first = Thread::getThread("First");
        Thread* second = Thread::getThread("Second");
        EXPECT_EQ(first, second);
        EXPECT_EQ(Thread::findThread(), first);
        EXPECT_STREQ(first->name, "First");
        EXPECT_EQ(first->threadId, getCurrentThreadId());
        EXPECT_TRUE(first->idle);
        EXPECT_EQ(first->threadType, Thread::SleepingThread);
    }).join();
}

TEST(Thread, AdoptedThreadIsReleasedWhenItsThreadEnds) {
    trackedThreadsDestroyed = 0;
    // The thread's end releases the adopted object, destroying it exactly once.
    std::thread([] { Thread::setThread(new TrackedThread); }).join();
    EXPECT_EQ(trackedThreadsDestroyed.load(), 1);

    // A reference kept elsewhere keeps it alive past the end of its thread.
    Thread* kept = nullptr;
    std::thread([&] {
        kept = Thread::getThread("Kept");
        // After the OS thread ends, only this added reference remains, so the count is 1 and the
        // test's release frees it.
        kept->addRef();
    }).join();
    EXPECT_EQ(kept->referenceCount(), 1);
    kept->release();

    // Adopted by a key destructor, after the thread's other ends ran.
    trackedThreadsDestroyed = 0;
    std::thread([] {
        // Adopting on the second key-destructor pass, after the thread's other ends have run,
        // still releases the object once.
        runInKeyDestructor([](int pass) {
            if (pass == 1)
                Thread::setThread(new TrackedThread);
        });
    }).join();
    EXPECT_EQ(trackedThreadsDestroyed.load(), 1);
}

TEST(Thread, WakeBeforeWaitReleasesExactlyOneWait) {
    std::thread([] {
        Thread* thread = Thread::getThread("Waker");
        EXPECT_FALSE(thread->wait(0, true));  // nothing pending
        // The wake event is auto-reset: two wakes leave one pending, so one wait succeeds and the
        // next fails. waitCount counts all three waits, and the reasons keep the newest wake and
        // the one before it.
        thread->wake("first");
        thread->wake("second");
        EXPECT_TRUE(thread->wait(Thread::Forever, true));
        EXPECT_FALSE(thread->wait(0, true));
        EXPECT_STREQ(thread->wakeReason.load(), "second");
        EXPECT_STREQ(thread->previousWakeReason.load(), "first");
        EXPECT_EQ(thread->waitCount, 3);
    }).join();
}

TEST(Thread, WakeFromAnotherThreadEndsTheWait) {
    std::atomic<Thread*> sleeper{nullptr};
    std::atomic<bool> woken{false};
    std::thread waiting([&] {
        Thread* thread = Thread::getThread("Sleeper");
        // This reference keeps the Thread valid after its OS thread ends, until the main thread
        // has woken it and released it.
        thread->addRef();  // the waker's reference
        sleeper = thread;
        woken = thread->wait(5000, true);
    });
    // Waits until the thread is really sleeping, so the wake ends a running wait instead of being
    // left pending.
    ASSERT_TRUE(eventually([&] { return sleeper.load() && sleeper.load()->sleeping; }));
    sleeper.load()->wake("test");
    waiting.join();
    EXPECT_TRUE(woken);
    sleeper.load()->release();
}

TEST(Thread, RemainingTimeoutFollowsTheDeadline) {
    std::thread([] {
        Thread* thread = Thread::getThread("Deadline");
        // With no deadline set, the given maximum is returned unchanged.
        EXPECT_EQ(thread->remainingTimeout(700), 700u);
        // The exception below reports 250 milliseconds for this 250000; the deadline field is set
        // for each case.
        ThreadTimeout timeout{250000, 0};
        thread->threadTimeout = &timeout;
        const int64_t now = Util::getMicroseconds();
        struct Case {
            int64_t deadlineFromNow;  // microseconds
            uint32_t maxMs;
            uint32_t low;
            uint32_t high;
        };
        const Case cases[] = {
            {-5000, 700, 1, 1},  // passed: 1, never 0
            {500, 700, 1, 1},    // under a millisecond left: 1
            {60'000'000, 700, 700, 700},
            {300'000, 5000, 250, 300},
        };
        for (const Case& c : cases) {
            timeout.deadline = now + c.deadlineFromNow;
            const uint32_t result = thread->remainingTimeout(c.maxMs);
            EXPECT_GE(result, c.low);
            EXPECT_LE(result, c.high);
        }
        // The deadline has already passed, so waitForDeadline throws at once.
        timeout.deadline = Util::getMicroseconds() - 1;
        try {
            thread->waitForDeadline();
            ADD_FAILURE() << "no timeout";
        } catch (const TimeoutException& e) {
            EXPECT_STREQ(e.getMessage(), "Timed out after 250 milliseconds.");
            EXPECT_EQ(e.milliseconds, 250u);
        }
        // Cleared before the stack-held timeout goes out of scope.
        thread->threadTimeout = nullptr;
    }).join();
}

namespace {

struct Task {
    std::atomic<int> runs{0};
    static void run(void* argument) { static_cast<Task*>(argument)->runs++; }
};

}  // namespace

TEST(Thread, CreatedThreadRunsItsTaskSleepsAndEndsOnShutdown) {
    // No created threads yet, so a zero wait succeeds.
    EXPECT_TRUE(Thread::waitForAllThreads(0));
    Task task;
    Thread* thread = new NonPooledThread("Worker");
    // This reference is the one the thread's own OS thread holds.
    thread->addRef();  // the reference its own OS thread keeps
    thread->createThread(&Task::run, &task, 1);
    ASSERT_TRUE(eventually([&] { return task.runs.load() == 1 && thread->idle; }));
    EXPECT_FALSE(Thread::waitForAllThreads(0));
    // Reuses the thread while it is idle, without making a new one.
    thread->start("Second", &Task::run, &task, 1);
    ASSERT_TRUE(eventually([&] { return task.runs.load() == 2; }));
    thread->shutdown();
    // After shutdown the thread ends, so the bounded wait succeeds.
    EXPECT_TRUE(Thread::waitForAllThreads(5));
    thread->release();
}

TEST(Thread, ErrorRingCyclesThroughTenSlots) {
    std::thread([] {
        // With no adopted thread, nothing is recorded and null is returned.
        EXPECT_EQ(Thread::recordErrorText("none", nullptr, nullptr), nullptr);
        Thread* thread = Thread::getThread("Errors");
        // Eleven errors in ten slots: error 11 overwrites slot 0, slot 9 keeps error 10, and the
        // index moves on to 1.
        for (int i = 1; i <= 11; ++i) {
            PlatformException error(1, "error %d", i);
            EXPECT_EQ(Thread::recordError(error, nullptr), thread);
        }
        EXPECT_STREQ(thread->errors[0].message.getString(), "error 11");
        EXPECT_STREQ(thread->errors[9].message.getString(), "error 10");
        EXPECT_EQ(thread->errorIndex, 1);
        EXPECT_GT(thread->errors[0].backtrace.frameCount(), 0);
    }).join();
}

namespace {

std::vector<int> hookCalls;

void recordHook(void* argument) {
    // Small integers are passed as the hook's pointer argument and turned back here.
    hookCalls.push_back(static_cast<int>(reinterpret_cast<intptr_t>(argument)));
}

}  // namespace

TEST(ThreadExitHooks, RunNewestFirstAndOncePerPair) {
    hookCalls.clear();
    // With no scope installed, registration fails.
    EXPECT_FALSE(ThreadExitHooks::registerOnce(recordHook, reinterpret_cast<void*>(1)));
    ThreadExitHooks::Scope outer;
    ThreadExitHooks::install(outer);
    EXPECT_TRUE(ThreadExitHooks::registerOnce(recordHook, reinterpret_cast<void*>(1)));
    {
        ThreadExitHooks::Scope inner;
        ThreadExitHooks::install(inner);
        // Already registered in an open (outer) scope: not again.
        EXPECT_TRUE(ThreadExitHooks::registerOnce(recordHook, reinterpret_cast<void*>(1)));
        EXPECT_TRUE(ThreadExitHooks::registerOnce(recordHook, reinterpret_cast<void*>(2)));
        EXPECT_TRUE(ThreadExitHooks::registerOnce(recordHook, reinterpret_cast<void*>(3)));
        // Running the inner scope runs only its own hooks, newest first (3, then 2); hook 1 stays
        // with the outer scope.
        ThreadExitHooks::run(inner);
        EXPECT_EQ(hookCalls, (std::vector<int>{3, 2}));
    }
    ThreadExitHooks::run(outer);
    EXPECT_EQ(hookCalls, (std::vector<int>{3, 2, 1}));
    // With both scopes run, registration fails as it did at the start.
    EXPECT_FALSE(ThreadExitHooks::registerOnce(recordHook, reinterpret_cast<void*>(1)));
}

namespace {

class TextLabel : public ErrorContextLabel {
public:
    // Stores the pointer, not a copy, so the text must outlive the label.
    explicit TextLabel(const char* label) : text(label) {}
    String toString() const override { return String(text); }
    const char* text;
};

}  // namespace

// Frames live on the thread's chain while they exist and are printed, the
// outermost first, in a fatal report.
TEST(ThreadDeathTest, ErrorContextFramesReachTheFatalReport) {
    // The threadsafe style re-runs the test binary for the child, which these thread-using death
    // tests need.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::thread([] {
                TextLabel outerLabel("Opening"), innerLabel("Reading");
                ErrorContextFrame outer(&outerLabel, "db1");
                { ErrorContextFrame gone(&innerLabel, "popped"); }
                ErrorContextFrame inner(&innerLabel, nullptr);
                Error::assertionFailed("false", "Test", 1, nullptr);
            }).join();
        },
        ::testing::ExitedWithCode(127),
        "Error Context:\n    Opening: db1\n    Reading\nASSERT: Test:1: FAILED: false");
}

TEST(ThreadDeathTest, MisuseIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        void (*misuse)();
        const char* report;
    };
    // Reports are regular expressions, hence the escaped parentheses.
    const Case cases[] = {
        {[] {
             Thread::getThread("Once");
             Thread::setThread(new NonPooledThread("Twice"));
         },
         "FAILED: thisThread == nullptr"},
        {[] {
             Thread* other = nullptr;
             std::thread([&] {
                 other = Thread::getThread("Other");
                 other->addRef();
             }).join();
             Thread::getThread("Main");
             // Waiting on a Thread that belongs to another OS thread is fatal.
             other->wait(0, true);
         },
         "FAILED: Thread::findThread\\(\\) == this"},
        {[] { Thread::getThread("Starter")->start("task", nullptr, nullptr, 1); }, "FAILED: fn"},
        {[] { Thread::getThread("Busy")->setBusy(), Thread::getThread("Busy")->setBusy(); },
         "FAILED: idle"},
        {[] { Thread::getThread("Client")->clientStall(); }, "FAILED: threadType == ClientThread"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(c.misuse(), ::testing::ExitedWithCode(127), c.report);
}

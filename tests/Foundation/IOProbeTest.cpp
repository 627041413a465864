// Slow-I/O probes: timed into a statistics counter, reported by an
// inspection from another thread, and fatal past the last threshold.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/IOProbe.h"
#include "Foundation/Log.h"
#include "Foundation/LogMessage.h"
#include "Foundation/Stats.h"
#include "Foundation/Thread.h"

namespace {

// Listener context that collects delivered log texts; the mutex is there because deliveries can
// come from the worker thread as well as the main thread.
struct Captured {
    std::mutex mutex;
    std::vector<std::string> lines;
    static void listen(LogMessage* message, void* context) {
        auto* captured = static_cast<Captured*>(context);
        std::lock_guard<std::mutex> lock(captured->mutex);
        captured->lines.push_back(message->text.getString());
    }
};

}  // namespace

TEST(IOProbeTest, DurationGoesToTheCounterAndNothingIsLogged) {
    Captured captured;
    Log::addListener(Log::ErrorBit, Captured::listen, &captured);
    Stats stats;
    std::thread worker([&] {
        // The probe is tied to the calling thread's Thread object, so each thread that probes
        // registers one first.
        Thread::getThread("probe worker");
        {
            // The 5 ms sleep inside this scope means the destructor adds at least 5000
            // microseconds to the counter; with no inspection the describing lambda is not needed,
            // so nothing is logged.
            IOProbe probe(&stats, statMiscellaneousReadTime, [] { return String("never asked"); });
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // With no Stats the probe records no time, and it must still log nothing.
        IOProbe uncounted(nullptr, statMiscellaneousReadTime, [] { return String("x"); });
    });
    worker.join();
    Log::removeListener(Captured::listen, &captured);
    EXPECT_GE(stats.get(statMiscellaneousReadTime), 5000);
    EXPECT_TRUE(captured.lines.empty());
}

TEST(IOProbeTest, AnInspectionReportsASlowCallOnce) {
    Captured captured;
    Log::addListener(Log::ErrorBit, Captured::listen, &captured);
    std::atomic<Thread*> probing{nullptr};
    std::atomic<bool> inspected{false};
    std::thread worker([&] {
        Thread* self = Thread::getThread("slow reader");
        IOProbe probe(nullptr, statMiscellaneousReadTime,
                      [] { return String("read of 10 bytes from f"); });
        // Published only after the probe exists, so the main thread never inspects a thread
        // without an active probe.
        probing = self;
        // Keeps the probe open until the inspections have run.
        while (!inspected)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!probing)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int64_t farFuture = Stats::getMicroseconds() + 2500000;
    // Called with the current time and a 60 s report threshold, the elapsed time is below it, so
    // nothing is logged.
    IOProbe::check(probing, Stats::getMicroseconds(), 60000000, 90000000, 0);  // not yet slow
    // A clock 2.5 s ahead passes the 1 s report threshold but not the 90 s fatal one, giving the
    // first line; the second line, beginning "took", arrives when the worker's probe ends.
    IOProbe::check(probing, farFuture, 1000000, 90000000, 0);
    const int threadId = probing.load()->threadId;
    inspected = true;
    worker.join();
    Log::removeListener(Captured::listen, &captured);
    // Exactly two lines prove the first check stayed silent.
    ASSERT_EQ(captured.lines.size(), 2u);
    EXPECT_EQ(captured.lines[0].rfind("Slow I/O: thread " + std::to_string(threadId) +
                                          ": read of 10 bytes from f has not completed after 2.5",
                                      0),
              0u)
        << captured.lines[0];
    EXPECT_EQ(
        captured.lines[1].rfind(
            "Slow I/O: thread " + std::to_string(threadId) + ": read of 10 bytes from f took ", 0),
        0u)
        << captured.lines[1];
}

TEST(IOProbeDeathTest, PastTheFatalThresholdTheProcessEnds) {
    // The threadsafe style re-runs the test program for the child, which matters because other
    // tests have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Thread* self = Thread::getThread("stuck");
            IOProbe probe(nullptr, 0, [] { return String("fsync of f"); });
            IOProbe::check(self, Stats::getMicroseconds() + 5000000, 1000, 2000, 0);
        },
        testing::ExitedWithCode(127),
        "Slow I/O: thread [0-9]+: fsync of f has not completed after 5");
}

TEST(IOProbeDeathTest, ProbesDoNotNest) {
    // A second probe on the same thread trips the assertion shown in the expected output.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Thread::getThread("nested");
            IOProbe outer(nullptr, 0, [] { return String("outer"); });
            IOProbe inner(nullptr, 0, [] { return String("inner"); });
        },
        testing::ExitedWithCode(127), "thread->ioProbe == NULL");
}

// The reader/writer lock: recursion, downgrade, writer preference, timed
// waits, misuse reports, and a stress run of readers and writers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "ConcurrencyTestSupport.h"
#include "Foundation/Exception.h"
#include "Foundation/Sync.h"
#include "Foundation/SyncObject.h"
#include "Foundation/Thread.h"
#include "Foundation/Util.h"

using concurrency_test::eventually;
using State = kelvo_boost::recursive_rw_mutex;

namespace {

// Trace site for guards where the site does not matter.
constexpr auto ObjectSite = SyncTrace::NoTrace;

// Recursion depth of the exclusive holder, read from the lock's state word.
uint32_t depth(const SyncObject& lock) {
    return State::recursiveDepth(lock.rwMutex().load());
}

// Number of shared holds, read from the same state word.
uint32_t sharedHolds(const SyncObject& lock) {
    return State::sharedCount(lock.rwMutex().load());
}

}  // namespace

TEST(SyncObject, StateWordLayout) {
    // held covers bits 32 to 47, which hold the shared count, and the low byte, which is the
    // exclusive flag. Each exclusive level adds 1 << 48 and each waiter adds 1 << 16, so the
    // shared count and the depth are 16-bit fields.
    EXPECT_EQ(State::held, 0xffff000000ffULL);
    EXPECT_EQ(State::oneShared, 1ULL << 32);
    EXPECT_EQ(State::oneExclusive, 1ULL << 48);
    EXPECT_EQ(State::oneWaiter, 1ULL << 16);
    SyncObject lock;
    {
        Sync outer(&lock, ObjectSite);
        outer.lock(Exclusive);
        // exclusive flag 0xFF in the low byte, depth 1 in the top 16 bits
        EXPECT_EQ(lock.rwMutex().load(), 0x00010000000000FFULL);
    }
    {
        Sync a(&lock, ObjectSite);
        Sync b(&lock, ObjectSite);
        a.lock(Shared);
        b.lock(Shared);
        // Two shared holds set only the shared count, giving 2 << 32.
        EXPECT_EQ(lock.rwMutex().load(), 0x0000000200000000ULL);
    }
    // Both scopes released their holds when they ended.
    EXPECT_EQ(lock.rwMutex().load(), 0u);
}

// Under an exclusive hold every further request of the owner, shared or
// exclusive, is one more exclusive level; the lock frees at the last release.
TEST(SyncObject, OwnerRecursionAddsExclusiveLevels) {
    struct Case {
        std::vector<LockType> requests;
    };
    const Case cases[] = {
        {{Exclusive, Exclusive}},
        {{Exclusive, Shared}},
        {{Exclusive, Shared, Exclusive, Shared}},
    };
    for (const Case& c : cases) {
        SyncObject lock;
        {
            std::optional<Sync> g1, g2, g3, g4;
            std::optional<Sync>* slots[] = {&g1, &g2, &g3, &g4};
            for (size_t i = 0; i < c.requests.size(); ++i) {
                // Guards are placed one at a time, so each request runs while the earlier ones are
                // still held.
                slots[i]->emplace(&lock, ObjectSite);
                (*slots[i])->lock(c.requests[i]);
                // Each request raises the depth by one and never counts as shared, even when it
                // asks for Shared. With {Exclusive, Shared}, the depth goes 1 then 2.
                EXPECT_EQ(depth(lock), i + 1);
                EXPECT_EQ(sharedHolds(lock), 0u);
                EXPECT_TRUE(lock.ourExclusiveLock());
            }
            // Unlocking newest first removes one level each time, so after the guard in slot i
            // unlocks, the depth is i.
            for (size_t i = c.requests.size(); i-- > 0;) {
                (*slots[i])->unlock();
                EXPECT_EQ(depth(lock), i);
            }
            // The guards are destroyed newest first, which matches their order on the thread's
            // chain.
            for (size_t i = c.requests.size(); i-- > 0;)
                slots[i]->reset();
        }
        EXPECT_FALSE(lock.rwMutex().is_locked_shared_or_exclusive());
        EXPECT_FALSE(lock.ourExclusiveLock());
    }
}

TEST(SyncObject, HolderFieldsFollowExclusiveHolds) {
    // The site given at construction stays as the lock's own. An exclusive hold records the
    // guard's site and thread, and releasing it clears the holder.
    SyncObject lock(SyncTrace::ArchiveHotCopyRunning);
    EXPECT_EQ(lock.getWhere(), SyncTrace::ArchiveHotCopyRunning);
    {
        Sync sync(&lock, SyncTrace::RemConnectionSendAndReceive);
        sync.lock(Exclusive);
        EXPECT_EQ(lock.getHolderSite(), SyncTrace::RemConnectionSendAndReceive);
        EXPECT_EQ(lock.getHolderThread(), Thread::findThread());
    }
    EXPECT_EQ(lock.getHolderThread(), nullptr);
    // Without a guard the holder is the calling thread's Thread.
    lock.lock(nullptr, Exclusive, SynchronizationObject::WaitForever);
    EXPECT_EQ(lock.getHolderThread(), Thread::findThread());
    lock.unlockAny();
    EXPECT_EQ(lock.getHolderThread(), nullptr);
}

// A sleeping writer holds back readers that carry a guard, but not a reader
// without a guard nor one whose thread already holds the lock.
TEST(SyncObject, WaitingWriterHoldsBackNewReaders) {
    SyncObject lock;
    Sync reader(&lock, ObjectSite);
    reader.lock(Shared);

    std::atomic<bool> writerHas{false};
    std::thread writer([&] {
        Sync sync(&lock, ObjectSite);
        sync.lock(Exclusive);
        writerHas = true;
    });
    // Wait until the writer is asleep and has set the writer-waiting flag.
    ASSERT_TRUE(eventually([&] { return lock.getWaiterCount() == 1; }));
    EXPECT_NE(lock.rwMutex().load() & State::writerWaitingFlag, 0u);

    // Same thread, second guard: passes the writer at once.
    {
        Sync again(&lock, ObjectSite);
        again.lock(Shared);
        // Two shared holds exist now: the first guard's and this one.
        EXPECT_EQ(sharedHolds(lock), 2u);
    }
    // No guard: passes too.
    lock.lock(nullptr, Shared, SynchronizationObject::WaitForever);
    // The guardless shared hold is given back at once.
    lock.unlock(nullptr, Shared);

    // Another thread with a guard waits behind the writer.
    std::atomic<bool> lateReaderHas{false};
    std::thread lateReader([&] {
        Sync sync(&lock, ObjectSite);
        sync.lock(Shared);
        lateReaderHas = true;
    });
    // Both the writer and the late reader are now asleep.
    ASSERT_TRUE(eventually([&] { return lock.getWaiterCount() == 2; }));
    EXPECT_FALSE(lateReaderHas);
    EXPECT_FALSE(writerHas);

    // Releasing the last shared hold clears the flag and wakes both.
    reader.unlock();
    writer.join();
    lateReader.join();
    EXPECT_TRUE(writerHas);
    EXPECT_TRUE(lateReaderHas);
    EXPECT_EQ(lock.rwMutex().load(), 0u);
}

TEST(SyncObject, TimedWaitThrowsTimeoutException) {
    struct Case {
        uint32_t milliseconds;
        LockType type;
        const char* message;
    };
    // The message gives whole seconds by integer division, so 500 ms reads 0 seconds and 1000 ms
    // reads 1.
    const Case cases[] = {
        {0, Exclusive, "lock timed out after 0 seconds\n"},
        {0, Shared, "lock timed out after 0 seconds\n"},
        {500, Exclusive, "lock timed out after 0 seconds\n"},
        {1000, Shared, "lock timed out after 1 seconds\n"},
    };
    SyncObject lock;
    std::promise<void> release;
    std::promise<void> held;
    // The holder keeps an exclusive hold until release is set. Every shared or exclusive request
    // from the main thread must therefore time out.
    std::thread holder([&] {
        Sync sync(&lock, ObjectSite);
        sync.lock(Exclusive);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    for (const Case& c : cases) {
        {
            const LockType type = c.type;
            Sync sync(&lock, ObjectSite);
            const auto start = std::chrono::steady_clock::now();
            try {
                // A timeout throws TimeoutException of kind 5, carrying the requested
                // milliseconds.
                sync.lock(type, c.milliseconds);
                ADD_FAILURE() << "no timeout for " << c.milliseconds;
            } catch (const TimeoutException& e) {
                EXPECT_EQ(e.milliseconds, c.milliseconds);
                EXPECT_STREQ(e.getMessage(), c.message);
                EXPECT_EQ(e.getKind(), 5);
            }
            // The throw comes only after the full requested time has passed.
            EXPECT_GE(std::chrono::steady_clock::now() - start,
                      std::chrono::milliseconds(c.milliseconds));
            // A timed-out request leaves the guard holding nothing. It also takes back its waiter
            // count and writer-waiting field, so later requests are not held back.
            EXPECT_EQ(sync.state, None);
            EXPECT_EQ(lock.getWaiterCount(), 0);
            EXPECT_EQ(lock.rwMutex().load() & State::writerWaitingField, 0u);
        }
    }
    release.set_value();
    holder.join();
}

// The thread's deadline caps the wait; the exception still names the
// caller's timeout.
TEST(SyncObject, ThreadDeadlineCapsTheTimedWait) {
    SyncObject lock;
    Sync holder(&lock, ObjectSite);
    holder.lock(Exclusive);
    std::thread([&] {
        // getThread gives this std::thread a Thread that can carry the timeout.
        Thread* thread = Thread::getThread("Deadline");
        // The deadline is 200000 microseconds from now, far inside the 60000 ms that the request
        // asks for.
        ThreadTimeout timeout{200000, Util::getMicroseconds() + 200000};
        thread->threadTimeout = &timeout;
        Sync sync(&lock, ObjectSite);
        const auto start = std::chrono::steady_clock::now();
        try {
            sync.lock(Exclusive, 60000);
            ADD_FAILURE() << "no timeout";
        } catch (const TimeoutException& e) {
            EXPECT_EQ(e.milliseconds, 60000u);
            EXPECT_STREQ(e.getMessage(), "lock timed out after 60 seconds\n");
        }
        // Finishing within 10 seconds shows that the thread's deadline, not the 60 seconds, ended
        // the wait.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        // threadTimeout points at the local timeout, so it is cleared before that local goes out
        // of scope.
        thread->threadTimeout = nullptr;
    }).join();
}

// A writer that gives up clears its flag and wakes the readers it held back.
TEST(SyncObject, ExpiredWriterReleasesReadersItHeldBack) {
    SyncObject lock;
    std::promise<void> release;
    std::promise<void> held;
    // The holder keeps one shared hold until release is set, so the writer must wait.
    std::thread holder([&] {
        Sync sync(&lock, ObjectSite);
        sync.lock(Shared);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();

    std::atomic<bool> timedOut{false};
    std::thread writer([&] {
        Sync sync(&lock, ObjectSite);
        try {
            sync.lock(Exclusive, 300);
        } catch (const TimeoutException&) {
            timedOut = true;
        }
    });
    // The reader starts only after the writer is asleep, so the writer's flag holds the reader
    // back.
    ASSERT_TRUE(eventually([&] { return lock.getWaiterCount() == 1; }));
    std::atomic<bool> readerHas{false};
    std::thread reader([&] {
        Sync sync(&lock, ObjectSite);
        sync.lock(Shared);
        readerHas = true;
    });
    // The reader can finish only if the writer's timeout woke it. It then shares the lock with the
    // holder.
    writer.join();
    reader.join();
    EXPECT_TRUE(timedOut);
    EXPECT_TRUE(readerHas);
    release.set_value();
    holder.join();
    EXPECT_EQ(lock.rwMutex().load(), 0u);
}

TEST(SyncObject, DowngradeLetsReadersIn) {
    SyncObject lock;
    Sync sync(&lock, ObjectSite);
    sync.lock(Exclusive);
    // Downgrading drops the exclusive level, keeps one shared count instead and clears the holder
    // thread. A reader on another thread then gets in at once.
    EXPECT_EQ(sync.setLockType(Shared), Exclusive);
    EXPECT_EQ(sync.state, Shared);
    EXPECT_EQ(depth(lock), 0u);
    EXPECT_EQ(sharedHolds(lock), 1u);
    EXPECT_EQ(lock.getHolderThread(), nullptr);
    std::thread reader([&] {
        Sync other(&lock, ObjectSite);
        other.lock(Shared);
        EXPECT_EQ(sharedHolds(lock), 2u);
    });
    reader.join();
}

// Each release that frees the lock wakes every sleeper registered before it.
TEST(SyncObject, NoLostWakeUp) {
    SyncObject lock;
    for (int round = 0; round < 200; ++round) {
        Sync owner(&lock, ObjectSite);
        owner.lock(Exclusive);
        // Alternating the waiter's mode checks wake-ups for both shared and exclusive sleepers.
        const LockType waiterMode = round % 2 ? Shared : Exclusive;
        std::thread waiter([&] {
            Sync sync(&lock, ObjectSite);
            sync.lock(waiterMode);
        });
        // Unlocking only after the waiter is asleep makes the release responsible for waking it.
        ASSERT_TRUE(eventually([&] { return lock.getWaiterCount() == 1; }));
        owner.unlock();
        // The join runs on another thread, so the wait for it can be bounded at 5 seconds and
        // reported with the round number.
        auto joined = std::async(std::launch::async, [&] { waiter.join(); });
        ASSERT_EQ(joined.wait_for(std::chrono::seconds(5)), std::future_status::ready)
            << "waiter never woke in round " << round;
    }
}

// Several readers and writers with recursion and downgrades: writers are
// alone, readers never overlap a writer, and every thread finishes.
TEST(SyncObject, StressReadersAndWriters) {
    SyncObject lock;
    std::atomic<int> writers{0};
    std::atomic<int> readers{0};
    std::atomic<int> violations{0};
    std::atomic<int64_t> longestWaitMicros{0};
    // It is a plain int64_t, so its final count comes out right only if writers never overlapped.
    int64_t protectedCounter = 0;  // changed only under the exclusive hold
    constexpr int Threads = 8;
    constexpr int Rounds = 1500;

    // Keeps the longest wait seen. compare_exchange_weak reloads seen on failure, so the loop ends
    // once the stored maximum is at least waited.
    auto noteWait = [&](std::chrono::steady_clock::time_point start) {
        const int64_t waited = std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count();
        int64_t seen = longestWaitMicros.load();
        while (waited > seen && !longestWaitMicros.compare_exchange_weak(seen, waited)) {
        }
    };
    // A writer checks, before and after yielding, that no other writer and no reader is inside.
    auto writeSection = [&] {
        if (writers.fetch_add(1) != 0 || readers.load() != 0)
            violations++;
        ++protectedCounter;
        std::this_thread::yield();
        if (readers.load() != 0)
            violations++;
        writers.fetch_sub(1);
    };
    // A reader checks, before and after yielding, that no writer is inside.
    auto readSection = [&] {
        readers.fetch_add(1);
        if (writers.load() != 0)
            violations++;
        std::this_thread::yield();
        if (writers.load() != 0)
            violations++;
        readers.fetch_sub(1);
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < Rounds; ++i) {
                Sync sync(&lock, static_cast<SyncTrace::TraceType>(t + 1));
                const auto start = std::chrono::steady_clock::now();
                // (t + i) % 4 cycles each thread through all four cases, so 1500 rounds run each
                // case exactly 375 times per thread. Cases 1 to 3 each write once.
                switch ((t + i) % 4) {
                case 0:  // plain reader, with a nested shared guard
                {
                    sync.lock(Shared);
                    noteWait(start);
                    readSection();
                    // A second guard on a thread that already holds the lock passes any waiting
                    // writer, so nesting under the outer shared hold cannot deadlock.
                    Sync nested(&lock, SyncTrace::NoTrace);
                    nested.lock(Shared);
                    readSection();
                    break;
                }
                case 1:  // writer with recursion in both modes
                {
                    sync.lock(Exclusive);
                    noteWait(start);
                    Sync inner(&lock, SyncTrace::NoTrace);
                    // Under the exclusive hold the inner request, Shared or Exclusive, becomes one
                    // more exclusive level.
                    inner.lock(i % 2 ? Shared : Exclusive);
                    writeSection();
                    break;
                }
                case 2:  // writer that downgrades
                    sync.lock(Exclusive);
                    noteWait(start);
                    writeSection();
                    // After the downgrade the section runs as a reader, so no writer may be
                    // inside.
                    sync.setLockType(Shared);
                    readSection();
                    break;
                case 3:  // timed writer: a lost wake-up would run into its limit
                    try {
                        // A wait that runs into the 30-second limit is counted as a violation.
                        sync.lock(Exclusive, 30000);
                        noteWait(start);
                        writeSection();
                    } catch (const TimeoutException&) {
                        violations++;
                    }
                    break;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(violations.load(), 0);
    // Generous on purpose: a loaded machine may stall a waiter for seconds;
    // only a lost wake-up waits this long.
    EXPECT_LT(longestWaitMicros.load(), 30'000'000);
    // Cases 1, 2 and 3 each add one per round, giving 8 × 1500 × 3 / 4 = 9000.
    EXPECT_EQ(protectedCounter, Threads * Rounds * 3 / 4);
    EXPECT_EQ(lock.rwMutex().load(), 0u);
}

using SyncObjectDeathTest = ::testing::Test;

TEST(SyncObjectDeathTest, MisuseIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Deleting a SyncObject that is still held is fatal.
    EXPECT_EXIT(
        {
            auto* lock = new SyncObject;
            lock->lock(nullptr, Exclusive, SynchronizationObject::WaitForever);
            delete lock;
        },
        ::testing::ExitedWithCode(127),
        "Foundation/SyncObject:.*FAILED: !mutex.is_locked_shared_or_exclusive\\(\\)");
    // b adds a second exclusive level on the same thread. Downgrading that inner level while the
    // outer one remains is fatal.
    EXPECT_EXIT(
        {
            SyncObject lock;
            Sync a(&lock, ObjectSite);
            a.lock(Exclusive);
            Sync b(&lock, ObjectSite);
            b.lock(Exclusive);
            b.setLockType(Shared);
        },
        ::testing::ExitedWithCode(127), "FAILED: can_lock_exclusive\\(\\)");
    // Releasing a shared hold that was never taken is fatal.
    EXPECT_EXIT(
        {
            SyncObject lock;
            lock.unlock(nullptr, Shared);
        },
        ::testing::ExitedWithCode(127), "FAILED: BUGCHECK: unlock_shared: shared_count=0");
    // A timed request without a guard is fatal.
    EXPECT_EXIT(
        {
            SyncObject lock;
            lock.lock(nullptr, Exclusive, 10);
        },
        ::testing::ExitedWithCode(127), "FAILED: sync");
    // Invalid is rejected as a lock type.
    EXPECT_EXIT(
        {
            SyncObject lock;
            lock.lock(nullptr, Invalid, SynchronizationObject::WaitForever);
        },
        ::testing::ExitedWithCode(127), "BUGCHECK: Invalid LockType for lock");
}

TEST(SyncObjectDeathTest, CountOverflowIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 65535 exclusive levels fill the 16-bit depth field. The next request, although Shared,
    // counts as one more exclusive level and overflows it.
    EXPECT_EXIT(
        {
            SyncObject lock;
            for (int i = 0; i < 65535; ++i)
                lock.lock(nullptr, Exclusive, SynchronizationObject::WaitForever);
            lock.lock(nullptr, Shared, SynchronizationObject::WaitForever);
        },
        ::testing::ExitedWithCode(127), "BUGCHECK: lock_exclusive: recursive_depth = 65535");
    // In the same way, 65535 shared holds fill the 16-bit shared count, and one more overflows it.
    EXPECT_EXIT(
        {
            SyncObject lock;
            for (int i = 0; i < 65535; ++i)
                lock.lock(nullptr, Shared, SynchronizationObject::WaitForever);
            lock.lock(nullptr, Shared, SynchronizationObject::WaitForever);
        },
        ::testing::ExitedWithCode(127), "BUGCHECK: lock_shared: shared_count=65535");
}

TEST(SyncObjectDeathTest, ForeignExclusiveReleaseIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exclusive hold is taken on a thread that then ends. Releasing it from the main thread,
    // which does not own it, is fatal.
    EXPECT_EXIT(
        {
            SyncObject lock;
            std::thread([&] {
                lock.lock(nullptr, Exclusive, SynchronizationObject::WaitForever);
            }).join();
            lock.unlock(nullptr, Exclusive);
        },
        ::testing::ExitedWithCode(127), "FAILED: is_locked_exclusive_by_this_thread\\(\\)");
}

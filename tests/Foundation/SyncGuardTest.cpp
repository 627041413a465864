// Sync guards: the per-thread chain, mode changes, save and restore, moves,
// adoption of threads the library did not create, and misuse reports.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "ConcurrencyTestSupport.h"
#include "Foundation/Mutex.h"
#include "Foundation/Sync.h"
#include "Foundation/SyncObject.h"
#include "Foundation/Thread.h"

using concurrency_test::eventually;

namespace {
// Trace site for guards where the site does not matter.
constexpr auto Site = SyncTrace::NoTrace;
}

TEST(SyncGuard, GuardsFormAStackOnTheirThread) {
    SyncObject a, b;
    // Constructing a guard pushes it onto its thread's syncs chain. It takes no lock until lock is
    // called.
    Sync outer(&a, SyncTrace::LogLog);
    Thread* thread = Thread::findThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->syncs, &outer);
    {
        Sync inner(&b, SyncTrace::LogAddListener);
        EXPECT_EQ(thread->syncs, &inner);
        // next links to the guard that was on top before.
        EXPECT_EQ(inner.next, &outer);
        EXPECT_FALSE(inner.threadAlreadyHolds());
        outer.lock(Shared);
        Sync third(&a, Site);
        // third has not locked, but another guard on this thread holds a, and findOutermost
        // returns that outer guard.
        EXPECT_TRUE(third.threadAlreadyHolds());
        EXPECT_EQ(third.findOutermost(), &outer);
        // A shared hold still counts as held by this thread.
        EXPECT_TRUE(a.isLockedByThisThread());
        EXPECT_FALSE(b.isLockedByThisThread());
    }
    // Leaving the block pops third and inner, which restores outer as the top.
    EXPECT_EQ(thread->syncs, &outer);
}

// A thread that the library never adopted gets a Thread from its first guard,
// and the guard works normally there.
TEST(SyncGuard, ApplicationThreadIsAdoptedByItsFirstGuard) {
    SyncObject lock;
    std::thread application([&] {
        // No Thread exists for this std::thread until its first guard is made. It is then adopted
        // under the name "Sync" and recorded as the lock holder.
        EXPECT_EQ(Thread::findThread(), nullptr);
        {
            Sync sync(&lock, Site);
            sync.lock(Exclusive);
            ASSERT_NE(Thread::findThread(), nullptr);
            EXPECT_STREQ(Thread::findThread()->name, "Sync");
            EXPECT_EQ(sync.thread, Thread::findThread());
            EXPECT_EQ(lock.getHolderThread(), Thread::findThread());
        }
        // The Thread remains after the guard is gone, with an empty chain.
        EXPECT_EQ(Thread::findThread()->syncs, nullptr);
    });
    application.join();
    // The guard's destructor released the exclusive hold.
    EXPECT_FALSE(lock.rwMutex().is_locked_shared_or_exclusive());
}

TEST(SyncGuard, SetLockTypeTransitions) {
    struct Case {
        LockType from;
        LockType to;
        LockType heldAfter;
    };
    const Case cases[] = {
        {None, Shared, Shared},      {None, Exclusive, Exclusive},
        {Shared, Shared, Shared},    {Exclusive, Exclusive, Exclusive},
        {Exclusive, Shared, Shared}, {Shared, Exclusive, Exclusive},
        {Shared, None, None},        {Exclusive, None, None},
    };
    for (const Case& c : cases) {
        SyncObject lock;
        {
            Sync sync(&lock, Site);
            if (c.from != None)
                sync.lock(c.from);
            // setLockType returns the mode held before. The state word must then show exactly the
            // new mode: the exclusive flag, or one shared count.
            EXPECT_EQ(sync.setLockType(c.to), c.from);
            EXPECT_EQ(sync.state, c.heldAfter);
            const uint64_t state = lock.rwMutex().load();
            EXPECT_EQ(kelvo_boost::recursive_rw_mutex::exclusiveSet(state),
                      c.heldAfter == Exclusive);
            EXPECT_EQ(kelvo_boost::recursive_rw_mutex::sharedCount(state),
                      c.heldAfter == Shared ? 1u : 0u);
        }
        // Destroying the guard releases whatever mode it ended in, leaving the word at 0.
        EXPECT_EQ(lock.rwMutex().load(), 0u) << c.from << "->" << c.to;
    }
}

// Shared to exclusive is a release and a fresh request, so it completes even
// while a writer waits (an in-place upgrade would deadlock against it), and
// either of the two may get the lock first.
TEST(SyncGuard, SharedToExclusiveCompletesWhileAWriterWaits) {
    SyncObject lock;
    std::atomic<bool> writerRan{false};
    std::thread writer;
    {
        Sync sync(&lock, Site);
        sync.lock(Shared);
        writer = std::thread([&] {
            Sync other(&lock, Site);
            other.lock(Exclusive);
            writerRan = true;
        });
        // Waiting until the writer is asleep makes the mode change run while a writer is really
        // queued.
        ASSERT_TRUE(eventually([&] { return lock.getWaiterCount() == 1; }));
        EXPECT_EQ(sync.setLockType(Exclusive), Shared);
        // Leaving the scope releases the guard, which lets the writer in.
        EXPECT_TRUE(lock.ourExclusiveLock());
    }
    writer.join();
    EXPECT_TRUE(writerRan);
}

TEST(SyncGuard, ReleaseAndRestore) {
    SyncObject lock;
    Sync sync(&lock, Site);
    // Releasing with nothing held returns None, and restoring None takes nothing.
    EXPECT_EQ(sync.releaseLock(), None);
    sync.restoreLock(None);
    EXPECT_EQ(sync.state, None);
    sync.lock(Exclusive);
    const LockType saved = sync.releaseLock();
    EXPECT_EQ(saved, Exclusive);
    EXPECT_EQ(lock.rwMutex().load(), 0u);
    // Restoring the saved Exclusive takes the lock again.
    sync.restoreLock(saved);
    EXPECT_TRUE(lock.ourExclusiveLock());
}

TEST(SyncGuard, MoveHandsOverTheHold) {
    SyncObject lock;
    Sync target(&lock, SyncTrace::LogLog);
    {
        Sync source(&lock, SyncTrace::LogAddListener);
        source.lock(Exclusive);
        // Move assignment carries over the hold and the trace site. The emptied source then
        // releases nothing when it is destroyed.
        target = std::move(source);
        EXPECT_EQ(source.state, None);
        EXPECT_EQ(source.syncObject, nullptr);
    }
    EXPECT_TRUE(lock.ourExclusiveLock());
    EXPECT_EQ(target.where, SyncTrace::LogAddListener);
    // Unlocking the target releases the hold that was taken through source.
    target.unlock();
    EXPECT_EQ(lock.rwMutex().load(), 0u);
}

TEST(SyncGuard, MutexIsRecursiveAndTracksTheInnerGuard) {
    Mutex mutex(SyncTrace::PlatformTableSlotsAvailable);
    Sync outer(&mutex, SyncTrace::TransportAdd);
    outer.lock(Exclusive);
    // The holder sync follows the guard that locked most recently. After inner goes away it is
    // null, although outer still holds the mutex.
    EXPECT_EQ(mutex.getHolderSync(), &outer);
    EXPECT_EQ(mutex.getHolderThread(), Thread::findThread());
    {
        Sync inner(&mutex, SyncTrace::TransportRemove);
        inner.lock(Exclusive);
        EXPECT_EQ(mutex.getHolderSync(), &inner);
    }
    EXPECT_EQ(mutex.getHolderSync(), nullptr);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        mutex.enter();
        entered = true;
        mutex.leave();
    });
    // The other thread must stay blocked for 50 ms, because outer still holds the mutex.
    ASSERT_FALSE(eventually([&] { return entered.load(); }, std::chrono::milliseconds(50)));
    outer.unlock();
    other.join();
    EXPECT_TRUE(entered);
}

using SyncGuardDeathTest = ::testing::Test;

TEST(SyncGuardDeathTest, MisuseIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        void (*misuse)();
        const char* report;
    };
    const Case cases[] = {
        {[] {
             SyncObject lock;
             // The outer guard lives in a heap optional so it can be destroyed while inner is
             // still on top of the chain, which breaks the stack order.
             auto* outer = new std::optional<Sync>;
             outer->emplace(&lock, Site);
             Sync inner(&lock, Site);
             outer->reset();
         },
         "Foundation/Sync:.*FAILED: thisThread->syncs == this"},
        {[] {
             SyncObject lock;
             Sync sync(&lock, Site);
             // A second lock through the same guard is fatal.
             sync.lock(Shared);
             sync.lock(Shared);
         },
         "FAILED: state == None && syncObject != NULL"},
        {[] {
             SyncObject lock;
             Sync sync(&lock, Site);
             // Unlocking a guard that holds nothing is fatal.
             sync.unlock();
         },
         "FAILED: state != None && syncObject != NULL"},
        {[] {
             SyncObject lock;
             Sync sync(&lock, Site);
             // Invalid cannot be restored.
             sync.restoreLock(Invalid);
         },
         "FAILED: Invalid != restoreState"},
        {[] {
             Mutex mutex;
             Sync sync(&mutex, Site);
             // A Mutex accepts only exclusive requests.
             sync.lock(Shared);
         },
         "Foundation/Mutex:.*FAILED: type == Exclusive"},
        {[] {
             Mutex mutex;
             // Downgrading a Mutex is not implemented and is fatal.
             mutex.downGrade(Shared);
         },
         "BUGCHECK: Not Implemented"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(c.misuse(), ::testing::ExitedWithCode(127), c.report);
}

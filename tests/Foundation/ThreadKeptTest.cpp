// What a thread keeps: found again on the thread, still there for its
// thread_local destructors, released at its end also when first kept from a
// key destructor, and never found after the release.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Foundation/ThreadKept.h"
#include "Support/ThreadEnd.h"

namespace {

struct Counted {
    static inline std::atomic<int> made{0}, destroyed{0};
    Counted() { ++made; }
    ~Counted() { ++destroyed; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

// What one thread saw of its Counted.
struct Seen {
    Counted* body = nullptr;            // in the thread's body
    Counted* threadLocalEnd = nullptr;  // from a thread_local destructor
    Counted* keyEnd[2] = {};            // from a key destructor, first and second pass
};

thread_local RunsWhenDestroyed destroyedLast;

// Looks from a key destructor, and takes the Counted of a Use there: the
// thread's, or once released one of its own.
void lookAtTheEnd(Seen& seen) {
    runInKeyDestructor([&seen](int pass) {
        seen.keyEnd[pass] = ThreadKept<Counted>::find();
        ThreadKept<Counted>::Use use;
    });
}

TEST(ThreadKept, KeptUntilTheThreadEndsAndNeverFoundAfter) {
    int made = Counted::made, destroyed = Counted::destroyed;
    Seen used, unused;
    std::thread([&] {
        destroyedLast.run = [&] { used.threadLocalEnd = ThreadKept<Counted>::find(); };
        used.body = ThreadKept<Counted>::find();
        EXPECT_EQ(ThreadKept<Counted>::find(), used.body);
        lookAtTheEnd(used);
    }).join();
    ASSERT_NE(used.body, nullptr);
    EXPECT_EQ(used.threadLocalEnd, used.body);
    EXPECT_EQ(used.keyEnd[1], nullptr);  // released by then, and not made again

    // First kept by a key destructor: released in a later round.
    std::thread([&] { lookAtTheEnd(unused); }).join();
    EXPECT_NE(unused.keyEnd[0], nullptr);

    // Each Counted made (one kept per thread and one per Use of a released
    // thread) was destroyed.
    EXPECT_EQ(Counted::made - made, Counted::destroyed - destroyed);
    EXPECT_GE(Counted::made - made, 3);
}

}  // namespace

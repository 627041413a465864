/*
 * Exercises RefObject's reference count: a new object starts at one, addRef and release return the
 * new count, and the release that reaches zero deletes the object, also through a Referenced
 * pointer and under concurrent use from several threads. Death tests show that releasing or adding
 * a reference after the count reached zero ends the process with status 127 and the failed
 * assertion.
 */
#include <gtest/gtest.h>

#include <new>
#include <thread>
#include <vector>

#include "Foundation/RefObject.h"

namespace {

class Tracked : public RefObject {
public:
    // The destructor reports through a pointer to the caller's flag, so deletion can be seen after
    // the object is gone.
    explicit Tracked(bool* destroyed) : mDestroyed(destroyed) {}
    ~Tracked() override { *mDestroyed = true; }

private:
    bool* mDestroyed;
};

TEST(RefObject, LastReleaseDeletes) {
    bool destroyed = false;
    auto* object = new Tracked(&destroyed);
    // A new object holds one reference, so a single release returns 0 and deletes it.
    EXPECT_EQ(object->release(), 0);
    EXPECT_TRUE(destroyed);

    destroyed = false;
    object = new Tracked(&destroyed);
    EXPECT_EQ(object->addRef(), 2);
    EXPECT_EQ(object->release(), 1);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(object->release(), 0);
    EXPECT_TRUE(destroyed);
}

TEST(RefObject, ReleaseThroughReferencedRunsDerivedDestructor) {
    bool destroyed = false;
    // Releasing through the base pointer still runs the Tracked destructor, as the flag shows.
    Referenced* object = new Tracked(&destroyed);
    object->addRef();
    object->release();
    EXPECT_FALSE(destroyed);
    object->release();
    EXPECT_TRUE(destroyed);
}

TEST(RefObject, ConcurrentReferencesDeleteExactlyOnce) {
    bool destroyed = false;
    auto* object = new Tracked(&destroyed);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([object] {
            for (int i = 0; i < 10000; ++i) {
                object->addRef();
                object->release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(destroyed);
    // Each thread's addRef and release pairs cancel, leaving the original single reference.
    EXPECT_EQ(object->referenceCount(), 1);
    object->release();
    EXPECT_TRUE(destroyed);
}

// Lives in static storage, so misuse after the count reached 0 can be shown.
class Immortal : public RefObject {
public:
    // The empty delete leaves the placement storage untouched when the count reaches zero, so the
    // later calls act on memory that still exists.
    static void operator delete(void*) {}
};

// The object is dead when these run: the type checks of the sanitizer
// would stop the process before the count checks do.
__attribute__((no_sanitize("undefined"))) void releaseDead(Immortal* object) {
    // This second release on a count already at zero trips the assertion the death test expects.
    object->RefObject::release();
}
__attribute__((no_sanitize("undefined"))) void addRefDead(Immortal* object) {
    // Adding a reference to a dead object trips the assertion on the count instead of reviving it.
    object->RefObject::addRef();
}

TEST(RefObjectDeathTest, MisuseOfTheCountAsserts) {
    EXPECT_EXIT(
        {
            alignas(Immortal) static unsigned char storage[sizeof(Immortal)];
            Immortal* object = new (storage) Immortal;
            object->release();
            releaseDead(object);
        },
        testing::ExitedWithCode(127), "FAILED: count >= 0");
    EXPECT_EXIT(
        {
            alignas(Immortal) static unsigned char storage[sizeof(Immortal)];
            Immortal* object = new (storage) Immortal;
            object->release();
            addRefDead(object);
        },
        testing::ExitedWithCode(127), "FAILED: count > 1");
}

}  // namespace

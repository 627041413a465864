/*
 * Tests the stack guard: the current thread's stack bounds and address checks, and checkStackDepth
 * raising SQL error -5 when a given margin, or the one set by setStackMargin, cannot be kept, run
 * with runWithStack on stacks of chosen size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>

#include "SQL/StackGuard.h"
#include "Support/SqlErrorExpect.h"
#include "ThreadWithStack.h"

namespace {

// Recurses with a few kilobytes per frame, checking the stack at every level.
[[gnu::noinline]] int descend(int depth, int margin) {
    // The volatile 4 KiB array is filled and read back after the call, so each level keeps its own
    // frame and the call is not a tail call.
    volatile char frame[4096];
    std::memset(const_cast<char*>(frame), depth & 0xff, sizeof frame);
    checkStackDepth(margin);
    if (depth > 1000000)
        return 0;
    return frame[depth % sizeof frame] + descend(depth + 1, margin);
}

TEST(StackGuard, BoundsCoverTheCallersFrame) {
    StackBounds bounds = getStackBounds();
    EXPECT_GT(bounds.size, 0u);
    EXPECT_TRUE(isAddressOnStack(__builtin_frame_address(0)));
    auto heap = std::make_unique<int>(0);
    EXPECT_FALSE(isAddressOnStack(heap.get()));
    EXPECT_TRUE(stackHasRoom(1024));
}

TEST(StackGuard, DeepRecursionOnASmallStackEndsWithMemoryExhausted) {
    std::optional<CaughtSqlError> caught;
    bool roomAtTheTop = false;
    // 512 KiB leaves room for a 64000-byte margin at the top, and at 4 KiB or more per level the
    // recursion must reach the margin long before the depth cap.
    runWithStack(512 * 1024, [&] {
        roomAtTheTop = stackHasRoom(64000);
        caught = catchSqlError([] { descend(0, 64000); });
    });
    EXPECT_TRUE(roomAtTheTop);
    ASSERT_TRUE(caught.has_value());
    EXPECT_EQ(caught->code, -5);
    EXPECT_EQ(caught->message, "Memory exhausted");
}

TEST(StackGuard, AMarginBeyondTheStackFailsAtOnce) {
    std::optional<CaughtSqlError> caught;
    runWithStack(256 * 1024, [&] { caught = catchSqlError([] { checkStackDepth(1 << 20); }); });
    ASSERT_TRUE(caught.has_value());
    EXPECT_EQ(caught->code, -5);

    // The default margin applies to the form without an argument.
    runWithStack(256 * 1024, [&] {
        // The margin is shared state, so it is set back to 65536 afterwards.
        setStackMargin(1 << 20);
        caught = catchSqlError([] { checkStackDepth(); });
        setStackMargin(65536);
    });
    ASSERT_TRUE(caught.has_value());
    EXPECT_EQ(caught->code, -5);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "SQL/SyntaxArena.h"

namespace {

TEST(SyntaxArena, AllocationsAreAlignedAndDisjoint) {
    SyntaxArena arena;
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    // Odd sizes, and some larger than a whole block.
    for (size_t size : {1, 7, 8, 13, 100, 5000, 20000, 3, 70000, 9}) {
        auto* memory = static_cast<unsigned char*>(arena.allocate(size));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % SyntaxArena::alignment, 0u) << size;
        std::memset(memory, static_cast<int>(blocks.size()), size);
        blocks.emplace_back(memory, size);
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t j = 0; j < blocks[i].second; ++j)
            ASSERT_EQ(blocks[i].first[j], i) << "allocation " << i << " overwritten at " << j;
}

TEST(SyntaxArena, CopiesTextWithATerminator) {
    SyntaxArena arena;
    const char source[] = "abcdef";
    char* copy = arena.copyText(source, 3);
    EXPECT_STREQ(copy, "abc");
    EXPECT_NE(copy, source);
    EXPECT_STREQ(arena.copyText(source, 0), "");
}

TEST(SyntaxArena, ResetKeepsOnlyAModestBlock) {
    SyntaxArena arena;
    EXPECT_EQ(arena.capacity(), 0u);
    arena.allocate(100);
    const size_t oneBlock = arena.capacity();
    arena.reset();
    EXPECT_EQ(arena.capacity(), oneBlock);  // reused by the next parse

    for (int i = 0; i < 1000; ++i)
        arena.allocate(1000);
    EXPECT_GE(arena.capacity(), 1000u * 1000u);
    arena.reset();
    EXPECT_EQ(arena.capacity(), 0u);  // a big statement does not pin its memory
    EXPECT_NE(arena.allocate(16), nullptr);
}

// A long text (a big literal) must not set the size of the blocks after it:
// 16 B + 4 MiB + 16 B once held 12.6 MB, the large block taken as the current
// one and the next block twice its size.
TEST(SyntaxArena, ALargeAllocationGetsABlockOfItsOwn) {
    constexpr size_t large = 4 * 1024 * 1024;
    SyntaxArena arena;
    char* first = static_cast<char*>(arena.allocate(16));
    const size_t oneBlock = arena.capacity();
    std::memset(arena.allocate(large), 1, large);
    EXPECT_EQ(static_cast<char*>(arena.allocate(16)), first + 16);  // still the first block
    EXPECT_LE(arena.capacity(), oneBlock + large + 64);
    // The next regular block doubles the first, not the large one.
    const size_t before = arena.capacity();
    arena.allocate(oneBlock);
    EXPECT_EQ(arena.capacity() - before, 2 * oneBlock);

    // A large first allocation: the small ones after it get a regular block,
    // which is the one a reset keeps.
    SyntaxArena fresh;
    fresh.allocate(large);
    char* small = static_cast<char*>(fresh.allocate(16));
    EXPECT_EQ(static_cast<char*>(fresh.allocate(16)), small + 16);
    EXPECT_LE(fresh.capacity(), oneBlock + large + 64);
    fresh.reset();
    EXPECT_EQ(fresh.capacity(), oneBlock);
}

}  // namespace

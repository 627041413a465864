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

}  // namespace

// Bump allocation for the nodes of one parse, their child slots and their
// texts: a few large blocks instead of a heap block per node, all given back
// at once when the parse's tree is freed.
#pragma once

#include <sanitizer/asan_interface.h>

#include <cstddef>

class SyntaxArena {
public:
    // Every allocation is aligned for pointers and 64-bit integers.
    static constexpr size_t alignment = 8;

    SyntaxArena() noexcept = default;
    ~SyntaxArena();

    SyntaxArena(const SyntaxArena&) = delete;
    SyntaxArena& operator=(const SyntaxArena&) = delete;

    // Uninitialised memory of `size` bytes, valid until the next reset.
    void* allocate(size_t size) {
        size = (size + alignment - 1) & ~(alignment - 1);
        if (size > static_cast<size_t>(limit - cursor))
            return allocateInNewBlock(size);
        void* memory = cursor;
        ASAN_UNPOISON_MEMORY_REGION(memory, size);
        cursor += size;
        return memory;
    }

    // A NUL-terminated copy of `length` bytes of text.
    char* copyText(const char* text, size_t length);

    // Gives back everything allocated. The last block is kept for the next
    // parse unless it is large, so a big statement does not pin its memory.
    void reset() noexcept;

    // Bytes in blocks now held, for tests.
    size_t capacity() const noexcept;

private:
    struct Block {
        Block* previous;  // the block filled before this one, or null
        size_t size;      // bytes of this block, header included
    };

    void* allocateInNewBlock(size_t size);
    static Block* newBlock(size_t size, Block* previous);
    void startBlock(Block* block) noexcept;

    Block* current = nullptr;  // the block allocations come from; the chain's head
    char* cursor = nullptr;    // first free byte of the current block
    char* limit = nullptr;     // end of the current block
};

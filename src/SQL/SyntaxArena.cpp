// SyntaxArena: bump allocation for the nodes of one parse.
#include "SQL/SyntaxArena.h"

#include <cstring>
#include <new>

namespace {

// Enough for the tree of a typical statement in one block.
constexpr size_t firstBlockSize = 8 * 1024;
// A block kept across resets is at most this large.
constexpr size_t keptBlockLimit = 64 * 1024;

}  // namespace

SyntaxArena::~SyntaxArena() {
    reset();
    if (current) {
        ASAN_UNPOISON_MEMORY_REGION(current, current->size);
        ::operator delete(current);
    }
}

void SyntaxArena::startBlock(Block* block) noexcept {
    current = block;
    cursor = reinterpret_cast<char*>(block) + sizeof(Block);
    limit = reinterpret_cast<char*>(block) + block->size;
    // Under the address sanitizer, bytes not handed out yet may not be touched.
    ASAN_POISON_MEMORY_REGION(cursor, static_cast<size_t>(limit - cursor));
}

void* SyntaxArena::allocateInNewBlock(size_t size) {
    static_assert(sizeof(Block) % alignment == 0, "blocks keep allocations aligned");
    size_t blockSize = current ? current->size * 2 : firstBlockSize;
    if (size + sizeof(Block) > blockSize) {
        // Too large for the next block: it gets a block of its own, filed
        // behind the current one, so the small allocations that follow still
        // fill the current block and block sizes keep doubling from theirs.
        if (!current)
            startBlock(newBlock(firstBlockSize, nullptr));
        Block* own = newBlock(size + sizeof(Block), current->previous);
        current->previous = own;
        return reinterpret_cast<char*>(own) + sizeof(Block);
    }
    startBlock(newBlock(blockSize, current));
    void* memory = cursor;
    ASAN_UNPOISON_MEMORY_REGION(memory, size);
    cursor += size;
    return memory;
}

SyntaxArena::Block* SyntaxArena::newBlock(size_t size, Block* previous) {
    Block* block = static_cast<Block*>(::operator new(size));
    block->previous = previous;
    block->size = size;
    return block;
}

char* SyntaxArena::copyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(allocate(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

void SyntaxArena::reset() noexcept {
    if (!current)
        return;
    Block* kept = current->size <= keptBlockLimit ? current : nullptr;
    Block* block = kept ? current->previous : current;
    while (block) {
        Block* previous = block->previous;
        ASAN_UNPOISON_MEMORY_REGION(block, block->size);
        ::operator delete(block);
        block = previous;
    }
    current = nullptr;
    cursor = limit = nullptr;
    if (kept) {
        kept->previous = nullptr;
        startBlock(kept);
    }
}

size_t SyntaxArena::capacity() const noexcept {
    size_t total = 0;
    for (const Block* block = current; block; block = block->previous)
        total += block->size;
    return total;
}

// Guard against deep recursion: checks that the current thread's stack still
// has room before a parse or a deep tree search goes on.
#pragma once

#include <cstddef>
#include <cstdint>

struct StackBounds {
    uintptr_t low = 0;  // lowest address of the thread's stack reservation
    size_t size = 0;    // bytes of the reservation; 0 = not yet computed
};

// The current thread's bounds, computed once per thread.
StackBounds getStackBounds();

// True when more than n bytes of stack remain below the caller's frame.
bool stackHasRoom(int n);

// True when the address lies on the current thread's stack.
bool isAddressOnStack(const void* address);

// Throws SqlCode::InvalidValue "Memory exhausted" unless n bytes of stack remain.
void checkStackDepth(int n);
// The same with the default margin (65536 until changed).
void checkStackDepth();

// Replaces the process-wide default margin.
void setStackMargin(int n);

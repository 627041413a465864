#pragma once
// Markers for objects that live only on the stack and are never copied.

#include <cstddef>

class StackAllocated {
public:
    static void* operator new(size_t) = delete;
    static void* operator new[](size_t) = delete;

protected:
    StackAllocated() = default;
};

class StackAllocatedNoCopy {
public:
    StackAllocatedNoCopy(const StackAllocatedNoCopy&) = delete;
    StackAllocatedNoCopy& operator=(const StackAllocatedNoCopy&) = delete;

protected:
    StackAllocatedNoCopy() = default;
};

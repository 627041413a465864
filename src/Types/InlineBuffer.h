#pragma once
// A character buffer that lives inside the holder while it is short and on
// the heap when it must be longer; the heap block goes with the holder.
#include <cstddef>
#include <cstdlib>
#include <new>

template <size_t InlineSize = 128>
class InlineBuffer {
public:
    explicit InlineBuffer(size_t size) : pointer(inlineStorage), capacity(InlineSize) {
        if (size > InlineSize) {
            pointer = static_cast<char*>(std::malloc(size));
            if (!pointer)
                throw std::bad_alloc();
            capacity = size;
        }
    }
    InlineBuffer(const InlineBuffer&) = delete;
    InlineBuffer& operator=(const InlineBuffer&) = delete;
    ~InlineBuffer() {
        if (pointer && pointer != inlineStorage)
            std::free(pointer);
    }

    char* data() noexcept { return pointer; }
    size_t size() const noexcept { return capacity; }

private:
    char inlineStorage[InlineSize];  // the short texts
    char* pointer;                   // inlineStorage or a heap block of capacity bytes
    size_t capacity;                 // usable bytes at pointer
};

#pragma once
// In-place quicksort (Bentley-McIlroy) whose comparison takes a context as
// its first argument. Ascending; not stable.

#include <cstddef>

using SortCompare = int (*)(void* context, const void* a, const void* b);

void sortWithContext(void* base, size_t count, size_t elementSize, void* context,
                     SortCompare compare);

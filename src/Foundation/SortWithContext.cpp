// An in-place quicksort whose comparison takes a context argument.
#include "Foundation/SortWithContext.h"

#include <cstdint>
#include <cstring>

namespace {

// How elements are exchanged, chosen once per sort.
enum class SwapMethod { Bytes, Words, SingleWord };

// Holds the fixed parameters of one sort, so the recursion passes only a range start and an
// element count.
struct Sorter {
    // Size of one element in bytes.
    size_t size;
    // Exchange method for this base address and element size.
    SwapMethod method;
    // Passed to every comparison.
    void* context;
    // The caller's ordering.
    SortCompare compare;

    int cmp(const char* a, const char* b) const { return compare(context, a, b); }

    // bytes is always a multiple of size. So under the word methods, where size is a multiple of
    // 8, the loop exchanges whole 8-byte words and never runs past the range.
    void swapRange(char* a, char* b, size_t bytes) const {
        if (method == SwapMethod::Bytes) {
            for (size_t i = 0; i < bytes; ++i) {
                const char t = a[i];
                a[i] = b[i];
                b[i] = t;
            }
            return;
        }
        for (size_t i = 0; i < bytes; i += 8) {
            uint64_t x;
            uint64_t y;
            memcpy(&x, a + i, 8);
            memcpy(&y, b + i, 8);
            memcpy(a + i, &y, 8);
            memcpy(b + i, &x, 8);
        }
    }

    // SingleWord means each element is exactly one 8-byte word, so one exchange needs no loop.
    void swap(char* a, char* b) const {
        if (method == SwapMethod::SingleWord) {
            uint64_t x;
            uint64_t y;
            memcpy(&x, a, 8);
            memcpy(&y, b, 8);
            memcpy(a, &y, 8);
            memcpy(b, &x, 8);
            return;
        }
        swapRange(a, b, size);
    }

    // Gives the median under the caller's ordering. With values 3, 1, 2: cmp(3,1) is not below 0,
    // cmp(1,2) is not above 0, and cmp(3,2) is not below 0, so c (value 2) is returned.
    char* median3(char* a, char* b, char* c) const {
        return cmp(a, b) < 0 ? (cmp(b, c) < 0 ? b : (cmp(a, c) < 0 ? c : a))
                             : (cmp(b, c) > 0 ? b : (cmp(a, c) < 0 ? a : c));
    }

    // Moves each element left past greater neighbours; equal neighbours stop the move, so equal
    // elements keep their order.
    void insertionSort(char* a, size_t n) const {
        for (char* pm = a + size; pm < a + n * size; pm += size)
            for (char* pl = pm; pl > a && cmp(pl - size, pl) > 0; pl -= size)
                swap(pl, pl - size);
    }

    // The outer loop replaces a recursive call on the part greater than the pivot, so only the
    // part smaller than it adds stack depth.
    void sort(char* a, size_t n) const {
        for (;;) {
            if (n < 7) {
                insertionSort(a, n);
                return;
            }
            char* pm = a + (n / 2) * size;
            // At n == 7 the middle element is the pivot, and from 8 to 40 the median of the first,
            // middle and last. Above 40 it is the median of three medians spaced n/8 elements
            // apart; for n = 48, d covers 6 elements.
            if (n > 7) {
                char* pl = a;
                char* pn = a + (n - 1) * size;
                if (n > 40) {
                    const size_t d = (n / 8) * size;
                    pl = median3(pl, pl + d, pl + 2 * d);
                    pm = median3(pm - d, pm, pm + d);
                    pn = median3(pn - 2 * d, pn - d, pn);
                }
                pm = median3(pl, pm, pn);
            }
            // The pivot sits at a[0] during partitioning. pa starts one element later, so no
            // exchange moves it.
            swap(a, pm);

            bool swapped = false;
            char* pa = a + size;
            char* pb = pa;
            char* pc = a + (n - 1) * size;
            char* pd = pc;
            // Layout during the scan: [a, pa) equals the pivot, [pa, pb) is less, [pb, pc] is
            // unscanned, (pc, pd] is greater, and (pd, end) equals the pivot again.
            for (;;) {
                int result;
                while (pb <= pc && (result = cmp(pb, a)) <= 0) {
                    if (result == 0) {
                        swapped = true;
                        swap(pa, pb);
                        pa += size;
                    }
                    pb += size;
                }
                while (pb <= pc && (result = cmp(pc, a)) >= 0) {
                    if (result == 0) {
                        swapped = true;
                        swap(pc, pd);
                        pd -= size;
                    }
                    pc -= size;
                }
                if (pb > pc)
                    break;
                swap(pb, pc);
                swapped = true;
                pb += size;
                pc -= size;
            }
            // A scan with no exchange and no equal element treats the range as nearly ordered.
            // Insertion sort finishes it correctly for any input, only more slowly on disordered
            // data.
            if (!swapped) {
                insertionSort(a, n);
                return;
            }

            // Move the elements equal to the pivot from both ends to the middle.
            char* pn = a + n * size;
            // Exchanging only the smaller of the left-equal and less blocks is enough to bring the
            // equal elements next to the less ones.
            size_t r = static_cast<size_t>(pa - a) < static_cast<size_t>(pb - pa)
                           ? static_cast<size_t>(pa - a)
                           : static_cast<size_t>(pb - pa);
            if (r > 0)
                swapRange(a, pb - r, r);
            const size_t right = static_cast<size_t>(pd - pc);
            // tail is the right-equal block in bytes: from pd exclusive to the range end.
            const size_t tail = static_cast<size_t>(pn - pd) - size;
            r = right < tail ? right : tail;
            if (r > 0)
                swapRange(pb, pn - r, r);

            // The less part is sorted only when it holds more than one element.
            if ((r = static_cast<size_t>(pb - pa)) > size)
                sort(a, r / size);
            // The greater part now ends the range, so the loop continues on it from pn - r instead
            // of recursing.
            if ((r = static_cast<size_t>(pd - pc)) > size) {
                a = pn - r;
                n = r / size;
                continue;
            }
            return;
        }
    }
};

}  // namespace

void sortWithContext(void* base, size_t count, size_t elementSize, void* context,
                     SortCompare compare) {
    // Fewer than two elements, or zero-byte elements, leave nothing to order.
    if (count < 2 || elementSize == 0)
        return;
    // Every element address is base plus a multiple of elementSize, so an 8-aligned base with a
    // size that is a multiple of 8 keeps all elements aligned. Size 24 swaps three words per
    // exchange, while size 12 swaps byte by byte.
    SwapMethod method = SwapMethod::Words;
    if (reinterpret_cast<uintptr_t>(base) % 8 != 0 || elementSize % 8 != 0)
        method = SwapMethod::Bytes;
    else if (elementSize == 8)
        method = SwapMethod::SingleWord;
    const Sorter sorter{elementSize, method, context, compare};
    sorter.sort(static_cast<char*>(base), count);
}

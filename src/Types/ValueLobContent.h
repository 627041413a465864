#pragma once
// Walks a large object's content piece by piece (the contiguous runs its
// stream hands out), for reading it whole or comparing two of them.
#include <cstdint>

#include "Foundation/StringClass.h"

namespace ValueLobContent {

// The whole content, bytes as they are (a NUL follows in the String).
template <typename Lob>
String read(Lob* lob) {
    String out;
    uint64_t offset = 0;
    while (uint64_t run = lob->getContiguousLength(offset)) {
        out.append(static_cast<size_t>(run),
                   reinterpret_cast<const char*>(lob->getPointer(offset)));
        offset += run;
    }
    return out;
}

// Copies at most count bytes from offset 0; returns the bytes copied.
template <typename Lob>
uint64_t copyPrefix(Lob* lob, uint64_t count, char* destination) {
    uint64_t offset = 0;
    while (offset < count) {
        uint64_t run = lob->getContiguousLength(offset);
        if (run == 0)
            break;
        if (run > count - offset)
            run = count - offset;
        const unsigned char* bytes = lob->getPointer(offset);
        for (uint64_t i = 0; i < run; ++i)
            destination[offset + i] = static_cast<char>(bytes[i]);
        offset += run;
    }
    return offset;
}

// Byte order of two contents as unsigned bytes: the first difference, or
// which one runs out first.
template <typename Lob1, typename Lob2>
int compare(Lob1* left, Lob2* right) {
    uint64_t offset = 0;
    for (;;) {
        uint64_t leftRun = left->getContiguousLength(offset);
        uint64_t rightRun = right->getContiguousLength(offset);
        if (leftRun == 0)
            return rightRun == 0 ? 0 : -1;
        if (rightRun == 0)
            return 1;
        uint64_t run = leftRun < rightRun ? leftRun : rightRun;
        const unsigned char* a = left->getPointer(offset);
        const unsigned char* b = right->getPointer(offset);
        for (uint64_t i = 0; i < run; ++i)
            if (a[i] != b[i])
                return static_cast<int>(a[i]) - static_cast<int>(b[i]);
        offset += run;
    }
}

}  // namespace ValueLobContent

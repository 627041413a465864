#pragma once

#include <cstdint>

#include "Foundation/Stream.h"

// The few stream operations the socket layer needs, in one place.
namespace StreamAccess {

inline uint64_t length(Stream& stream) {
    return static_cast<uint64_t>(stream.getLength());
}

inline void clear(Stream& stream) {
    stream.clear();
}

// Reserves n bytes at the end of the stream for the caller to fill.
inline uint8_t* append(Stream& stream, uint64_t n) {
    return reinterpret_cast<uint8_t*>(stream.alloc(static_cast<size_t>(n)));
}

// The bytes at offset and how many follow them contiguously (0 past the end).
inline const uint8_t* pointer(Stream& stream, uint64_t offset, uint64_t& contiguous) {
    contiguous = static_cast<uint64_t>(stream.getContiguousLength(static_cast<size_t>(offset)));
    return reinterpret_cast<const uint8_t*>(stream.getPointer(static_cast<size_t>(offset)));
}

}  // namespace StreamAccess

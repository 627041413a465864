// LobBuffer: the content of a client-side large object.
#include "Remote/LobBuffer.h"

#include <cstring>
#include <new>

#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"

using SQLEngine::SQLError;

namespace {

// Keeps lengths in the int32 range of the public interface; a larger length throws a conversion
// error before anything is changed.
int32_t checkedLength(uint64_t length) {
    if (length > INT32_MAX)
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to int32");
    return static_cast<int32_t>(length);
}

void checkNonNegative(int32_t length) {
    if (length < 0)
        throw SQLError(SqlCode::InvalidValue, "invalid large object length %d", length);
}

char* allocate(size_t size) {
    // malloc(0) may return null, which would look like a failure, so at least one byte is asked
    // for.
    char* memory = static_cast<char*>(std::malloc(size ? size : 1));
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

}  // namespace

void LobBuffer::copyOut(int32_t position, int32_t count, void* buffer) const {
    if (position < 0)
        throw SQLError(SqlCode::InvalidValue, "invalid large object position %d", position);
    checkNonNegative(count);
    // Computed in 64 bits so that size minus position cannot overflow; size 10, position 7 and
    // count 5 give 3 bytes, and a position past the end copies nothing.
    int64_t available = static_cast<int64_t>(size) - position;
    int64_t n = available < count ? available : count;
    if (n > 0)
        std::memcpy(buffer, bytes + position, static_cast<size_t>(n));
}

void LobBuffer::assign(uint64_t length, const char* source, bool terminated) {
    int32_t newSize = checkedLength(length);
    char* memory = nullptr;
    // Empty content without a terminator keeps no buffer. The new memory is filled before the old
    // is freed, so a failed allocation leaves the content as it was.
    if (newSize > 0 || terminated) {
        memory = allocate(static_cast<size_t>(newSize) + (terminated ? 1 : 0));
        if (newSize > 0)
            std::memcpy(memory, source, static_cast<size_t>(newSize));
        if (terminated)
            memory[newSize] = 0;
    }
    std::free(bytes);
    bytes = memory;
    size = newSize;
}

void LobBuffer::append(int32_t length, const char* source) {
    checkNonNegative(length);
    // Example: a size of 5 plus a length of 3 makes 8, so 9 bytes are allocated and byte 8 holds
    // the terminator.
    int32_t newSize = checkedLength(static_cast<uint64_t>(size) + static_cast<uint64_t>(length));
    char* memory = allocate(static_cast<size_t>(newSize) + 1);
    if (size > 0)
        std::memcpy(memory, bytes, static_cast<size_t>(size));
    if (length > 0)
        std::memcpy(memory + size, source, static_cast<size_t>(length));
    memory[newSize] = 0;
    std::free(bytes);
    bytes = memory;
    size = newSize;
}

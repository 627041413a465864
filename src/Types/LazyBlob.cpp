// LazyAsciiBlob and LazyBinaryBlob: large objects loaded on first use.
#include "Types/SQLBlob.h"

// Loads at most once per object, on the first call of any member below, and only that caller's
// arguments reach load. The flag is set only after load returns, so when load throws, the next
// call tries again.
void LazyAsciiBlob::ensureLoaded(uint64_t offset, uint64_t count, void* buffer) {
    if (!loaded) {
        load(offset, count, buffer);
        loaded = 1;
    }
}

// Passes no range (offset 0, count 0, null buffer), so load is given no hint of what will be read.
int32_t LazyAsciiBlob::length() {
    ensureLoaded(0, 0, nullptr);
    return AsciiBlob::length();
}

// The load happens before the base reads the stream, so the first read already sees the loaded
// content.
uint64_t LazyAsciiBlob::getBytes(uint64_t offset, uint64_t count, void* buffer) {
    ensureLoaded(offset, count, buffer);
    return AsciiBlob::getBytes(offset, count, buffer);
}

uint64_t LazyAsciiBlob::getContiguousLength(uint64_t offset) {
    ensureLoaded(offset, 0, nullptr);
    return AsciiBlob::getContiguousLength(offset);
}

unsigned char* LazyAsciiBlob::getPointer(uint64_t offset) {
    ensureLoaded(offset, 0, nullptr);
    return AsciiBlob::getPointer(offset);
}

void LazyAsciiBlob::append(uint64_t length, const void* data) {
    ensureLoaded(length, 0, const_cast<void*>(data));
    AsciiBlob::append(length, data);
}

Stream* LazyAsciiBlob::getStream() {
    ensureLoaded(0, 0, nullptr);
    return AsciiBlob::getStream();
}

// Same load-once rule as the character family: load runs once, and `loaded` is set only after it
// returns.
void LazyBinaryBlob::ensureLoaded(uint64_t offset, uint64_t count, void* buffer) {
    if (!loaded) {
        load(offset, count, buffer);
        loaded = 1;
    }
}

int32_t LazyBinaryBlob::length() {
    ensureLoaded(0, 0, nullptr);
    return BinaryBlob::length();
}

// The positions are widened to 64 bits only for load; BinaryBlob::getBytes then checks their signs
// on the original 32-bit values.
void LazyBinaryBlob::getBytes(int32_t position, int32_t count, void* buffer) {
    ensureLoaded(static_cast<uint64_t>(position), static_cast<uint64_t>(count), buffer);
    BinaryBlob::getBytes(position, count, buffer);
}

uint64_t LazyBinaryBlob::getContiguousLength(uint64_t offset) {
    ensureLoaded(offset, 0, nullptr);
    return BinaryBlob::getContiguousLength(offset);
}

unsigned char* LazyBinaryBlob::getPointer(uint64_t offset) {
    ensureLoaded(offset, 0, nullptr);
    return BinaryBlob::getPointer(offset);
}

void LazyBinaryBlob::append(uint64_t length, const void* data) {
    ensureLoaded(length, 0, const_cast<void*>(data));
    BinaryBlob::append(length, data);
}

// Every accessor, this one included, loads before it delegates, so the base class only ever works
// on a loaded stream.
Stream* LazyBinaryBlob::getStream() {
    ensureLoaded(0, 0, nullptr);
    return BinaryBlob::getStream();
}

// The client's large objects: the character and binary families.
#include "Types/SQLBlob.h"

#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"

namespace {

// Throws a Conversion PlatformException for any value above 4294967295 and otherwise returns it
// unchanged. For example, 4294967295 passes and 4294967296 throws.
uint64_t checkedUint32Argument(uint64_t n) {
    if (n > UINT32_MAX)
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to uint32");
    return n;
}

// Reports lengths above 2147483647 as an error instead of letting them wrap to a negative int32.
int32_t contentLength(const Stream* stream) {
    const uint64_t length = stream->getLength();
    if (length > INT32_MAX)
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to int32");
    return static_cast<int32_t>(length);
}

// Interface operations a family does not offer: the caller gets an error
// rather than a silent no-op.
[[noreturn]] void notImplemented(const char* member) {
    // The member name is formatted into the message, e.g. "Blob::getBytes is not implemented".
    throw SQLEngine::SQLError(SqlCode::NotImplemented, "Blob::%s is not implemented", member);
}

}  // namespace

// Clob offers no byte-level access, so each of these members throws instead of doing nothing.
void Clob::getBytes(int32_t, int32_t, void*) {
    notImplemented("getBytes");
}

void Clob::setBytes(int32_t, const void*) {
    notImplemented("setBytes");
}

void Clob::appendBytes(int32_t, const void*) {
    notImplemented("appendBytes");
}

void SQLBlob::setBytes(int32_t, const void*) {
    notImplemented("setBytes");
}

void SQLBlob::appendBytes(int32_t, const void*) {
    notImplemented("appendBytes");
}

int32_t AsciiBlob::length() {
    return contentLength(stream);
}

// Both checks run only for their throw, and their results are discarded. The method returns
// whatever count the stream's getBytes reports.
uint64_t AsciiBlob::getBytes(uint64_t offset, uint64_t count, void* buffer) {
    checkedUint32Argument(offset);
    checkedUint32Argument(count);
    return stream->getBytes(static_cast<size_t>(offset), static_cast<size_t>(count), buffer);
}

uint64_t AsciiBlob::getContiguousLength(uint64_t offset) {
    return stream->getContiguousLength(static_cast<size_t>(checkedUint32Argument(offset)));
}

unsigned char* AsciiBlob::getPointer(uint64_t offset) {
    return stream->getPointer(static_cast<size_t>(checkedUint32Argument(offset)));
}

// Passes true for the flag that the Stream constructors below fill from their copy argument.
void AsciiBlob::append(uint64_t length, const void* data) {
    stream->putSegment(static_cast<size_t>(checkedUint32Argument(length)), data, true);
}

void AsciiBlob::appendText(const char* text) {
    stream->putCString(text, true);
}

int32_t BinaryBlob::length() {
    return contentLength(stream);
}

// Negative values are refused before the casts to size_t, where they would become huge sizes. The
// message matches the one the 64-bit checks use.
void BinaryBlob::getBytes(int32_t position, int32_t count, void* buffer) {
    if (position < 0 || count < 0)
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to uint32");
    stream->getBytes(static_cast<size_t>(position), static_cast<size_t>(count), buffer);
}

uint64_t BinaryBlob::getContiguousLength(uint64_t offset) {
    return stream->getContiguousLength(static_cast<size_t>(checkedUint32Argument(offset)));
}

unsigned char* BinaryBlob::getPointer(uint64_t offset) {
    return stream->getPointer(static_cast<size_t>(checkedUint32Argument(offset)));
}

void BinaryBlob::append(uint64_t length, const void* data) {
    stream->putSegment(static_cast<size_t>(length), data, true);
}

void BinaryBlob::appendByte(uint8_t byte) {
    stream->putCharacter(static_cast<char>(byte));
}

// The base receives the address of ownedStream before that member is constructed, since bases are
// initialized first. The base constructor must only store the pointer, not use it.
StreamAsciiBlob::StreamAsciiBlob(int64_t first, int64_t second)
    : AsciiBlob(&ownedStream, first, second) {}

// Starts from the (-1, 0) state that every other constructor here uses, and adds the content once
// the stream exists.
StreamAsciiBlob::StreamAsciiBlob(uint64_t length, const void* data, bool copy)
    : StreamAsciiBlob(-1, 0) {
    ownedStream.putSegment(static_cast<size_t>(length), data, copy);
}

// other must be non-null. Its stream's content is put first, and update(*other) then takes over
// the rest of its state.
StreamAsciiBlob::StreamAsciiBlob(SQLBlob* other, bool copy) : StreamAsciiBlob(-1, 0) {
    ownedStream.putStream(other->getStream(), copy);
    update(*other);
}

StreamAsciiBlob::~StreamAsciiBlob() = default;

StreamBinaryBlob::StreamBinaryBlob(int64_t first, int64_t second)
    : BinaryBlob(&ownedStream, first, second) {}

StreamBinaryBlob::StreamBinaryBlob(uint64_t length, const void* data, bool copy)
    : StreamBinaryBlob(-1, 0) {
    ownedStream.putSegment(static_cast<size_t>(length), data, copy);
}

// Same order as the character constructor: the stream content first, then update from the Clob.
StreamBinaryBlob::StreamBinaryBlob(Clob* other, bool copy) : StreamBinaryBlob(-1, 0) {
    ownedStream.putStream(other->getStream(), copy);
    update(*other);
}

StreamBinaryBlob::~StreamBinaryBlob() = default;

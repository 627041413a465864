// Stream: the growable segmented byte and text buffer.
#include "Foundation/Stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Foundation/Util.h"

// Each stream owns its buffer: these constructors allocate one, and the destructor deletes
// whatever buffer is held at that moment.
Stream::Stream() : buffer(new FixedFirstStreamBuffer()) {}

Stream::Stream(size_t minimumSegmentSize)
    : buffer(new FixedFirstStreamBuffer(minimumSegmentSize)) {}

Stream::Stream(StreamBuffer* buffer) noexcept : buffer(buffer) {}

Stream::~Stream() {
    delete buffer;
}

// forgetCursor comes first because the cursor points into the old buffer's segments; the old
// buffer is reset and deleted, and this stream takes ownership of newBuffer.
void Stream::setBuffer(StreamBuffer* newBuffer) {
    forgetCursor();
    if (buffer) {
        buffer->reset();
        delete buffer;
    }
    buffer = newBuffer;
}

// The old buffer is returned neither reset nor deleted, and the caller now owns it.
StreamBuffer* Stream::exchangeBuffer(StreamBuffer* newBuffer) {
    forgetCursor();
    StreamBuffer* previous = buffer;
    buffer = newBuffer;
    return previous;
}

// Without copy the bytes go to addSegment as a segment of their own. With copy the tail's free
// room is filled first and the rest goes into one new segment: 100 free bytes and a 300-byte write
// give 100 in the tail and 200 in a new segment.
void Stream::putSegment(size_t length, const void* data, bool copy) {
    if (length == 0)
        return;
    if (!copy) {
        buffer->addSegment(length, data);
        buffer->length += length;
        return;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t remaining = length;
    StreamSegment* tail = buffer->tail;
    if (!tail)
        tail = buffer->allocateSegment(512);
    const size_t room = static_cast<size_t>(tail->capacity - tail->used);
    const size_t first = std::min(room, remaining);
    if (first) {
        memcpy(tail->data + tail->used, bytes, first);
        tail->used += first;
        bytes += first;
        remaining -= first;
    }
    if (remaining) {
        StreamSegment* segment = buffer->allocateSegment(remaining);
        memcpy(segment->data, bytes, remaining);
        segment->used = remaining;
    }
    // length counts the added bytes on both paths, which is what locate bounds its offsets by.
    buffer->length += length;
}

void Stream::putCString(const char* text, bool copy) {
    putSegment(strlen(text), text, copy);
}

void Stream::putString(const String& text, bool copy) {
    if (!text.isEmpty())
        putSegment(text.length(), text.getString(), copy);
}

// Util's hex writer, here beside the stream it writes to.
void Util::appendHex(Stream* stream, uint64_t length, const uint8_t* data, bool upper) {
    stream->putString(toHex(length, data, upper), true);
}

// Empty segments are skipped, and the copy flag applies to every segment taken from other.
void Stream::putStream(const Stream* other, bool copy) {
    if (!other->buffer)
        return;
    for (StreamSegment* segment = other->buffer->head; segment; segment = segment->next)
        if (segment->used)
            putSegment(static_cast<size_t>(segment->used), segment->data, copy);
}

void Stream::format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vformat(format, args);
    va_end(args);
}

void Stream::vformat(const char* format, va_list args) {
    const String text = String::fromVFormat(format, args);
    putString(text, true);
}

void Stream::putCharacter(char c) {
    StreamSegment* tail = buffer->tail;
    if (!tail || tail->used >= tail->capacity)
        tail = buffer->allocateSegment(512);
    tail->data[tail->used++] = static_cast<unsigned char>(c);
    ++buffer->length;
}

// Returns n contiguous bytes for the caller to fill, already counted in length; if the tail cannot
// hold all n, its free room stays unused and a new segment is taken.
unsigned char* Stream::alloc(size_t n) {
    StreamSegment* tail = buffer->tail;
    if (!tail || tail->capacity - tail->used < n)
        tail = buffer->allocateSegment(n);
    unsigned char* start = tail->data + tail->used;
    tail->used += n;
    buffer->length += n;
    return start;
}

// Keeps the buffer object and only resets it, so the storage can serve again.
void Stream::clear() {
    forgetCursor();
    if (buffer)
        buffer->reset();
}

String Stream::toString() const {
    const size_t length = getLength();
    String result;
    if (length)
        getBytes(0, length, result.getBuffer(length));
    return result;
}

// The block comes from malloc and is released by the caller with free; an empty stream gives
// nullptr.
unsigned char* Stream::flatten() const {
    const size_t length = getLength();
    if (!length)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(length));
    if (!block)
        throw std::bad_alloc();
    getBytes(0, length, block);
    return block;
}

// A single non-empty segment is returned in place and leaves *holder alone; otherwise the previous
// *holder is freed and replaced by a fresh flat copy, which is nullptr for an empty stream.
unsigned char* Stream::getContiguous(unsigned char** holder) const {
    if (getSegmentCount() == 1)
        return getPointer(0);
    unsigned char* block = flatten();
    std::free(*holder);
    *holder = block;
    return block;
}

// Returns null for an offset at or past length. The cached cursor lets forward or sequential
// lookups skip earlier segments, and it is used only when the offset is not before it.
StreamSegment* Stream::locate(size_t offset, size_t* segmentStart) const {
    if (!buffer || offset >= buffer->length)
        return nullptr;
    StreamSegment* segment = buffer->head;
    size_t start = 0;
    // Bytes never move and segments are only added at the end, so a segment
    // found before still starts where it did.
    if (cursorSegment && offset >= cursorStart) {
        segment = cursorSegment;
        start = cursorStart;
    }
    for (; segment; segment = segment->next) {
        // An empty segment never matches, since offset < start + 0 is false for it.
        if (offset < start + segment->used) {
            cursorSegment = segment;
            cursorStart = start;
            *segmentStart = start;
            return segment;
        }
        start += static_cast<size_t>(segment->used);
    }
    return nullptr;
}

unsigned char* Stream::getPointer(size_t offset) const {
    size_t start;
    StreamSegment* segment = locate(offset, &start);
    return segment ? segment->data + (offset - start) : nullptr;
}

size_t Stream::getContiguousLength(size_t offset) const {
    size_t start;
    StreamSegment* segment = locate(offset, &start);
    return segment ? static_cast<size_t>(start + segment->used - offset) : 0;
}

size_t Stream::getBytes(size_t offset, size_t count, void* destination) const {
    if (count == 0)
        return 0;
    size_t start;
    StreamSegment* segment = locate(offset, &start);
    auto* out = static_cast<unsigned char*>(destination);
    size_t copied = 0;
    // The first segment is read from the offset's position within it, later ones from their start;
    // fewer than count bytes are copied if the stream ends first, and none if the offset is past
    // the end.
    size_t within = segment ? offset - start : 0;
    for (; segment && copied < count; segment = segment->next) {
        const size_t take = std::min(count - copied, static_cast<size_t>(segment->used) - within);
        memcpy(out + copied, segment->data + within, take);
        copied += take;
        within = 0;
    }
    return copied;
}

size_t Stream::getSegmentCount() const noexcept {
    size_t count = 0;
    if (buffer)
        for (StreamSegment* segment = buffer->head; segment; segment = segment->next)
            if (segment->used)
                ++count;
    return count;
}

StreamSegment* Stream::findSegment(size_t offset) const {
    size_t start;
    return locate(offset, &start);
}

size_t Stream::getSegmentOffset(size_t offset) const {
    size_t start;
    return locate(offset, &start) ? offset - start : 0;
}

// Walks from head to the last segment instead of reading buffer->tail.
size_t Stream::getTailSpace() const noexcept {
    if (!buffer || !buffer->head)
        return 0;
    StreamSegment* last = buffer->head;
    while (last->next)
        last = last->next;
    return static_cast<size_t>(last->capacity - last->used);
}

// other takes this stream's buffer, and this stream takes other's old one; each exchange also
// forgets that stream's cursor.
void Stream::swapBuffers(Stream* other) {
    exchangeBuffer(other->exchangeBuffer(buffer));
}

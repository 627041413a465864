#pragma once
// Stream: the growable byte and text buffer. Appends fill the last segment
// and then add new ones; bytes never move once written. Readers walk the
// segments (getPointer / getContiguousLength) rather than flattening.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Foundation/RefObject.h"
#include "Foundation/StreamBuffer.h"
#include "Foundation/StringClass.h"

class Stream : public RefObject {
public:
    Stream();
    explicit Stream(size_t minimumSegmentSize);
    // Takes ownership of the buffer.
    explicit Stream(StreamBuffer* buffer) noexcept;
    ~Stream() override;

    // Resets and deletes the current buffer, installs the new one.
    virtual void setBuffer(StreamBuffer* buffer);
    // Appends length bytes; without copy the stream refers to the caller's
    // memory, which must outlive the stream's contents.
    virtual void putSegment(size_t length, const void* data, bool copy);
    virtual void putCString(const char* text, bool copy);
    virtual void putString(const String& text, bool copy);
    virtual void putStream(const Stream* other, bool copy);
    // printf-style with String's formatting rules; the result is copied.
    virtual void format(const char* format, ...);
    // Installs the new buffer and hands the previous one to the caller.
    virtual StreamBuffer* exchangeBuffer(StreamBuffer* buffer);

    size_t getLength() const noexcept { return buffer ? static_cast<size_t>(buffer->length) : 0; }
    void putCharacter(char c);
    // Reserves n contiguous bytes at the end for the caller to fill.
    unsigned char* alloc(size_t n);
    void clear();
    String toString() const;
    // A malloc'ed copy of all bytes (free() it); null when empty.
    unsigned char* flatten() const;
    // The bytes in one piece: the only non-empty segment, or a flat copy kept
    // in *holder (whose previous block is freed).
    unsigned char* getContiguous(unsigned char** holder) const;
    unsigned char* getPointer(size_t offset) const;
    size_t getContiguousLength(size_t offset) const;
    size_t getBytes(size_t offset, size_t count, void* destination) const;
    size_t getSegmentCount() const noexcept;
    StreamSegment* findSegment(size_t offset) const;
    size_t getSegmentOffset(size_t offset) const;
    size_t getTailSpace() const noexcept;
    void swapBuffers(Stream* other);
    // Writes the whole stream to a file; false when it cannot be opened.
    bool dump(const char* path) const;

    StreamBuffer* getBuffer() const noexcept { return buffer; }

protected:
    void vformat(const char* format, va_list args);
    // The segment holding offset and the offset of its first byte, through
    // the read cursor; null past the end.
    StreamSegment* locate(size_t offset, size_t* segmentStart) const;
    void forgetCursor() const noexcept {
        cursorSegment = nullptr;
        cursorStart = 0;
    }

    StreamBuffer* buffer;  // the storage, owned

private:
    // Read cursor: the non-empty segment last found by locate and the offset
    // of its first byte. Appends keep it valid; clear and buffer moves drop it.
    mutable StreamSegment* cursorSegment = nullptr;
    mutable size_t cursorStart = 0;
};

#pragma once
// Large objects held by the client: the character family (Clob, whose
// concrete classes are the AsciiBlob ones) and the binary family (SQLBlob,
// concretely BinaryBlob). The content always lives in a Stream, so any size
// is a chain of segments that goes to the wire segment by segment. Every
// object is also a Kelvo::Blob; its count is the RefObject's.
#include <cstdint>

#include "Foundation/RefObject.h"
#include "Foundation/Stream.h"
#include "Kelvo/Blob.h"

class BlobReference {
public:
    void update(const BlobReference& other) noexcept { reference = other.reference; }
    int64_t reference = 0;  // carried from one LOB to another built from it
};

class Clob : public BlobReference, public Kelvo::Blob {
public:
    using Kelvo::Blob::getBytes;
    virtual uint64_t getBytes(uint64_t offset, uint64_t count, void* buffer) = 0;
    virtual uint64_t getContiguousLength(uint64_t offset) = 0;
    virtual unsigned char* getPointer(uint64_t offset) = 0;
    virtual void append(uint64_t length, const void* data) = 0;
    virtual Stream* getStream() = 0;

    // Interface operations the character family does not offer.
    void getBytes(int32_t position, int32_t count, void* buffer) override;
    void setBytes(int32_t length, const void* bytes) override;
    void appendBytes(int32_t length, const void* bytes) override;
};

class SQLBlob : public BlobReference, public Kelvo::Blob {
public:
    virtual uint64_t getContiguousLength(uint64_t offset) = 0;
    virtual unsigned char* getPointer(uint64_t offset) = 0;
    virtual void append(uint64_t length, const void* data) = 0;
    virtual Stream* getStream() = 0;

    void setBytes(int32_t length, const void* bytes) override;
    void appendBytes(int32_t length, const void* bytes) override;
};

class AsciiBlob : public Clob, public RefObject {
public:
    int32_t addRef() override { return RefObject::addRef(); }
    int32_t release() override { return RefObject::release(); }
    int32_t length() override;

    uint64_t getBytes(uint64_t offset, uint64_t count, void* buffer) override;
    uint64_t getContiguousLength(uint64_t offset) override;
    unsigned char* getPointer(uint64_t offset) override;
    void append(uint64_t length, const void* data) override;
    Stream* getStream() override { return stream; }
    using Clob::getBytes;
    // The text's bytes without its NUL, copied.
    void appendText(const char* text);

    // Holds the stream of the concrete classes; a base that comes first, so
    // the stream is built before the object refers to it.
    struct StreamOwner {
        Stream ownedStream;  // created with the object, released with it
    };

protected:
    AsciiBlob(Stream* content, int64_t first, int64_t second) noexcept
        : stream(content), pair{first, second} {}
    ~AsciiBlob() override = default;

    Stream* stream;   // the content, not owned by this class
    int64_t pair[2];  // given at construction, never read
};

class BinaryBlob : public SQLBlob, public RefObject {
public:
    int32_t addRef() override { return RefObject::addRef(); }
    int32_t release() override { return RefObject::release(); }
    int32_t length() override;
    void getBytes(int32_t position, int32_t count, void* buffer) override;

    uint64_t getContiguousLength(uint64_t offset) override;
    unsigned char* getPointer(uint64_t offset) override;
    void append(uint64_t length, const void* data) override;
    Stream* getStream() override { return stream; }
    void appendByte(uint8_t byte);

    struct StreamOwner {
        Stream ownedStream;  // created with the object, released with it
    };

protected:
    BinaryBlob(Stream* content, int64_t first, int64_t second) noexcept
        : stream(content), pair{first, second} {}
    ~BinaryBlob() override = default;

    Stream* stream;   // the content, not owned by this class
    int64_t pair[2];  // given at construction, never read
};

class StreamAsciiBlob : private AsciiBlob::StreamOwner, public AsciiBlob {
public:
    StreamAsciiBlob(int64_t first, int64_t second);
    StreamAsciiBlob(uint64_t length, const void* data, bool copy);
    // A character LOB with a binary LOB's content and reference.
    StreamAsciiBlob(SQLBlob* other, bool copy);

protected:
    ~StreamAsciiBlob() override;
};

class StreamBinaryBlob : private BinaryBlob::StreamOwner, public BinaryBlob {
public:
    StreamBinaryBlob(int64_t first, int64_t second);
    StreamBinaryBlob(uint64_t length, const void* data, bool copy);
    StreamBinaryBlob(Clob* other, bool copy);

protected:
    ~StreamBinaryBlob() override;
};

// Content fetched on first need: every operation loads it once before it
// runs (a failed load is tried again by the next operation).
class LazyAsciiBlob : public StreamAsciiBlob {
public:
    LazyAsciiBlob(int64_t first, int64_t second) : StreamAsciiBlob(first, second) {}
    int32_t length() override;
    uint64_t getBytes(uint64_t offset, uint64_t count, void* buffer) override;
    uint64_t getContiguousLength(uint64_t offset) override;
    unsigned char* getPointer(uint64_t offset) override;
    void append(uint64_t length, const void* data) override;
    Stream* getStream() override;
    using AsciiBlob::getBytes;

protected:
    virtual void load(uint64_t offset, uint64_t count, void* buffer) = 0;
    void ensureLoaded(uint64_t offset, uint64_t count, void* buffer);

    uint8_t loaded = 0;  // 1 once load succeeded
};

class LazyBinaryBlob : public StreamBinaryBlob {
public:
    LazyBinaryBlob(int64_t first, int64_t second) : StreamBinaryBlob(first, second) {}
    int32_t length() override;
    void getBytes(int32_t position, int32_t count, void* buffer) override;
    uint64_t getContiguousLength(uint64_t offset) override;
    unsigned char* getPointer(uint64_t offset) override;
    void append(uint64_t length, const void* data) override;
    Stream* getStream() override;

protected:
    virtual void load(uint64_t offset, uint64_t count, void* buffer) = 0;
    void ensureLoaded(uint64_t offset, uint64_t count, void* buffer);

    uint8_t loaded = 0;  // 1 once load succeeded
};

#pragma once
// Reads wire items one at a time from a contiguous received payload. The
// current item's fields are public: callers read the ones of its kind after
// decode. Text and opaque items point into the payload, which the owner
// keeps alive while it reads; every read is bounded by the payload's end.
#include <cstddef>
#include <cstdint>

#include "Encoding/EsType.h"
#include "Foundation/StringClass.h"
#include "Foundation/Uuid.h"

class ArbitraryDecimal;
class Roaring;
class Roaring64Map;

class EncodedInputStream {
public:
    EncodedInputStream() noexcept = default;
    // Reading bytes [data, data + length).
    EncodedInputStream(const void* data, size_t length) noexcept { setBuffer(data, length); }
    EncodedInputStream(const EncodedInputStream&) = delete;
    EncodedInputStream& operator=(const EncodedInputStream&) = delete;
    ~EncodedInputStream();

    // Points the stream at a new payload; the current item becomes Unknown.
    void setBuffer(const void* data, size_t length) noexcept;

    // Reads the item at the position, fills its fields and moves past it.
    // PlatformKind::MalformedData ("Invalid data stream: ...") for malformed
    // input, PlatformKind::BufferOverrun ("Buffer overrun: ...") for truncated input.
    EsType decode();
    EsType currentType() const noexcept { return type; }

    // The current text or bytes; PlatformKind::MalformedData when the item is of another kind.
    void peekString(const char** text, uint64_t* textLength) const;
    void peekOpaque(const uint8_t** bytes, uint64_t* bytesLength) const;
    // The current decimal (valid until the next decimal item).
    const ArbitraryDecimal* getDecimal() const noexcept { return decimal; }
    // "Null", the text of a Utf8 item, or "Not implemented for type %u".
    String toString() const;
    // Reads a set written by EncodedOutputStream::encodeBitmap: a count,
    // then that many integer items, each added to the set as it is read
    // (duplicates are ignored; a 64-bit set takes a negative member as its
    // unsigned value). A count that is negative or not an integer item, a
    // member that is not an integer item, and a member of a 32-bit set
    // outside 0 to 2^32-1 are malformed; a failure keeps what was added.
    void decodeBitmap(Roaring& set);
    void decodeBitmap(Roaring64Map& set);
    // True at or past the end, or when every byte is zero of the 512-byte
    // block holding the last byte read (of the first, before anything is
    // read). Blocks are counted from the payload's start moved back by
    // offset, so that they follow a file of which the payload is a part,
    // and are clipped to the payload.
    bool isBlockPadding(uint64_t offset) const noexcept;
    // Bytes not yet read.
    uint64_t remaining() const noexcept { return static_cast<uint64_t>(end - position); }

    // Just past the item whose code byte p points at. Reads only the item's
    // own bytes and takes no end bound: for items wholly inside the buffer.
    static const uint8_t* skipValue(const uint8_t* p);

    const uint8_t* position = nullptr;    // next code byte to read
    const uint8_t* end = nullptr;         // one past the last byte
    const uint8_t* start = nullptr;       // first byte of the payload
    int32_t scale = 0;                    // scale of the current item
    Uuid uuid;                            // current UUID
    ArbitraryDecimal* decimal = nullptr;  // current decimal, owned; made on first use
    const uint8_t* data = nullptr;        // current text or bytes, inside the payload
    uint64_t length = 0;                  // byte length of data
    uint64_t doubleBits = 0;              // current double's bits
    int64_t int64Value = 0;               // current integer, count, identifier or unscaled value
    int32_t int32Value = 0;               // current integer of codes 10-55
    bool booleanValue = false;            // current boolean
    EsType type = EsType::Unknown;        // kind of the current item

    double doubleValue() const noexcept;

private:
    [[noreturn]] void overrun(const uint8_t* resume, const char* what, uint64_t need,
                              uint64_t available);
    void decodeLobId(const uint8_t* p);
    void decodeCounted(const uint8_t* p, int countBytes);
    // The count item of a bitmap.
    uint64_t decodeBitmapCount();
    // The next bitmap member, between 0 and highest.
    uint64_t decodeBitmapMember(uint64_t highest);
    void decodeDecimal(const uint8_t* p);
    void decodeSizedDecimal(const uint8_t* p);
    void buildDecimal(int64_t decimalScale, int sign, const uint8_t* magnitude, uint64_t bytes);
};

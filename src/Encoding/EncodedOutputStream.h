#pragma once
// Writes values in the wire encoding: each item a code byte that tells its
// kind and size, integers big-endian in their fewest bytes. Appends in
// place to the target stream; text and bytes are copied once.
#include <cstddef>
#include <cstdint>

class ArbitraryDecimal;
class Roaring;
class Roaring64Map;
class SQLContext;
class Stream;
class Uuid;

class EncodedOutputStream {
public:
    explicit EncodedOutputStream(Stream* target) noexcept : stream(target) {}
    EncodedOutputStream(const EncodedOutputStream&) = delete;
    EncodedOutputStream& operator=(const EncodedOutputStream&) = delete;
    virtual ~EncodedOutputStream();

    // Temporal items. The message class of the connection overrides them
    // (dates go out as the UTC midnight of their local day); these write
    // the count and scale as given. The context is not read here.
    virtual void encodeScaledTime(int64_t value, int32_t scale);
    virtual void encodeScaledDate(int64_t value, int32_t scale, SQLContext* context);
    virtual void encodeScaledTimestamp(int64_t value, int32_t scale);

    void writeByte(uint8_t byte);
    // The n (0-8) low-order bytes of value, most significant first.
    void writeBigEndian(int n, int64_t value);

    // An integer with its decimal scale, in the smallest form that holds it.
    void encodeInt(int64_t value, int32_t scale);
    void encodeDouble(double value);
    // UTF-8 text; a null pointer writes the Null item.
    void encodeString(uint64_t length, const char* utf8);
    void encodeOpaque(uint64_t length, const void* bytes);
    // Every segment of the stream, in order, as one text or opaque item; an
    // absent stream is the empty item.
    void encodeUtf8Buffer(const Stream* content);
    void encodeOpaqueBuffer(const Stream* content);
    void encodeBlob(int64_t lobId);
    void encodeClob(int64_t lobId);
    // The one-byte decimal form (code 225) and the sized form (code 239).
    // A decimal of scale 0-19 whose unscaled integer fits 64 bits goes out
    // as an integer item in both.
    void encodeArbitraryDecimal(const ArbitraryDecimal& decimal);
    void encodeArbitraryDecimal3(const ArbitraryDecimal& decimal);
    void encodeScaledNumber(int64_t value, int32_t scale);

    // Item forms that no request sends; kept readable by the decoder.
    void encodeBlobId(int64_t lobId);
    void encodeClobId(int64_t lobId);
    void encodeMilliseconds(int64_t milliseconds);
    void encodeNanoseconds(int64_t nanoseconds);
    void encodeTime(int64_t milliseconds);
    void encodeUUID(const Uuid& uuid);
    void encodeOpaqueReversed(uint64_t length, const void* bytes);
    void encodeLobStream(int32_t identifier, uint8_t kind, int64_t first, int64_t second);
    // A set of integers: its member count, then each member in ascending
    // order, all as integer items of scale 0.
    void encodeBitmap(const Roaring& set);
    void encodeBitmap(const Roaring64Map& set);

    Stream* getStream() const noexcept { return stream; }

    // Fewest bytes of two's complement that hold v: 0 for 0, 1 for -1.
    static int signedLength(int64_t v) noexcept;
    // Fewest bytes of a 32-bit length: 0 for 0, 4 when bit 31 is set.
    static int unsignedLength32(uint32_t v) noexcept;

private:
    void put(const uint8_t* bytes, size_t count);
    void encodeCounted(uint8_t shortBase, uint8_t countBase, uint64_t length);
    void encodeBuffer(uint8_t shortBase, uint8_t countBase, const Stream* content);
    void encodeLobId(uint8_t outerCode, int64_t lobId);
    void encodeTemporal(uint8_t base, int64_t value, int32_t scale);
    void encodeSmallCounted(uint8_t base, int64_t value, int maxLength, const char* tooLarge);
    // The code 239 item from its parts.
    void encodeSizedDecimal(int32_t scale, int sign, const uint8_t* magnitude, uint32_t length);

    Stream* stream;  // the message buffer items are appended to, not owned
};

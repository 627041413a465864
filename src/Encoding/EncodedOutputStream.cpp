// EncodedOutputStream: writing values in the wire encoding.
#include "Encoding/EncodedOutputStream.h"

#include <bit>
#include <cstring>
#include <vector>

#include "Encoding/WireCodes.h"
#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Foundation/Stream.h"
#include "Foundation/Uuid.h"
#include "Types/ArbitraryDecimal.h"

using namespace WireCodes;

namespace {

// Big-endian bytes of the n low-order bytes of value into out.
inline void storeBigEndian(uint8_t* out, int n, uint64_t value) noexcept {
    // Fills from the last byte back, each time taking value's low byte and shifting it out, so
    // out[0] ends up most significant. With n = 2 and 0x1234 this gives 0x12 0x34; n = 0 writes
    // nothing, and bytes above the n low-order ones are dropped.
    for (int i = n - 1; i >= 0; --i) {
        out[i] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

// The largest decimal scale and magnitude the one-byte form can carry.
constexpr uint32_t OneByteLimit = 255;

}  // namespace

EncodedOutputStream::~EncodedOutputStream() = default;

// A negative v is complemented so its leading ones count like a positive's leading zeros, and one
// byte beyond the significant bits holds the sign. 127 has 7 bits and takes 1 byte; 128 has 8 and
// takes 2; -128 complements to 127 and takes 1; either extreme of int64 takes 8, the most.
int EncodedOutputStream::signedLength(int64_t v) noexcept {
    if (v == 0)
        return 0;
    const uint64_t bits = static_cast<uint64_t>(v < 0 ? ~v : v);
    return (64 - std::countl_zero(bits)) / 8 + 1;
}

// Like signedLength, this counts one byte past the significant bits, so 0x7F takes 1 byte and 0x80
// takes 2. When bit 31 is set the formula would give 5, which is held to 4.
int EncodedOutputStream::unsignedLength32(uint32_t v) noexcept {
    if (v == 0)
        return 0;
    if (v & 0x80000000u)
        return 4;
    return (32 - std::countl_zero(v)) / 8 + 1;
}

// Every multi-byte item is appended to the target stream through this one call.
void EncodedOutputStream::put(const uint8_t* bytes, size_t count) {
    stream->putSegment(count, bytes, true);
}

void EncodedOutputStream::writeByte(uint8_t byte) {
    stream->putCharacter(static_cast<char>(byte));
}

// bytes holds at most 8, so n must be 0-8.
void EncodedOutputStream::writeBigEndian(int n, int64_t value) {
    uint8_t bytes[8];
    storeBigEndian(bytes, n, static_cast<uint64_t>(value));
    put(bytes, static_cast<size_t>(n));
}

// A non-zero scale always takes the scaled form: code 60 plus the byte count, the scale's low
// byte, then the bytes, so zero at scale 2 is the two bytes 60 2. With no scale, -10..31 sits in
// the code itself as value + 20 (-10 is 10, 31 is 51). Any other value takes code 51 plus its 1-8
// bytes, so 200 becomes 53 0x00 0xC8.
void EncodedOutputStream::encodeInt(int64_t value, int32_t scale) {
    // Room for the code, the scale byte and eight value bytes.
    uint8_t item[10];
    const int n = signedLength(value);
    if (scale != 0) {
        item[0] = static_cast<uint8_t>(CodeScaledLength0 + n);
        item[1] = static_cast<uint8_t>(scale);
        storeBigEndian(item + 2, n, static_cast<uint64_t>(value));
        put(item, static_cast<size_t>(n) + 2);
    } else if (value >= -10 && value <= 31) {
        writeByte(static_cast<uint8_t>(value + 20));
    } else {
        item[0] = static_cast<uint8_t>(CodeIntLength0 + n);
        storeBigEndian(item + 1, n, static_cast<uint64_t>(value));
        put(item, static_cast<size_t>(n) + 1);
    }
}

void EncodedOutputStream::encodeDouble(double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    // Only the leading bytes up to the last non-zero one are sent, and the trailing zero bytes are
    // implied. 1.0 is 0x3FF0000000000000, with 52 trailing zero bits or 6 whole zero bytes, so n =
    // 2 and the item is 79 0x3F 0xF0. +0.0 is the lone code 77, and -0.0 keeps one byte, 0x80.
    const int n = bits == 0 ? 0 : 8 - std::countr_zero(bits) / 8;
    uint8_t item[9];
    item[0] = static_cast<uint8_t>(CodeDoubleLength0 + n);
    // Shifting right by 64 - 8n brings the top n bytes down to where storeBigEndian takes them. n
    // = 0 is skipped because that shift would be 64.
    if (n)
        storeBigEndian(item + 1, n, bits >> (64 - 8 * n));
    put(item, static_cast<size_t>(n) + 1);
}

void EncodedOutputStream::encodeCounted(uint8_t shortBase, uint8_t countBase, uint64_t length) {
    // Lengths past 32 bits have no form and are refused before anything is written.
    if (length > UINT32_MAX)
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to uint32");
    // Lengths up to 39 live in the code as shortBase + length. Longer ones take countBase plus the
    // number of length bytes, then the length big-endian: 40 is countBase + 1 then 0x28, and a
    // text of 300 (0x012C) is 70 0x01 0x2C. Since such a length exceeds 39, k is 1-4.
    if (length <= ShortLengthLimit) {
        writeByte(static_cast<uint8_t>(shortBase + length));
        return;
    }
    const int k = unsignedLength32(static_cast<uint32_t>(length));
    uint8_t header[5];
    header[0] = static_cast<uint8_t>(countBase + k);
    storeBigEndian(header + 1, k, length);
    put(header, static_cast<size_t>(k) + 1);
}

void EncodedOutputStream::encodeString(uint64_t length, const char* utf8) {
    // A null pointer is the Null item. A zero length with a pointer is the empty text, code 109,
    // and its pointer is never read.
    if (!utf8) {
        writeByte(CodeNull);
        return;
    }
    encodeCounted(CodeUtf8Length0, CodeUtf8Count0, length);
    if (length)
        put(reinterpret_cast<const uint8_t*>(utf8), static_cast<size_t>(length));
}

void EncodedOutputStream::encodeOpaque(uint64_t length, const void* bytes) {
    // There is no null case: a zero length writes code 149 alone, and bytes is never read.
    encodeCounted(CodeOpaqueLength0, CodeOpaqueCount0, length);
    if (length)
        put(static_cast<const uint8_t*>(bytes), static_cast<size_t>(length));
}

void EncodedOutputStream::encodeOpaqueReversed(uint64_t length, const void* bytes) {
    encodeCounted(CodeOpaqueLength0, CodeOpaqueCount0, length);
    const auto* source = static_cast<const uint8_t*>(bytes);
    // The bytes go out one at a time from last to first, under the same count header as
    // encodeOpaque.
    for (uint64_t i = length; i > 0; --i)
        writeByte(source[i - 1]);
}

void EncodedOutputStream::encodeBuffer(uint8_t shortBase, uint8_t countBase,
                                       const Stream* content) {
    // The count comes from getLength and the body from the segments' used bytes, so the two must
    // agree for a reader to find the next item. An absent or empty stream writes only the
    // zero-length code.
    const uint64_t length = content ? content->getLength() : 0;
    encodeCounted(shortBase, countBase, length);
    if (!length)
        return;
    for (const StreamSegment* segment = content->getBuffer()->head; segment;
         segment = segment->next)
        if (segment->used)
            put(segment->data, static_cast<size_t>(segment->used));
}

void EncodedOutputStream::encodeUtf8Buffer(const Stream* content) {
    encodeBuffer(CodeUtf8Length0, CodeUtf8Count0, content);
}

void EncodedOutputStream::encodeOpaqueBuffer(const Stream* content) {
    encodeBuffer(CodeOpaqueLength0, CodeOpaqueCount0, content);
}

void EncodedOutputStream::encodeLobId(uint8_t outerCode, int64_t lobId) {
    // At least one byte keeps the inner code within 52-59, as codes 8 and 9 expect. Id 0 goes out
    // as 8 52 0; a zero-byte form would be code 51, which is the small integer 31.
    const int n = std::max(1, signedLength(lobId));
    uint8_t item[10];
    item[0] = outerCode;
    item[1] = static_cast<uint8_t>(CodeIntLength0 + n);
    storeBigEndian(item + 2, n, static_cast<uint64_t>(lobId));
    put(item, static_cast<size_t>(n) + 2);
}

void EncodedOutputStream::encodeBlob(int64_t lobId) {
    encodeLobId(CodeBlobId, lobId);
}

void EncodedOutputStream::encodeClob(int64_t lobId) {
    encodeLobId(CodeClobId, lobId);
}

void EncodedOutputStream::encodeTemporal(uint8_t base, int64_t value, int32_t scale) {
    // At least one value byte is always sent, because with m = 0 a date would take code 200, the
    // UUID code. The layout is code, the scale's low byte, then the value, so a time of 5 at scale
    // 3 is 209 3 5.
    const int m = std::max(1, signedLength(value));
    uint8_t item[10];
    item[0] = static_cast<uint8_t>(base + m);
    item[1] = static_cast<uint8_t>(scale);
    storeBigEndian(item + 2, m, static_cast<uint64_t>(value));
    put(item, static_cast<size_t>(m) + 2);
}

void EncodedOutputStream::encodeScaledTime(int64_t value, int32_t scale) {
    encodeTemporal(CodeScaledTimeLength0, value, scale);
}

void EncodedOutputStream::encodeScaledDate(int64_t value, int32_t scale, SQLContext*) {
    encodeTemporal(CodeScaledDateLength0, value, scale);
}

void EncodedOutputStream::encodeScaledTimestamp(int64_t value, int32_t scale) {
    encodeTemporal(CodeScaledTimestampLength0, value, scale);
}

void EncodedOutputStream::encodeSmallCounted(uint8_t base, int64_t value, int maxLength,
                                             const char* tooLarge) {
    // Zero takes no bytes, only the base code. With a maxLength of 8 the check never fires,
    // because signedLength is at most 8, so the empty messages of the milliseconds and nanoseconds
    // forms are never raised.
    const int n = signedLength(value);
    if (n > maxLength)
        throw PlatformException(PlatformKind::MalformedData, "%s", tooLarge);
    uint8_t item[9];
    item[0] = static_cast<uint8_t>(base + n);
    storeBigEndian(item + 1, n, static_cast<uint64_t>(value));
    put(item, static_cast<size_t>(n) + 1);
}

void EncodedOutputStream::encodeBlobId(int64_t lobId) {
    // At most four bytes keeps the code within 189-193.
    encodeSmallCounted(CodeBlobIdLength0, lobId, 4,
                       "BlobId too large for encoding into the stream");
}

void EncodedOutputStream::encodeClobId(int64_t lobId) {
    encodeSmallCounted(CodeClobIdLength0, lobId, 4,
                       "ClobId too large for encoding into the stream");
}

void EncodedOutputStream::encodeMilliseconds(int64_t milliseconds) {
    encodeSmallCounted(CodeMillisecondsLength0, milliseconds, 8, "");
}

void EncodedOutputStream::encodeNanoseconds(int64_t nanoseconds) {
    encodeSmallCounted(CodeNanosecondsLength0, nanoseconds, 8, "");
}

void EncodedOutputStream::encodeTime(int64_t milliseconds) {
    // Codes 104-108 carry up to four bytes, so any value outside 32-bit signed range is refused.
    encodeSmallCounted(CodeTimeLength0, milliseconds, 4,
                       "Time too large for encoding into the stream.");
}

// Seventeen bytes: code 200, then data1 in four bytes and data2, data3 and data4 in two each, all
// big-endian, then the six node bytes as they stand.
void EncodedOutputStream::encodeUUID(const Uuid& uuid) {
    uint8_t item[17];
    item[0] = CodeUuid;
    storeBigEndian(item + 1, 4, uuid.data1);
    storeBigEndian(item + 5, 2, uuid.data2);
    storeBigEndian(item + 7, 2, uuid.data3);
    storeBigEndian(item + 9, 2, uuid.data4);
    std::memcpy(item + 11, uuid.node, 6);
    put(item, sizeof item);
}

void EncodedOutputStream::encodeLobStream(int32_t identifier, uint8_t kind, int64_t first,
                                          int64_t second) {
    // The identifier's bytes are counted as unsigned, so 0 gives code 226 with no bytes and a
    // negative identifier takes all 4. Kind, first and second then follow as plain integer items.
    const int k = unsignedLength32(static_cast<uint32_t>(identifier));
    uint8_t header[5];
    header[0] = static_cast<uint8_t>(CodeLobStream + k);
    storeBigEndian(header + 1, k, static_cast<uint32_t>(identifier));
    put(header, static_cast<size_t>(k) + 1);
    encodeInt(kind, 0);
    encodeInt(first, 0);
    encodeInt(second, 0);
}

void EncodedOutputStream::encodeSizedDecimal(int32_t scale, int sign, const uint8_t* magnitude,
                                             uint32_t length) {
    // The layout is 239, the scale's byte count s and its s bytes, the sign as one byte (-1 is
    // 0xFF), the magnitude's byte count t and its t bytes, then the magnitude. The header holds
    // the largest case, 1+1+4+1+1+4 = 12. Scale 25, sign -1 and 16 bytes give 239 1 25 0xFF 1 16
    // and the 16 bytes; scale 0 sends s = 0 and no scale bytes.
    const int s = unsignedLength32(static_cast<uint32_t>(scale));
    const int t = unsignedLength32(length);
    uint8_t header[12];
    size_t n = 0;
    header[n++] = CodeSizedDecimal;
    header[n++] = static_cast<uint8_t>(s);
    storeBigEndian(header + n, s, static_cast<uint32_t>(scale));
    n += static_cast<size_t>(s);
    header[n++] = static_cast<uint8_t>(static_cast<int8_t>(sign));
    header[n++] = static_cast<uint8_t>(t);
    storeBigEndian(header + n, t, length);
    n += static_cast<size_t>(t);
    put(header, n);
    if (length)
        put(magnitude, length);
}

namespace {

// The magnitude of a decimal as whole big-endian words: on the stack for
// the common sizes.
class MagnitudeBytes {
public:
    // The magnitude is exported straight into whichever buffer data() picks. Both choices test
    // length against the same 64 bytes, so later data() calls find the same bytes.
    explicit MagnitudeBytes(const ArbitraryDecimal& decimal) : length(decimal.magnitudeBytes()) {
        if (length > sizeof inlineBytes)
            heapBytes.resize(length);
        decimal.exportMagnitude(data());
    }
    uint8_t* data() noexcept {
        return length > sizeof inlineBytes ? heapBytes.data() : inlineBytes;
    }
    const uint32_t length;  // bytes, a multiple of 8

private:
    uint8_t inlineBytes[64];         // magnitudes of up to 8 words
    std::vector<uint8_t> heapBytes;  // longer ones
};

// The integer item carries the unscaled value in 64 bits with the scale beside it. A decimal
// beyond either limit needs a decimal form.
bool fitsIntegerItem(const ArbitraryDecimal& decimal) {
    return decimal.getScale() <= 19 && decimal.fitsInt64(0);
}

}  // namespace

void EncodedOutputStream::encodeArbitraryDecimal(const ArbitraryDecimal& decimal) {
    // Such a decimal is written as encodeInt writes its unscaled value and scale, so scale 0 and
    // value 5 becomes the single code 25.
    if (fitsIntegerItem(decimal)) {
        encodeInt(decimal.getInt64(), static_cast<int32_t>(decimal.getScale()));
        return;
    }
    // The one-byte form would cut the scale or the length to their low byte
    // and so send another number: refuse instead.
    if (decimal.getScale() > OneByteLimit || decimal.magnitudeBytes() > OneByteLimit)
        throw SQLEngine::SQLError(
            SqlCode::InvalidValue,
            "Numeric value %s does not fit the decimal form of the server's protocol version",
            decimal.toString().getString());
    MagnitudeBytes magnitude(decimal);
    // The header is 225, the scale, the sign as a byte (-1 is 0xFF), then the magnitude length.
    // The check above keeps both casts exact, so a scale over 255 or a magnitude of 256 bytes or
    // more never reaches this point.
    const uint8_t header[4] = {CodeDecimal, static_cast<uint8_t>(decimal.getScale()),
                               static_cast<uint8_t>(static_cast<int8_t>(decimal.sign())),
                               static_cast<uint8_t>(magnitude.length)};
    put(header, sizeof header);
    if (magnitude.length)
        put(magnitude.data(), magnitude.length);
}

void EncodedOutputStream::encodeArbitraryDecimal3(const ArbitraryDecimal& decimal) {
    if (fitsIntegerItem(decimal)) {
        encodeInt(decimal.getInt64(), static_cast<int32_t>(decimal.getScale()));
        return;
    }
    // There are no limits here, because the sized form counts the scale and the length in up to
    // four bytes each.
    MagnitudeBytes magnitude(decimal);
    encodeSizedDecimal(static_cast<int32_t>(decimal.getScale()), decimal.sign(), magnitude.data(),
                       magnitude.length);
}

void EncodedOutputStream::encodeScaledNumber(int64_t value, int32_t scale) {
    // The cast sends negative scales through the sized path too. Only 0-127 go to encodeInt, where
    // the scale becomes one byte.
    if (static_cast<uint32_t>(scale) <= 127) {
        encodeInt(value, scale);
        return;
    }
    // The sized decimal form of (value, scale), written without building the
    // decimal: one whole word of magnitude, the scale as it stands.
    uint8_t word[8];
    // Negating in unsigned arithmetic also handles INT64_MIN, whose magnitude 2^63 has no int64.
    const uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    storeBigEndian(word, 8, magnitude);
    // Zero sends sign 0 and no magnitude bytes. For -5 at scale 200 the item is 239, 2, 0x00 0xC8,
    // 0xFF, 1, 8, then seven zero bytes and 5, since unsignedLength32(200) is 2 and
    // unsignedLength32(8) is 1.
    encodeSizedDecimal(scale, value < 0 ? -1 : value > 0 ? 1 : 0, word, value ? 8 : 0);
}

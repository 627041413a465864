// EncodedInputStream: decoding wire items one at a time from a received payload.
#include "Encoding/EncodedInputStream.h"

#include <bit>
#include <cstring>
#include <vector>

#include "Encoding/WireCodes.h"
#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Types/ArbitraryDecimal.h"

using namespace WireCodes;

namespace {

// The signed big-endian value of n (0-8) bytes.
inline int64_t readSigned(const uint8_t* p, int n) noexcept {
    // Starts from all one-bits when the first byte's top bit is set, so the bytes shifted in are
    // sign-extended. For example, n = 2 with bytes FF 38 gives 0xFF38 widened, which is -200. With
    // n = 8 the seed is shifted out entirely.
    if (n == 0)
        return 0;
    uint64_t value = static_cast<int8_t>(p[0]) < 0 ? ~uint64_t{0} : 0;
    for (int i = 0; i < n; ++i)
        value = (value << 8) | p[i];
    return static_cast<int64_t>(value);
}

// Big-endian, with no sign extension; 01 00 gives 256.
inline uint64_t readUnsigned(const uint8_t* p, int n) noexcept {
    uint64_t value = 0;
    for (int i = 0; i < n; ++i)
        value = (value << 8) | p[i];
    return value;
}

}  // namespace

// decimal is owned here. buildDecimal allocates it the first time it is needed and reuses it after
// that.
EncodedInputStream::~EncodedInputStream() {
    delete decimal;
}

// Keeps a pointer to the bytes rather than copying them, so they must outlive the reads. Position
// goes back to the start and the current type is cleared.
void EncodedInputStream::setBuffer(const void* bytes, size_t size) noexcept {
    start = static_cast<const uint8_t*>(bytes);
    position = start;
    end = start + size;
    type = EsType::Unknown;
}

// Reinterprets the bits gathered by decode() as an IEEE double.
double EncodedInputStream::doubleValue() const noexcept {
    return std::bit_cast<double>(doubleBits);
}

// Sets position before throwing. It never returns, so callers read on after calling it as if the
// bytes were there.
void EncodedInputStream::overrun(const uint8_t* resume, const char* what, uint64_t need,
                                 uint64_t available) {
    // Past the part examined, but never past the end.
    position = resume < end && resume >= start ? resume : end;
    throw PlatformException(PlatformKind::BufferOverrun,
                            "Buffer overrun: %s%s (need: %u  available: %I64u)", esTypeName(type),
                            what, static_cast<uint32_t>(need), available);
}

// Reads one item at position. codeTypes gives the item's type. For fixed-size codes, codeLengths
// gives a size that is checked here once, so the cases below read those bytes without further
// checks, while variable-size cases check their own. On success, position moves past the item and
// the fields for its type hold the value.
EsType EncodedInputStream::decode() {
    if (position >= end)
        throw PlatformException(PlatformKind::BufferOverrun, "Buffer overrun: Buffer overrun");
    const uint8_t* p = position;
    const uint8_t code = *p++;
    type = codeTypes[code];
    const uint64_t available = static_cast<uint64_t>(end - p);
    const int fixed = codeLengths[code];
    if (fixed > 0 && available < static_cast<uint64_t>(fixed))
        overrun(p + fixed, " overrun", static_cast<uint64_t>(fixed), available);

    switch (code) {
    case 0:
        position = p;
        throw PlatformException(PlatformKind::MalformedData,
                                "Invalid data stream: Invalid code byte");
    case CodeNull:
    case CodeDebugBarrier:
        break;
    case CodeTrue:
        booleanValue = true;
        break;
    case CodeFalse:
        booleanValue = false;
        break;
    case CodeBlobId:
    case CodeClobId:
        decodeLobId(p);
        return type;
    // These codes hold small integers in the code byte itself, as the code minus 20. Code 10 is
    // -10, code 20 is 0 and code 51 is 31.
    case 10 ... 51:
        scale = 0;
        int32Value = code - 20;
        int64Value = int32Value;
        break;
    // These codes fill int32Value as well as int64Value; codes 56 to 59 set only int64Value.
    case 52 ... 55:
        scale = 0;
        int64Value = readSigned(p, code - CodeIntLength0);
        int32Value = static_cast<int32_t>(int64Value);
        p += code - CodeIntLength0;
        break;
    case 56 ... 59:
        scale = 0;
        int64Value = readSigned(p, code - CodeIntLength0);
        p += code - CodeIntLength0;
        break;
    // Scaled integers start with an unsigned scale byte, followed by the signed value bytes.
    case 60 ... 68:
        scale = p[0];
        int64Value = readSigned(p + 1, code - CodeScaledLength0);
        p += 1 + (code - CodeScaledLength0);
        break;
    case 69 ... 72:
        decodeCounted(p, code - CodeUtf8Count0);
        return type;
    case 73 ... 76:
        decodeCounted(p, code - CodeOpaqueCount0);
        return type;
    // The n bytes are the high-order bytes of the double's bits, and the missing low bytes are
    // zero. For example, n = 2 with bytes 3F F0 gives 0x3FF0000000000000, which is 1.0. n = 0
    // gives 0.0.
    case 77 ... 85: {
        const int n = code - CodeDoubleLength0;
        doubleBits = n ? readUnsigned(p, n) << (64 - 8 * n) : 0;
        p += n;
        break;
    }
    // The zero-length code carries the value 0 with scale 0; every longer form has scale 3. The
    // nanosecond codes below work the same way with scale 9.
    case 86 ... 94:
        scale = code == CodeMillisecondsLength0 ? 0 : 3;
        int64Value = readSigned(p, code - CodeMillisecondsLength0);
        p += code - CodeMillisecondsLength0;
        break;
    case 95 ... 103:
        scale = code == CodeNanosecondsLength0 ? 0 : 9;
        int64Value = readSigned(p, code - CodeNanosecondsLength0);
        p += code - CodeNanosecondsLength0;
        break;
    case 104 ... 108:
        scale = 3;
        int64Value = readSigned(p, code - CodeTimeLength0);
        p += code - CodeTimeLength0;
        break;
    // Short texts carry their length in the code, and data points into the buffer.
    case 109 ... 148:
        data = p;
        length = code - CodeUtf8Length0;
        p += length;
        break;
    case 149 ... 188:
        data = p;
        length = code - CodeOpaqueLength0;
        p += length;
        break;
    case 189 ... 193:
        scale = 0;
        int64Value = readSigned(p, code - CodeBlobIdLength0);
        p += code - CodeBlobIdLength0;
        break;
    case 194 ... 198:
        scale = 0;
        int64Value = readSigned(p, code - CodeClobIdLength0);
        p += code - CodeClobIdLength0;
        break;
    case CodeOldDecimal:
        position = p;
        throw PlatformException(PlatformKind::MalformedData,
                                "Invalid data stream: Attempt to read old bignum");
    case CodeUuid:
        uuid.data1 = static_cast<uint32_t>(readUnsigned(p, 4));
        uuid.data2 = static_cast<uint16_t>(readUnsigned(p + 4, 2));
        uuid.data3 = static_cast<uint16_t>(readUnsigned(p + 6, 2));
        uuid.data4 = static_cast<uint16_t>(readUnsigned(p + 8, 2));
        std::memcpy(uuid.node, p + 10, 6);
        p += 16;
        break;
    case 201 ... 208:
        scale = p[0];
        int64Value = readSigned(p + 1, code - CodeScaledDateLength0);
        p += 1 + (code - CodeScaledDateLength0);
        break;
    case 209 ... 216:
        scale = p[0];
        int64Value = readSigned(p + 1, code - CodeScaledTimeLength0);
        p += 1 + (code - CodeScaledTimeLength0);
        break;
    case 217 ... 224:
        scale = p[0];
        int64Value = readSigned(p + 1, code - CodeScaledTimestampLength0);
        p += 1 + (code - CodeScaledTimestampLength0);
        break;
    case CodeDecimal:
        decodeDecimal(p);
        return type;
    case 226 ... 230:
        position = p;
        throw PlatformException(PlatformKind::MalformedData,
                                "Invalid data stream: Attempt to read Lob Stream");
    // An array header carries only its element count; the elements follow as items of their own.
    case 231 ... 238: {
        const int n = code - CodeArrayLength0;
        scale = 0;
        int64Value = readSigned(p, n);
        p += n;
        // Every element takes at least its code byte: a count beyond the
        // bytes left cannot be honest, and would size an array on trust.
        const uint64_t left = static_cast<uint64_t>(end - p);
        if (int64Value < 0 || static_cast<uint64_t>(int64Value) > left)
            overrun(p, " count overrun", static_cast<uint64_t>(int64Value), left);
        break;
    }
    case CodeSizedDecimal:
        decodeSizedDecimal(p);
        return type;
    default:  // 4-7, 241-255
        position = p;
        throw PlatformException(PlatformKind::MalformedData,
                                "Invalid data stream: Unknown code byte %02x", code);
    }
    position = p;
    return type;
}

// Reads the integer that follows a LOB id code. Its bytes are checked against the end before
// readSigned touches them.
void EncodedInputStream::decodeLobId(const uint8_t* p) {
    const uint8_t inner = *p++;
    if (inner < 52 || inner > 59) {
        position = p;
        throw PlatformException(PlatformKind::MalformedData,
                                "Invalid data stream: incorrect LobId integer code %02x", inner);
    }
    const int n = inner - CodeIntLength0;
    const uint64_t available = static_cast<uint64_t>(end - p);
    if (available < static_cast<uint64_t>(n))
        overrun(p + n, " overrun", static_cast<uint64_t>(n), available);
    scale = 0;
    int64Value = readSigned(p, n);
    position = p + n;
}

// A big-endian count of countBytes bytes, then that many payload bytes, each part checked in turn.
// For example, countBytes = 2 with bytes 00 05 gives a 5-byte payload.
void EncodedInputStream::decodeCounted(const uint8_t* p, int countBytes) {
    uint64_t available = static_cast<uint64_t>(end - p);
    if (available < static_cast<uint64_t>(countBytes))
        overrun(p + countBytes, " count overrun", static_cast<uint64_t>(countBytes), available);
    const uint64_t size = readUnsigned(p, countBytes);
    p += countBytes;
    available -= static_cast<uint64_t>(countBytes);
    if (available < size)
        overrun(end, " overrun", size, available);
    data = p;
    length = size;
    position = p + size;
}

// The three header bytes are an unsigned scale (0–255), a signed sign byte and a one-byte
// magnitude size. Position moves past the item before buildDecimal, so a throw from buildDecimal
// leaves the stream at the next item.
void EncodedInputStream::decodeDecimal(const uint8_t* p) {
    uint64_t available = static_cast<uint64_t>(end - p);
    if (available < 3)
        overrun(p + 3, ":2 prequal overrun", 3, available);
    const int32_t decimalScale = p[0];
    const int sign = static_cast<int8_t>(p[1]);
    const uint64_t size = p[2];
    p += 3;
    available -= 3;
    if (available < size)
        overrun(end, ":2 overrun", size, available);
    position = p + size;
    buildDecimal(decimalScale, sign, p, size);
}

// The layout is: a scale-size byte (at most 4), a signed scale of that many bytes, a sign byte, a
// length-size byte (at most 4), a big-endian length, and then the magnitude.
void EncodedInputStream::decodeSizedDecimal(const uint8_t* p) {
    uint64_t available = static_cast<uint64_t>(end - p);
    if (available < 1)
        overrun(p + 1, ":3 scale overrun", 1, available);
    const uint8_t scaleSize = *p++;
    --available;
    if (scaleSize > 4) {
        position = p;
        throw PlatformException(PlatformKind::MalformedData,
                                "Invalid data stream: %s:3 invalid scale size %u", esTypeName(type),
                                static_cast<unsigned>(scaleSize));
    }
    if (available < scaleSize)
        overrun(p + scaleSize, ":3 scale overrun", scaleSize, available);
    const int64_t decimalScale = readSigned(p, scaleSize);
    p += scaleSize;
    available -= scaleSize;
    if (available < 2)
        overrun(p + 2, ":3 sign overrun", 2, available);
    const int sign = static_cast<int8_t>(p[0]);
    const uint8_t lengthSize = p[1];
    p += 2;
    available -= 2;
    if (lengthSize > 4) {
        position = p;
        throw PlatformException(PlatformKind::MalformedData,
                                "Invalid data stream: %s:3 invalid length size %u",
                                esTypeName(type), static_cast<unsigned>(lengthSize));
    }
    if (available < lengthSize)
        overrun(p + lengthSize, ":3 length overrun", lengthSize, available);
    const uint64_t size = readUnsigned(p, lengthSize);
    p += lengthSize;
    available -= lengthSize;
    if (available < size)
        overrun(end, ":3 overrun", size, available);
    position = p + size;
    buildDecimal(decimalScale, sign, p, size);
}

// Strips leading zero bytes, then left-pads the magnitude to whole 8-byte words for importWords.
// For example, 10 bytes get 6 zero bytes of padding, making 16 bytes or 2 words. Up to 64 bytes
// fit in inlineWords.
void EncodedInputStream::buildDecimal(int64_t decimalScale, int sign, const uint8_t* magnitude,
                                      uint64_t bytes) {
    // Leading zero bytes carry nothing; dropping them keeps the import to
    // the digits that are there.
    while (bytes && *magnitude == 0) {
        ++magnitude;
        --bytes;
    }
    // Left-padded to whole 8-byte words: on the stack for the common sizes.
    const uint64_t pad = (8 - bytes % 8) % 8;
    const uint64_t total = bytes + pad;
    uint8_t inlineWords[64];
    std::vector<uint8_t> heapWords;
    uint8_t* words = inlineWords;
    if (total > sizeof inlineWords) {
        heapWords.resize(static_cast<size_t>(total));
        words = heapWords.data();
    }
    std::memset(words, 0, static_cast<size_t>(pad));
    if (bytes)
        std::memcpy(words + pad, magnitude, static_cast<size_t>(bytes));
    if (!decimal)
        decimal = new ArbitraryDecimal();
    // A scale the value cannot carry within the digit limit: a negative one
    // multiplies the magnitude by a power of ten, a large one asks for more
    // fraction digits than a number may have.
    const int64_t limit = ArbitraryDecimal::DigitLimit;
    const auto nWords = static_cast<int32_t>(total / 8);
    // A zero magnitude is imported with scale 0 whatever scale was sent. A scale from 0 to the
    // digit limit is imported as it is.
    if (bytes == 0 || (decimalScale >= 0 && decimalScale <= limit)) {
        decimal->importWords(bytes ? static_cast<int32_t>(decimalScale) : 0, sign, nWords, words);
        return;
    }
    // A negative scale multiplies by a power of ten; a scale past the digit
    // limit asks for more fraction digits than a number may have.
    decimal->importWords(0, sign, nWords, words);
    // Any scale still positive here is past the limit. A negative scale fails when the digits plus
    // the zeros it adds exceed the limit. Otherwise the magnitude is multiplied by 10 to the power
    // of -scale, so magnitude 5 with scale -2 becomes 500.
    if (decimalScale > 0 || decimal->getDigitCount() - decimalScale > limit)
        throw SQLEngine::SQLError(SqlCode::InvalidValue, "Value too large for NUMBER: %sE%I64d",
                                  decimal->toString().getString(), -decimalScale);
    ArbitraryDecimal factor(10, 0);
    factor.power(static_cast<uint32_t>(-decimalScale));
    decimal->multiply(factor);
}

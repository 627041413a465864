// Integer sets on the wire: the bytes of small sets, round trips of large
// and sparse ones in both widths, hostile payloads, and the block padding
// test.
#include <gtest/gtest.h>

#include <roaring/roaring.hh>
#include <roaring/roaring64map.hh>

#include <cstdint>
#include <string>
#include <vector>

#include "Encoding/EncodedInputStream.h"
#include "Foundation/Exception.h"
#include "WireBytes.h"

namespace {

template <typename Set>
Bytes encode(const Set& set) {
    Encoder encoder;
    encoder.out.encodeBitmap(set);
    return encoder.bytes();
}

template <typename Set>
Set decodeAll(const Bytes& bytes) {
    EncodedInputStream in(bytes.data(), bytes.size());
    Set set;
    in.decodeBitmap(set);
    EXPECT_EQ(in.position, in.end);
    return set;
}

TEST(BitmapWire, SmallSetsAreACountThenAscendingIntegers) {
    const struct {
        std::vector<uint32_t> members;
        const char* bytes;
    } cases[] = {
        {{}, "14"},
        {{7}, "15 1B"},
        // Members go out ascending, each in its fewest bytes.
        {{4294967295u, 32, 0, 31}, "18 14 33 34 20 38 00 FF FF FF FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        Roaring set;
        for (uint32_t m : c.members)
            set.add(m);
        EXPECT_EQ(hexText(encode(set)), c.bytes);
        EXPECT_EQ(decodeAll<Roaring>(hexBytes(c.bytes)), set);
    }
}

TEST(BitmapWire, LargeSetsRoundTripInBothWidths) {
    Roaring dense;
    dense.addRange(100, 20100);  // runs, as compressed bitmaps keep them
    for (uint32_t m : {0u, 65535u, 65536u, 100000000u, 4294967295u})
        dense.add(m);
    EXPECT_EQ(decodeAll<Roaring>(encode(dense)), dense);

    Roaring64Map wide;
    for (uint64_t m = (uint64_t{1} << 33); m < (uint64_t{1} << 33) + 5000; ++m)
        wide.add(m);
    for (uint64_t m : {uint64_t{0}, uint64_t{4294967295u}, uint64_t{1} << 32,
                       (uint64_t{1} << 40) + 5, uint64_t{1} << 63, UINT64_MAX})
        wide.add(m);
    const Bytes bytes = encode(wide);
    EXPECT_EQ(decodeAll<Roaring64Map>(bytes), wide);
    EXPECT_EQ(decodeAll<Roaring64Map>(encode(Roaring64Map())).cardinality(), 0u);
    // Members beyond 63 bits travel as negative integers: UINT64_MAX is -1.
    Roaring64Map top;
    top.add(UINT64_MAX);
    EXPECT_EQ(hexText(encode(top)), "15 13");
}

TEST(BitmapWire, DecodingAddsToTheSetAndIgnoresDuplicates) {
    Roaring set;
    set.add(42);
    const Bytes bytes = hexBytes("17 15 15 16");  // 1, 1, 2
    EncodedInputStream in(bytes.data(), bytes.size());
    in.decodeBitmap(set);
    EXPECT_EQ(set.cardinality(), 3u);
    EXPECT_TRUE(set.contains(1) && set.contains(2) && set.contains(42));
}

// The failure of decoding the payload into a set holding 42, or "" when it
// decodes; *members is the set's size afterwards.
template <typename Set>
std::string failureOf(const Bytes& bytes, int* kind, uint64_t* members) {
    EncodedInputStream in(bytes.data(), bytes.size());
    Set set;
    set.add(uint32_t{42});
    *kind = 0;
    try {
        in.decodeBitmap(set);
    } catch (const PlatformException& e) {
        *kind = e.getKind();
        EXPECT_LE(in.position, in.end);
        *members = set.cardinality();
        return e.getMessage();
    }
    *members = set.cardinality();
    return "";
}

TEST(BitmapWire, HostilePayloadsGiveDecoderErrors) {
    constexpr const char* narrowOnly = "Invalid data stream: Bitmap member out of range";
    constexpr const char* overrun = "Buffer overrun: Buffer overrun";
    const struct {
        const char* bytes;
        int kind;
        const char* message;      // both widths, unless the 64-bit form takes it
        const char* wideMessage;  // "" when the 64-bit form decodes the payload
        uint64_t added;           // members read before the failure, which stay
    } cases[] = {
        {"", 48, overrun, nullptr, 0},
        {"6D", 8, "Invalid data stream: Invalid bitmap count", nullptr, 0},  // a text
        {"13", 8, "Invalid data stream: Invalid bitmap count", nullptr, 0},  // -1
        // A count beyond the payload: the members that are there, then its end.
        {"17 15", 48, overrun, nullptr, 1},
        {"38 00 80 00 00 00 15 16", 48, overrun, nullptr, 2},
        {"15 6D", 8, "Invalid data stream: Invalid bitmap member", nullptr, 0},
        {"15 3D 01 05", 8, "Invalid data stream: Invalid bitmap member", nullptr, 0},  // scaled
        {"15 34", 48, "Buffer overrun: EsType::Int32 overrun (need: 1  available: 0)", nullptr, 0},
        {"15 00", 8, "Invalid data stream: Invalid code byte", nullptr, 0},
        // Fit a 64-bit set (-1 is UINT64_MAX there), not a 32-bit one.
        {"15 13", 8, narrowOnly, "", 0},
        {"16 15 38 01 00 00 00 00", 8, narrowOnly, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Bytes bytes = hexBytes(c.bytes);
        int kind = 0;
        uint64_t members = 0;
        const std::string narrow = failureOf<Roaring>(bytes, &kind, &members);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(narrow, c.message);
        EXPECT_EQ(members, 1 + c.added);
        const std::string wide = failureOf<Roaring64Map>(bytes, &kind, &members);
        EXPECT_EQ(kind, c.wideMessage ? 0 : c.kind);
        EXPECT_EQ(wide, c.wideMessage ? c.wideMessage : c.message);
        if (!c.wideMessage) {
            EXPECT_EQ(members, 1 + c.added);
        }
    }
    // The 64-bit set takes -1 as the largest member, as it is sent.
    const Bytes top = hexBytes("15 13");
    EncodedInputStream in(top.data(), top.size());
    Roaring64Map set;
    in.decodeBitmap(set);
    EXPECT_TRUE(set.contains(UINT64_MAX));
    EXPECT_EQ(set.cardinality(), 1u);
}

TEST(BitmapWire, BlockPaddingLooksAtTheBlockOfTheLastByteRead) {
    // Three blocks: data at the start of the first and inside the third.
    Bytes bytes(1536, 0);
    bytes[0] = 0x15;
    bytes[1100] = 0x16;
    const struct {
        size_t position;
        uint64_t offset;
        bool padding;
    } cases[] = {
        {1536, 0, true},        // at the end
        {0, 0, false},          // nothing read: the first block
        {513, 0, true},         // the second block is all zero
        {513, 256, true},       // blocks shifted: bytes 256-767
        {1025, 0, false},       // the third block holds data
        {1025, 100, false},     // bytes 924-1435
        {1025, 436, true},      // bytes 588-1099
        {2, 511, true},         // bytes 1-512, clipped to the buffer
        {2, UINT64_MAX, true},  // the same shift, 511 modulo the block
        {1500, 0, false},       // bytes 1024-1535
        {1500, 435, true},      // bytes 1101-1612, clipped to 1535
        {1500, 436, false},     // bytes 1100-1611
        {1, 0, false},          // the item just read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " offset " + std::to_string(c.offset));
        EncodedInputStream in(bytes.data(), bytes.size());
        in.position = in.start + c.position;
        EXPECT_EQ(in.isBlockPadding(c.offset), c.padding);
    }
    // Reading up to a zero code byte: an error, then padding in its block.
    Bytes padded = {0x15};
    padded.resize(1024, 0);
    EncodedInputStream in(padded.data(), padded.size());
    in.decode();
    in.position = in.start + 512;
    EXPECT_THROW(in.decode(), PlatformException);
    EXPECT_TRUE(in.isBlockPadding(0));
}

}  // namespace

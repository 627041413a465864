// The documented byte forms of the wire encoding, written and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "Encoding/EncodedInputStream.h"
#include "Types/ArbitraryDecimal.h"
#include "WireBytes.h"

namespace {

// An example pairs a writer call and the bytes it must produce with what
// EncodedInputStream::decode must report for those bytes. `integer` and `scale` are checked only
// for the types listed in the switch below.
struct Example {
    const char* what;
    std::function<void(EncodedOutputStream&)> write;
    const char* bytes;
    EsType type;      // what the bytes decode to
    int64_t integer;  // int64Value for integer-like items
    int32_t scale;    // scale for items that have one
};

// text39 is the longest text written with a one-byte header; from 40 bytes on, the header grows.
// 128 and 300 check longer lengths in the wider form.
const std::string text39(39, 'x'), text40(40, 'y'), text128(128, 'z'), text300(300, 'w');

// Each body byte is appended as " %02X". The unsigned char cast keeps every byte to exactly two
// hex digits.
std::string textItem(const char* header, const std::string& body) {
    std::string out = header;
    for (char c : body) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
        out += hex;
    }
    return out;
}

// Each example is written through a fresh Encoder and compared as hex. The expected bytes are then
// decoded on their own, and the stream must stop exactly at their end, so the item uses all of its
// bytes and no more.
TEST(WireExamples, WrittenAndReadAsDocumented) {
    const std::string t39 = textItem("94", text39), t40 = textItem("45 28", text40),
                      t128 = textItem("46 00 80", text128), t300 = textItem("46 01 2C", text300);
    // The table pins several boundaries. Integers -10 through 31 take one byte, while 32 and -11
    // need a second. A decimal 1.5 comes back as a plain Scaled item in both forms. Scale 127
    // still fits a Scaled item, but scale 128 and scale -2 switch to the sized ArbitraryDecimal
    // form.
    const Example examples[] = {
        {"0", [](auto& o) { o.encodeInt(0, 0); }, "14", EsType::Int32, 0, 0},
        {"31", [](auto& o) { o.encodeInt(31, 0); }, "33", EsType::Int32, 31, 0},
        {"32", [](auto& o) { o.encodeInt(32, 0); }, "34 20", EsType::Int32, 32, 0},
        {"-10", [](auto& o) { o.encodeInt(-10, 0); }, "0A", EsType::Int32, -10, 0},
        {"-11", [](auto& o) { o.encodeInt(-11, 0); }, "34 F5", EsType::Int32, -11, 0},
        {"-1", [](auto& o) { o.encodeInt(-1, 0); }, "13", EsType::Int32, -1, 0},
        {"128", [](auto& o) { o.encodeInt(128, 0); }, "35 00 80", EsType::Int32, 128, 0},
        {"int64 min", [](auto& o) { o.encodeInt(INT64_MIN, 0); }, "3B 80 00 00 00 00 00 00 00",
         EsType::Int64, INT64_MIN, 0},
        {"12345 scale 2", [](auto& o) { o.encodeInt(12345, 2); }, "3E 02 30 39", EsType::Scaled,
         12345, 2},
        {"0 scale 2", [](auto& o) { o.encodeInt(0, 2); }, "3C 02", EsType::Scaled, 0, 2},
        {"0.0", [](auto& o) { o.encodeDouble(0.0); }, "4D", EsType::Double, 0, 0},
        {"1.0", [](auto& o) { o.encodeDouble(1.0); }, "4F 3F F0", EsType::Double, 0, 0},
        {"-0.0", [](auto& o) { o.encodeDouble(-0.0); }, "4E 80", EsType::Double, 0, 0},
        {"full double",
         [](auto& o) { o.encodeDouble(std::bit_cast<double>(0x3FF0000000000001ULL)); },
         "55 3F F0 00 00 00 00 00 01", EsType::Double, 0, 0},
        {"abc", [](auto& o) { o.encodeString(3, "abc"); }, "70 61 62 63", EsType::Utf8, 0, 0},
        {"null text", [](auto& o) { o.encodeString(0, nullptr); }, "01", EsType::Null, 0, 0},
        {"empty opaque", [](auto& o) { o.encodeOpaque(0, ""); }, "95", EsType::Opaque, 0, 0},
        {"true", [](auto& o) { o.writeByte(2); }, "02", EsType::Boolean, 0, 0},
        {"false", [](auto& o) { o.writeByte(3); }, "03", EsType::Boolean, 0, 0},
        {"blob 5", [](auto& o) { o.encodeBlob(5); }, "08 34 05", EsType::Blob, 5, 0},
        {"blob 0", [](auto& o) { o.encodeBlob(0); }, "08 34 00", EsType::Blob, 0, 0},
        {"clob -1", [](auto& o) { o.encodeClob(-1); }, "09 34 FF", EsType::Clob, -1, 0},
        {"date 0", [](auto& o) { o.encodeScaledDate(0, 0, nullptr); }, "C9 00 00",
         EsType::ScaledDate, 0, 0},
        {"timestamp 1 scale 6", [](auto& o) { o.encodeScaledTimestamp(1, 6); }, "D9 06 01",
         EsType::ScaledTimestamp, 1, 6},
        {"time 1 scale 3", [](auto& o) { o.encodeScaledTime(1, 3); }, "D1 03 01",
         EsType::ScaledTime, 1, 3},
        {"decimal 1.5", [](auto& o) { o.encodeArbitraryDecimal(ArbitraryDecimal(15, 1)); },
         "3D 01 0F", EsType::Scaled, 15, 1},
        {"decimal 1.5 sized", [](auto& o) { o.encodeArbitraryDecimal3(ArbitraryDecimal(15, 1)); },
         "3D 01 0F", EsType::Scaled, 15, 1},
        {"1 scale 20 sized", [](auto& o) { o.encodeArbitraryDecimal3(ArbitraryDecimal(1, 20)); },
         "EF 01 14 01 01 08 00 00 00 00 00 00 00 01", EsType::ArbitraryDecimal, 0, 0},
        {"0 scale 25 sized", [](auto& o) { o.encodeArbitraryDecimal3(ArbitraryDecimal(0, 25)); },
         "EF 01 19 00 00", EsType::ArbitraryDecimal, 0, 0},
        {"1 scale 20 one-byte", [](auto& o) { o.encodeArbitraryDecimal(ArbitraryDecimal(-1, 20)); },
         "E1 14 FF 08 00 00 00 00 00 00 00 01", EsType::ArbitraryDecimal, 0, 0},
        {"scaled number scale 127", [](auto& o) { o.encodeScaledNumber(7, 127); }, "3D 7F 07",
         EsType::Scaled, 7, 127},
        {"scaled number scale 128", [](auto& o) { o.encodeScaledNumber(7, 128); },
         "EF 02 00 80 01 01 08 00 00 00 00 00 00 00 07", EsType::ArbitraryDecimal, 0, 0},
        {"scaled number scale -2", [](auto& o) { o.encodeScaledNumber(-7, -2); },
         "EF 04 FF FF FF FE FF 01 08 00 00 00 00 00 00 00 07", EsType::ArbitraryDecimal, 0, 0},
        {"blob id 0", [](auto& o) { o.encodeBlobId(0); }, "BD", EsType::Blob, 0, 0},
        {"clob id 300", [](auto& o) { o.encodeClobId(300); }, "C4 01 2C", EsType::Clob, 300, 0},
        {"milliseconds 0", [](auto& o) { o.encodeMilliseconds(0); }, "56", EsType::Milliseconds, 0,
         0},
        {"milliseconds -2", [](auto& o) { o.encodeMilliseconds(-2); }, "57 FE",
         EsType::Milliseconds, -2, 3},
        {"nanoseconds 0", [](auto& o) { o.encodeNanoseconds(0); }, "5F", EsType::Nanoseconds, 0, 0},
        {"nanoseconds 256", [](auto& o) { o.encodeNanoseconds(256); }, "61 01 00",
         EsType::Nanoseconds, 256, 9},
        {"time 0", [](auto& o) { o.encodeTime(0); }, "68", EsType::Time, 0, 3},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.what);
        Encoder encoder;
        e.write(encoder.out);
        const Bytes expected = hexBytes(e.bytes);
        EXPECT_EQ(hexText(encoder.bytes()), hexText(expected));

        EncodedInputStream in(expected.data(), expected.size());
        EXPECT_EQ(in.decode(), e.type);
        EXPECT_EQ(in.position, in.end);
        switch (e.type) {
        // Int32 items also fill int64Value. The fallthrough checks both fields, plus a scale of 0.
        case EsType::Int32:
            EXPECT_EQ(in.int32Value, e.integer);
            [[fallthrough]];
        case EsType::Int64:
        case EsType::Scaled:
        case EsType::Blob:
        case EsType::Clob:
        case EsType::ScaledDate:
        case EsType::ScaledTime:
        case EsType::ScaledTimestamp:
        case EsType::Milliseconds:
        case EsType::Nanoseconds:
        case EsType::Time:
            EXPECT_EQ(in.int64Value, e.integer);
            // Zero-valued milliseconds and nanoseconds are expected with scale 0, while the
            // non-zero ones carry 3 and 9. Time 0 still reports 3.
            EXPECT_EQ(in.scale, e.scale);
            break;
        // Double, Utf8, Null, Opaque, Boolean and ArbitraryDecimal items are checked only by type
        // and by consuming every byte.
        default:
            break;
        }
    }
    // Texts across the short form's limit.
    const std::pair<const std::string*, const std::string*> texts[] = {
        {&text39, &t39}, {&text40, &t40}, {&text128, &t128}, {&text300, &t300}};
    for (const auto& [body, item] : texts) {
        SCOPED_TRACE(body->size());
        Encoder encoder;
        encoder.out.encodeString(body->size(), body->data());
        EXPECT_EQ(hexText(encoder.bytes()), hexText(hexBytes(*item)));
        const Bytes bytes = hexBytes(*item);
        EncodedInputStream in(bytes.data(), bytes.size());
        ASSERT_EQ(in.decode(), EsType::Utf8);
        // The decoded text is taken by `in.length`, because `in.data` points into the item and is
        // not NUL-terminated.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.data), in.length), *body);
    }
}

// Per the comment above, all three items must read as -1.23: the one-byte magnitude in the E1
// form, its eight-byte padded form, and the EF form.
TEST(WireExamples, DecodedFieldsOfOtherItems) {
    // A one-byte magnitude in the one-byte decimal form reads as the padded one.
    for (const char* item :
         {"E1 02 FF 01 7B", "E1 02 FF 08 00 00 00 00 00 00 00 7B", "EF 01 02 FF 01 01 7B"}) {
        SCOPED_TRACE(item);
        const Bytes bytes = hexBytes(item);
        EncodedInputStream in(bytes.data(), bytes.size());
        ASSERT_EQ(in.decode(), EsType::ArbitraryDecimal);
        EXPECT_STREQ(in.getDecimal()->toString().getString(), "-1.23");
    }
    const Bytes uuid = hexBytes("C8 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10");
    EncodedInputStream in(uuid.data(), uuid.size());
    ASSERT_EQ(in.decode(), EsType::UUID);
    // The 16 bytes after C8 split big-endian: four into data1, two each into data2, data3 and
    // data4, and six into node (0x0B through 0x10).
    EXPECT_EQ(in.uuid.data1, 0x01020304u);
    EXPECT_EQ(in.uuid.data2, 0x0506u);
    EXPECT_EQ(in.uuid.data3, 0x0708u);
    EXPECT_EQ(in.uuid.data4, 0x090Au);
    EXPECT_EQ(in.uuid.node[0], 0x0B);
    EXPECT_EQ(in.uuid.node[5], 0x10);
    Encoder encoder;
    // Re-encoding the decoded fields must reproduce all 17 input bytes.
    encoder.out.encodeUUID(in.uuid);
    EXPECT_EQ(encoder.bytes(), uuid);
}

}  // namespace

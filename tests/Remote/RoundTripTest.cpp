// Encode then decode gives back the same kind and value at the boundaries,
// and skipping each item lands on the next one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Encoding/EncodedInputStream.h"
#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"
#include "Types/ArbitraryDecimal.h"
#include "WireBytes.h"

namespace {

// One encoded value under test: `write` puts it on the stream, `type` is the kind `decode` must
// report, and `check` inspects the decoded fields afterwards. `check` may be empty, and the
// round-trip test then skips it.
struct Item {
    std::string what;
    std::function<void(EncodedOutputStream&)> write;
    std::function<void(const EncodedInputStream&)> check;
    EsType type;
};

std::vector<Item> boundaryItems() {
    std::vector<Item> items;
    // Adds one integer item and captures `v`, `scale` and `type` by value so each stored lambda
    // keeps its own numbers. `int32Value` is checked only when the expected kind is Int32.
    auto integer = [&](int64_t v, int32_t scale, EsType type) {
        items.push_back({"int " + std::to_string(v) + " scale " + std::to_string(scale),
                         [=](EncodedOutputStream& o) { o.encodeInt(v, scale); },
                         [=](const EncodedInputStream& in) {
                             EXPECT_EQ(in.int64Value, v);
                             EXPECT_EQ(in.scale, scale);
                             if (type == EsType::Int32) {
                                 EXPECT_EQ(in.int32Value, v);
                             }
                         },
                         type});
    };
    // Values on both sides of several small thresholds and the int32 extremes, all with scale 0.
    // Each must come back as Int32 with `int32Value` equal to the written value.
    for (int64_t v :
         {int64_t{0}, int64_t{-10}, int64_t{31}, int64_t{32}, int64_t{-11}, int64_t{127},
          int64_t{-128}, int64_t{128}, int64_t{-129}, int64_t{INT32_MAX}, int64_t{INT32_MIN}})
        integer(v, 0, EsType::Int32);
    // One past each int32 extreme, plus the int64 extremes: these must be reported as Int64, not
    // Int32.
    for (int64_t v : {int64_t{INT32_MAX} + 1, int64_t{INT32_MIN} - 1, INT64_MAX, INT64_MIN})
        integer(v, 0, EsType::Int64);
    // A nonzero scale makes every one of these Scaled, even 0 and 1. Scale 255 is the largest
    // tried.
    for (int64_t v : {int64_t{0}, int64_t{1}, INT64_MAX, INT64_MIN})
        for (int32_t scale : {1, 9, 255})
            integer(v, scale, EsType::Scaled);

    // Covers both zeros, a subnormal, the largest finite double, both infinities and a NaN.
    for (double d : {0.0, -0.0, 1.0, -1.5, 1e-300, std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::denorm_min(), double{INFINITY}, -double{INFINITY},
                     double{NAN}}) {
        items.push_back({"double " + std::to_string(d),
                         [=](EncodedOutputStream& o) { o.encodeDouble(d); },
                         [=](const EncodedInputStream& in) {
                             // Comparing raw bits is needed here: `==` would treat -0.0 and 0.0 as
                             // equal and a NaN as unequal to itself.
                             EXPECT_EQ(in.doubleBits, std::bit_cast<uint64_t>(d));
                             EXPECT_EQ(std::signbit(in.doubleValue()), std::signbit(d));
                         },
                         EsType::Double});
    }
    // Lengths on both sides of several thresholds, with 70000 past what 16 bits can count. Every
    // length is used for both a text item and an opaque item.
    for (size_t n : {size_t{0}, size_t{39}, size_t{40}, size_t{127}, size_t{128}, size_t{255},
                     size_t{256}, size_t{70000}}) {
        // The fill character depends on the length, so an item decoded with a neighbour's length
        // shows up as wrong text. For example, n = 40 gives 'a' + 14 = 'o'.
        const std::string text(n, static_cast<char>('a' + n % 26));
        items.push_back(
            {"text " + std::to_string(n),
             [=](EncodedOutputStream& o) { o.encodeString(n, text.data()); },
             [=](const EncodedInputStream& in) {
                 EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.data), in.length), text);
             },
             EsType::Utf8});
        items.push_back(
            {"opaque " + std::to_string(n),
             [=](EncodedOutputStream& o) { o.encodeOpaque(n, text.data()); },
             [=](const EncodedInputStream& in) {
                 EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.data), in.length), text);
             },
             EsType::Opaque});
    }
    // Both decimal forms; the one-byte form only where the value fits it.
    for (const char* text : {"12345678901234567890.5", "-0.000000000000000000001",
                             "99999999999999999999", "-123456789012345678901234567890.123456789"}) {
        // The expected text is the decimal's own `toString` after parsing, not the source literal,
        // so the check does not depend on how the literal was written.
        ArbitraryDecimal d;
        d.parse(text, std::strlen(text));
        const std::string shown = d.toString().getString();
        // Each value is written once in the one-byte form and once in the sized form. Both must
        // decode as ArbitraryDecimal with the same text.
        for (bool sized : {false, true})
            items.push_back({std::string(sized ? "sized " : "one-byte ") + text,
                             [=](EncodedOutputStream& o) {
                                 sized ? o.encodeArbitraryDecimal3(d) : o.encodeArbitraryDecimal(d);
                             },
                             [=](const EncodedInputStream& in) {
                                 EXPECT_STREQ(in.getDecimal()->toString().getString(),
                                              shown.c_str());
                             },
                             EsType::ArbitraryDecimal});
    }
    // Dates, times and timestamps at several scales.
    for (int64_t v : {int64_t{0}, int64_t{-1}, int64_t{1702512000}, int64_t{-62135596800},
                      INT64_MAX, INT64_MIN})
        for (int32_t scale : {0, 3, 6, 9}) {
            // One check is shared by the date, time and timestamp items for the same `v` and
            // `scale`. Each must give back the value and the scale unchanged.
            auto check = [=](const EncodedInputStream& in) {
                EXPECT_EQ(in.int64Value, v);
                EXPECT_EQ(in.scale, scale);
            };
            items.push_back({"date",
                             [=](EncodedOutputStream& o) { o.encodeScaledDate(v, scale, nullptr); },
                             check, EsType::ScaledDate});
            items.push_back({"time", [=](EncodedOutputStream& o) { o.encodeScaledTime(v, scale); },
                             check, EsType::ScaledTime});
            items.push_back({"timestamp",
                             [=](EncodedOutputStream& o) { o.encodeScaledTimestamp(v, scale); },
                             check, EsType::ScaledTimestamp});
        }
    // For blobs and clobs the item is only an int64 id, checked through `int64Value`.
    for (int64_t id : {int64_t{0}, int64_t{-1}, int64_t{255}, INT64_MAX, INT64_MIN}) {
        auto check = [=](const EncodedInputStream& in) { EXPECT_EQ(in.int64Value, id); };
        items.push_back(
            {"blob", [=](EncodedOutputStream& o) { o.encodeBlob(id); }, check, EsType::Blob});
        items.push_back(
            {"clob", [=](EncodedOutputStream& o) { o.encodeClob(id); }, check, EsType::Clob});
    }
    // No check: only the reported kind, Null, is verified.
    items.push_back({"null", [](EncodedOutputStream& o) { o.encodeString(0, nullptr); }, nullptr,
                     EsType::Null});
    // A single raw byte with no encoder call; the decoder must read it as Boolean with
    // `booleanValue` set.
    items.push_back({"true", [](EncodedOutputStream& o) { o.writeByte(2); },
                     [](const EncodedInputStream& in) { EXPECT_TRUE(in.booleanValue); },
                     EsType::Boolean});
    // A negative scale multiplies: 12 at scale -5 is 12 × 10^5, shown as "1200000", and it decodes
    // as an ArbitraryDecimal.
    items.push_back({"scaled number -5",
                     [](EncodedOutputStream& o) { o.encodeScaledNumber(12, -5); },
                     [](const EncodedInputStream& in) {
                         EXPECT_STREQ(in.getDecimal()->toString().getString(), "1200000");
                     },
                     EsType::ArbitraryDecimal});
    return items;
}

// Every item is written back to back into one stream, then read in the same order. This catches
// any decoder that reads too much or too little of a value.
TEST(RoundTrip, EachItemReadsBackAndSkipsToTheNext) {
    const std::vector<Item> items = boundaryItems();
    Encoder encoder;
    std::vector<size_t> starts;
    for (const Item& item : items) {
        // The stream length before each write is that item's start offset, recorded for the
        // position check below.
        starts.push_back(encoder.stream.getLength());
        item.write(encoder.out);
    }
    const Bytes bytes = encoder.bytes();
    EncodedInputStream in(bytes.data(), bytes.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].what);
        // The reader must sit exactly on this item's start, so the previous `decode` consumed
        // exactly one value.
        ASSERT_EQ(in.position - bytes.data(), static_cast<ptrdiff_t>(starts[i]));
        // `skipValue` works out where the value ends from the current position, without moving it.
        // The next two lines require `decode` to stop at that same place.
        const uint8_t* skipped = EncodedInputStream::skipValue(in.position);
        ASSERT_EQ(in.decode(), items[i].type);
        EXPECT_EQ(skipped, in.position);
        if (items[i].check)
            items[i].check(in);
    }
    // After the last item, no bytes may be left over.
    EXPECT_EQ(in.position, in.end);
}

TEST(RoundTrip, OneByteDecimalFormRefusesWhatItCannotCarry) {
    // Scale past 255, or a magnitude past 255 bytes: an error, never another
    // number on the wire. The sized form carries both.
    ArbitraryDecimal smallScaleHuge;
    // 700 digits is far past what 255 bytes of magnitude can hold: 255 bytes carry at most about
    // 614 decimal digits.
    const std::string digits(700, '7');
    smallScaleHuge.setFromText(digits.c_str());
    // Read as in the other tests, this is 1 × 10^-300, whose scale of 300 is over the 255 the
    // one-byte form allows.
    ArbitraryDecimal largeScale(1, 300);
    for (const ArbitraryDecimal* d : {&smallScaleHuge, &largeScale}) {
        Encoder encoder;
        if (auto caught = catchSqlError([&] { encoder.out.encodeArbitraryDecimal(*d); })) {
            EXPECT_EQ(caught->code, -5);
        } else {
            ADD_FAILURE() << "no error";
        }
        // A refused encode must leave the stream empty, so the sized write below starts on a clean
        // stream.
        EXPECT_EQ(encoder.stream.getLength(), 0u);
        encoder.out.encodeArbitraryDecimal3(*d);
        const Bytes bytes = encoder.bytes();
        EncodedInputStream in(bytes.data(), bytes.size());
        ASSERT_EQ(in.decode(), EsType::ArbitraryDecimal);
        // `compare` returning 0 means the sized form carried the exact value that the one-byte
        // form refused.
        EXPECT_EQ(in.getDecimal()->compare(*d), 0);
    }
}

TEST(RoundTrip, DecimalsBeyondTheDigitLimitAreRefused) {
    // A scale no number can carry, and a magnitude past 25000 digits.
    Bytes hugeScale = hexBytes("EF 04 7F FF FF FF 01 01 01 07");
    Bytes hugeMagnitude = hexBytes("EF 00 01 02 2A F8");  // 11000 bytes follow
    // The length the prefix announces is appended as 0xFF bytes, so the refusal comes from the
    // digit limit and not from input running out.
    hugeMagnitude.resize(hugeMagnitude.size() + 11000, 0xFF);
    for (const Bytes* bytes : {&hugeScale, &hugeMagnitude}) {
        EncodedInputStream in(bytes->data(), bytes->size());
        if (auto caught = catchSqlError([&] { in.decode(); })) {
            EXPECT_EQ(caught->code, -5);
            // `rfind` with position 0 checks only the start of the text, so this asserts that the
            // message begins with the prefix.
            EXPECT_EQ(std::string(caught->text()).rfind("Value too large for NUMBER: ", 0), 0u);
        } else {
            ADD_FAILURE() << "no error";
        }
    }
}

}  // namespace

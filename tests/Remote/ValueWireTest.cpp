// Values read from and written to the wire.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Encoding/EncodedInputStream.h"
#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"
#include "Types/Enum.h"
#include "Types/SQLBlob.h"
#include "Types/Value.h"
#include "WireBytes.h"

namespace {

// Runs the action and renders any SQL error it raises as "<code> <message>", for example "-44
// invalid UTF-8 code sequence". An empty result means nothing was caught, so comparing it against
// an expected message also fails when the action does not throw.
std::string errorOf(const std::function<void()>& action) {
    auto caught = catchSqlError(action);
    return caught ? std::to_string(caught->code) + " " + caught->message : "";
}

TEST(ValueWire, ItemsBecomeValues) {
    // The value and scale are compared against whichever store member the decoded type uses. The
    // first case shows normalisation: its comment's 1500 at scale 2 is expected back as 15 at
    // scale 0, with the trailing zeros dropped from the scale.
    const struct {
        const char* bytes;
        Type type;
        int64_t value;
        int32_t scale;
    } cases[] = {
        {"3E 02 05 DC", Type::BigInt, 15, 0},  // 1500 at scale 2
        {"1B", Type::Integer, 7, 0},
        {"36 01 00 00", Type::Integer, 65536, 0},
        {"38 01 00 00 00 00", Type::BigInt, 4294967296, 0},
        {"58 01 00", Type::Date, 256, 3},       // milliseconds
        {"61 01 00", Type::Timestamp, 256, 9},  // nanoseconds
        {"69 05", Type::Time, 5, 3},
        {"CA 06 01 00", Type::Date, 256, 6},
        {"D2 00 01 00", Type::Time, 256, 0},
        {"D9 09 FF", Type::Timestamp, -1, 9},
        {"BE 07", Type::Blob, 7, 0},
        {"09 34 07", Type::Clob, 7, 0},
    };
    for (const auto& c : cases) {
        // The hex text is put in the trace so that a failing assertion names the item that caused
        // it.
        SCOPED_TRACE(c.bytes);
        const Bytes bytes = hexBytes(c.bytes);
        EncodedInputStream in(bytes.data(), bytes.size());
        Value v;
        v.readFromStream(&in);
        ASSERT_EQ(v.getType(), c.type);
        // Date-time types keep their pair in store.time and Integer keeps it in store.integer.
        // Every other type, including Blob and Clob here, is checked through store.bigInt.
        if (TypeUtil::isDateTimeType(c.type)) {
            EXPECT_EQ(v.store.time.value, c.value);
            EXPECT_EQ(v.store.time.scale, c.scale);
        } else if (c.type == Type::Integer) {
            EXPECT_EQ(v.store.integer.value, c.value);
            EXPECT_EQ(v.store.integer.scale, c.scale);
        } else {
            EXPECT_EQ(v.store.bigInt.value, c.value);
            EXPECT_EQ(v.store.bigInt.scale, c.scale);
        }
    }
}

// readFromStream leaves the string pointing into the input with no reference count.
// readCopyFromStream allocates its own counted, NUL-terminated copy. The trailing FF shows that
// reading stops at the item's own length.
TEST(ValueWire, TextIsReferredOrCopiedAndChecked) {
    const Bytes bytes = hexBytes("71 61 62 63 64 FF");  // "abcd", then garbage
    EncodedInputStream in(bytes.data(), bytes.size());
    Value referred;
    referred.readFromStream(&in);
    EXPECT_EQ(referred.getType(), Type::String);
    EXPECT_EQ(referred.store.buffer.refCount, nullptr);
    // The text begins right after the one header byte. The referring Value is therefore only
    // usable while `bytes` is alive.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(referred.getBufferData()), bytes.data() + 1);

    // setBuffer rewinds the same stream onto the same bytes, so the copying read sees the same
    // item.
    in.setBuffer(bytes.data(), bytes.size());
    Value copied;
    copied.readCopyFromStream(&in);
    ASSERT_NE(copied.store.buffer.refCount, nullptr);
    EXPECT_EQ(*copied.store.buffer.refCount, 1);
    EXPECT_STREQ(copied.getBufferData(), "abcd");

    const Bytes invalid = hexBytes("6F C3 28");
    in.setBuffer(invalid.data(), invalid.size());
    // Unlike the truncated item below, a UTF-8 rejection is expected to leave the Value Null
    // rather than still holding the "abcd" copy.
    EXPECT_EQ(errorOf([&] { copied.readFromStream(&in); }), "-44 invalid UTF-8 code sequence");
    EXPECT_EQ(copied.getType(), Type::Null);

    // A decoding failure leaves the Value as it was.
    Value kept;
    kept.setInteger(3, 0);
    const Bytes truncated = hexBytes("35 01");
    in.setBuffer(truncated.data(), truncated.size());
    // A truncated item throws PlatformException, not a SQL error, and `kept` still holds Integer 3
    // afterwards.
    EXPECT_THROW(kept.readFromStream(&in), PlatformException);
    EXPECT_EQ(kept.getType(), Type::Integer);

    // Both items are rejected by Value with -8, even though C8 decodes as a UUID at the stream
    // level in WireExamplesTest. The expected message quotes id "14" for C8 and "20" for F0.
    for (const char* item : {"C8 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "F0"}) {
        const Bytes b = hexBytes(item);
        in.setBuffer(b.data(), b.size());
        const std::string expected = std::string("-8 datastream conversion with type id \"") +
                                     (b[0] == 0xC8 ? "14" : "20") + "\" is not implemented";
        EXPECT_EQ(errorOf([&] { kept.readFromStream(&in); }), expected);
    }
}

// The same Value is reused for three reads from one stream. Each read replaces the previous
// contents and advances past exactly one item, elements included: an array of Integers 1, 2, 3,
// then an empty array, then a plain Integer.
TEST(ValueWire, ArraysReadTheirElements) {
    const Bytes bytes = hexBytes("E7 03 15 16 17 E7 00 14");
    EncodedInputStream in(bytes.data(), bytes.size());
    Value v;
    v.readFromStream(&in);
    ASSERT_EQ(v.getType(), Type::Array);
    ASSERT_EQ(v.getArray().size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(v.getArray().get(i)->getType(), Type::Integer);
        EXPECT_EQ(v.getArray().get(i)->store.integer.value, static_cast<int32_t>(i + 1));
    }
    v.readFromStream(&in);
    EXPECT_EQ(v.getArray().size(), 0u);
    v.readFromStream(&in);
    EXPECT_EQ(v.getType(), Type::Integer);

    // Arrays nested without end cannot exhaust the stack.
    Bytes nested;
    // This builds 100000 nested one-element arrays closed by a single integer. The reader is
    // expected to throw PlatformException rather than descend all the way to the end.
    for (int i = 0; i < 100000; ++i) {
        nested.push_back(0xE7);
        nested.push_back(0x01);
    }
    nested.push_back(0x14);
    in.setBuffer(nested.data(), nested.size());
    EXPECT_THROW(v.readFromStream(&in), PlatformException);
}

// Each case sets a fresh Value, encodes it and compares hex text, so a mismatch shows both byte
// runs readably. newDecimalForm selects between the two decimal forms: the same `big` gives an E1
// item with false and an EF item with true. The objects created with `new` are captured by raw
// pointer, so they are released only after every case has run.
TEST(ValueWire, ValuesWriteTheirItems) {
    auto abc = new Enum("^a^b^c^");
    ArbitraryDecimal big;
    big.setFromText("123456789012345678901234567890");
    auto clob = new StreamAsciiBlob(5, "hello", true);
    auto blob = new StreamBinaryBlob(2, "\x01\x02", true);
    const struct {
        const char* what;
        std::function<void(Value&)> set;
        bool newDecimalForm;
        const char* bytes;
    } cases[] = {
        {"null", [](Value& v) { v.setNull(); }, true, "01"},
        {"true", [](Value& v) { v.setBoolean(true); }, true, "02"},
        {"false", [](Value& v) { v.setBoolean(false); }, true, "03"},
        {"enum smallint",
         [&](Value& v) {
             // The enum is attached after the number is set. The expected item differs from the
             // plain smallint case with the same value 2.
             v.setSmallInt(2, 0);
             v.setEnum(abc);
         },
         true, "6E 62"},
        {"smallint", [](Value& v) { v.setSmallInt(2, 0); }, true, "16"},
        {"integer", [](Value& v) { v.setInteger(-301, 1); }, true, "3E 01 FE D3"},
        {"bigint", [](Value& v) { v.setBigInt(INT64_MAX, 0); }, true, "3B 7F FF FF FF FF FF FF FF"},
        {"double", [](Value& v) { v.setDouble(-0.0); }, true, "4D"},
        {"string", [](Value& v) { v.setString(2, "hi"); }, true, "6F 68 69"},
        {"empty reference", [](Value& v) { v.setStringReference(0, nullptr); }, true, "6D"},
        {"bytes", [](Value& v) { v.setBytes(1, "\x7F"); }, true, "96 7F"},
        {"date",
         [](Value& v) {
             v.setScaledDate({86400, 0});
         },
         true, "CB 00 01 51 80"},
        {"time", [](Value& v) { v.setTime(1000); }, true, "D2 03 03 E8"},
        {"timestamp", [](Value& v) { v.setTimestamp(1, 5); }, true, "DC 09 3B 9A CA 05"},
        {"clob id", [](Value& v) { v.setClob(9); }, true, "09 34 09"},
        {"blob id", [](Value& v) { v.setBlob(-2); }, true, "08 34 FE"},
        {"clob object", [&](Value& v) { v.setClobObject(clob); }, true, "72 68 65 6C 6C 6F"},
        {"blob object", [&](Value& v) { v.setBlobObject(blob); }, true, "97 01 02"},
        {"numeric old form", [&](Value& v) { v.setNumeric(&big); }, false,
         "E1 00 01 10 00 00 00 01 8E E9 0F F6 C3 73 E0 EE 4E 3F 0A D2"},
        {"numeric sized form", [&](Value& v) { v.setNumeric(&big); }, true,
         "EF 00 01 01 10 00 00 00 01 8E E9 0F F6 C3 73 E0 EE 4E 3F 0A D2"},
        {"scaled numeric", [](Value& v) { v.setScaledNumeric(5, 200); }, true,
         "EF 02 00 C8 01 01 08 00 00 00 00 00 00 00 05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Value v;
        c.set(v);
        Encoder encoder;
        v.encode(&encoder.out, c.newDecimalForm, nullptr);
        EXPECT_EQ(hexText(encoder.bytes()), hexText(hexBytes(c.bytes)));
    }
    // Both failing encodes go to one encoder. The final length check of 0 shows that neither the
    // bad UTF-8 string (-44) nor the one-element array (-8, type id "23") left any bytes in the
    // stream.
    Value bad;
    bad.setString(2, "\xC3\x28");
    Encoder encoder;
    EXPECT_EQ(errorOf([&] { bad.encode(&encoder.out, true, nullptr); }),
              "-44 invalid UTF-8 code sequence");
    ValueArray elements(1);
    bad.setArray(elements);
    EXPECT_EQ(errorOf([&] { bad.encode(&encoder.out, true, nullptr); }),
              "-8 datastream conversion with type id \"23\" is not implemented");
    EXPECT_EQ(encoder.stream.getLength(), 0u);
    clob->release();
    blob->release();
    abc->release();
}

// All values are written back to back into one stream, then read in the same order with
// readCopyFromStream and compared with equals. This runs once for each decimal form. The cases sit
// at the extremes: INT32_MIN, INT64_MIN, a 40-byte text just past the short text limit shown in
// WireExamplesTest, and 128 NUL bytes that only an explicit length can carry.
TEST(ValueWire, ValuesRoundTrip) {
    ArbitraryDecimal d;
    d.setFromText("-98765432109876543210987654321");
    const std::function<void(Value&)> setters[] = {
        [](Value& v) { v.setInteger(INT32_MIN, 0); },
        [](Value& v) { v.setBigInt(INT64_MIN, 0); },
        [](Value& v) { v.setBigInt(INT64_MAX, 7); },
        [](Value& v) { v.setDouble(-1.25e-300); },
        [](Value& v) { v.setString(40, std::string(40, 'x').c_str()); },
        [](Value& v) { v.setBytes(128, std::string(128, '\0').c_str()); },
        [&](Value& v) { v.setNumeric(&d); },
        [](Value& v) {
            v.setScaledDate({-62135596800, 0});
        },
        [](Value& v) {
            v.setScaledTimestamp({INT64_MIN, 9});
        },
        [](Value& v) {
            v.setScaledTime({45296789, 3});
        },
        [](Value& v) { v.setBoolean(false); },
        [](Value& v) { v.setBlob(INT64_MAX); },
    };
    for (bool sized : {false, true}) {
        Encoder encoder;
        // `written` stays alive until all the reads are done, because each read result is compared
        // with its source Value.
        Value written[std::size(setters)];
        for (size_t i = 0; i < std::size(setters); ++i) {
            setters[i](written[i]);
            written[i].encode(&encoder.out, sized, nullptr);
        }
        const Bytes bytes = encoder.bytes();
        EncodedInputStream in(bytes.data(), bytes.size());
        for (size_t i = 0; i < std::size(setters); ++i) {
            SCOPED_TRACE(i);
            Value read;
            read.readCopyFromStream(&in);
            EXPECT_TRUE(read.equals(written[i]));
        }
    }
}

}  // namespace

// The small support of the value model: scaled records, moving instants,
// the LOB and buffer holders, appending bytes, the stored parts of one
// kind, stream comparison, text handed to writers or caller memory, and
// division at a wanted scale.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/RefPtr.h"
#include "Foundation/Stream.h"
#include "Support/SqlErrorExpect.h"
#include "Types/InlineBuffer.h"
#include "Types/ScaledRecords.h"
#include "Types/TextWriter.h"
#include "Types/TypeUtil.h"
#include "ValueTestValues.h"

namespace {

using ValueTestValues::make;
using ValueTestValues::outcome;

// Without keep, trailing zeros are stripped by dividing the value by ten and lowering the scale:
// 1500 at scale 2 becomes 15 at 0, and -3000 at 5 becomes -3 at 2. A record already at scale 0
// stays as it is (120 at 0), while 10 at scale -1 still folds to 1 at -2. With keep, the record
// comes back unchanged.
TEST(ValueSupport, ScaledRecordsFoldLikeTheSetters) {
    const struct {
        int64_t value;
        int32_t scale;
        bool keep;
        int64_t wantValue;
        int32_t wantScale;
    } cases[] = {
        {1500, 2, false, 15, 0}, {1500, 2, true, 1500, 2}, {0, 3, false, 0, 0},
        {0, 3, true, 0, 3},      {120, 0, false, 120, 0},  {-3000, 5, false, -3, 2},
        {10, -1, false, 1, -2},  {7, 4, false, 7, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + "@" + std::to_string(c.scale));
        auto small = makeScaledSmallInt(static_cast<int16_t>(c.value), c.scale, c.keep);
        auto integer = makeScaledInteger(static_cast<int32_t>(c.value), c.scale, c.keep);
        // The same digits twelve places further out fold to the same record.
        auto big = makeScaledBigInt(c.value * 1000000000000LL, c.scale + 12, c.keep);
        // For a negative scale, the shifted copy would sit at a positive scale. So the big record
        // is instead built from the wanted pair, which must fold to itself.
        if (c.scale < 0)
            big = makeScaledBigInt(c.wantValue, c.wantScale, false);
        EXPECT_EQ(small.value, c.wantValue);
        EXPECT_EQ(small.scale, c.wantScale);
        EXPECT_EQ(integer.value, c.wantValue);
        EXPECT_EQ(integer.scale, c.wantScale);
        // With keep, the twelve extra zeros stay in the value, and only the plain pair is
        // compared.
        if (c.keep) {
            EXPECT_EQ(big.value, c.value * 1000000000000LL);
        } else {
            EXPECT_EQ(big.value, c.wantValue);
            EXPECT_EQ(big.scale, c.wantScale);
        }
        // The same as the Value setter stores.
        Value v;
        // setBigInt takes no keep flag. Its stored record is checked against the folding form only
        // for the cases that fold.
        v.setBigInt(c.value, c.scale);
        if (!c.keep) {
            EXPECT_EQ(v.store.bigInt.value, makeScaledBigInt(c.value, c.scale, false).value);
            EXPECT_EQ(v.store.bigInt.scale, makeScaledBigInt(c.value, c.scale, false).scale);
        }
    }
}

// addSeconds moves the value by seconds times ten to the scale: 100 at scale 3 plus 2 seconds is
// 2100. A sum beyond the int64 range is refused with -8. This includes 10^10 seconds at scale 9,
// which is 10^19 ticks, more than the largest int64. The scale never changes.
TEST(ValueSupport, AddSecondsAtTheRecordsScale) {
    const struct {
        TimeValue start;
        int64_t seconds;
        const char* expected;
    } cases[] = {
        {{100, 3}, 2, "2100"},
        {{5, 0}, -10, "-5"},
        {{-1, 9}, 1, "999999999"},
        {{INT64_MAX - 1, 0}, 1, "9223372036854775807"},
        {{INT64_MAX - 1, 0}, 5, "!-8 timestamp operation exceeds limits"},
        {{1, 9}, 10000000000LL, "!-8 timestamp operation exceeds limits"},
        {{INT64_MIN, 3}, 0, "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        TimeValue t = c.start;
        EXPECT_EQ(outcome([&] {
                      t.addSeconds(c.seconds);
                      return std::to_string(t.value);
                  }),
                  c.expected);
        // A leading '!' marks a case where outcome caught an error instead of a result.
        if (c.expected[0] == '!') {
            EXPECT_EQ(t.value, c.start.value) << "a failed move leaves the instant";
        }
        EXPECT_EQ(t.scale, c.start.scale);
    }
}

// The blob starts with the reference taken when it was created. Each addRef is handed to one
// holder through adopt, which does not add its own. Once both holders are gone, only the first
// reference is left, so releasing it reaches zero.
TEST(ValueSupport, AdoptedLobGivesItsReferenceBack) {
    SQLBlob* blob = new StreamBinaryBlob(3, "abc", true);
    blob->addRef();
    {
        auto holder = RefPtr<SQLBlob>::adopt(blob);
        EXPECT_EQ(holder.get(), blob);
        EXPECT_EQ(holder->length(), 3);
    }
    // This holder is destroyed while the error unwinds the scope, and it must still give its
    // reference back.
    catchSqlError([&] {
        auto holder = RefPtr<SQLBlob>::adopt(blob->addRef() > 0 ? blob : nullptr);
        throw SQLEngine::SQLError(-1, "leaving");
    });
    RefPtr<Kelvo::Blob> empty;
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_EQ(blob->release(), 0) << "both holders released their reference";
}

// A size up to the template bound lives inside the object; a longer one is placed outside it. This
// is checked by whether data() falls within the object's own bytes.
TEST(ValueSupport, InlineBufferMovesToTheHeapWhenLong) {
    InlineBuffer<16> small(16);
    auto* self = reinterpret_cast<char*>(&small);
    EXPECT_TRUE(small.data() >= self && small.data() < self + sizeof small);
    InlineBuffer<16> large(1000);
    self = reinterpret_cast<char*>(&large);
    EXPECT_FALSE(large.data() >= self && large.data() < self + sizeof large);
    EXPECT_EQ(large.size(), 1000u);
    large.data()[999] = 'x';  // the whole block is there (and freed: the sanitizer run checks)
}

// Appending grows only a value that is null, or that already has the type being appended; any
// other pairing fails with -5. A null value becomes bytes or a string, but not an integer. Null
// bytes with length 0 leave the value as it was, null included.
TEST(ValueSupport, AppendGrowsOnlyItsOwnType) {
    const struct {
        const char* start;
        Type type;
        const char* bytes;
        const char* expected;
    } cases[] = {
        {"null", Type::Bytes, "abc", "bytes 616263"},
        {"string:ab", Type::String, "cd", "string abcd"},
        {"bytes:01", Type::Bytes, "", "bytes 01"},
        {"string:ab", Type::Bytes, "cd", "!-5 Unable to append bytes to type string"},
        {"integer:5", Type::String, "cd", "!-5 Unable to append string to type integer"},
        {"null", Type::Integer, "cd", "!-5 Unable to append integer to type <null>"},
        {"string:ab", Type::String, nullptr, "string ab"},
        {"null", Type::String, nullptr, "<null> "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        Value v;
        make(v, c.start);
        // A declared type is set before appending, to show that it survives both success and
        // failure.
        v.declaredType = Type::VarChar;
        EXPECT_EQ(outcome([&] {
                      v.append(c.bytes ? std::strlen(c.bytes) : 0, c.bytes, c.type);
                      String text;
                      v.getString(&text, nullptr, false);
                      return std::string(TypeUtil::getName(v.type)) + " " + text.getString();
                  }),
                  c.expected);
        EXPECT_EQ(v.declaredType, Type::VarChar) << "only the bytes change";
    }
    // A shared buffer is left to its other holders.
    Value a;
    Value b;
    a.setString(2, "ab");
    b.assign(a);
    b.appendString(1, "c");
    // a is read by its length; b is read as a C string, so its appended buffer ends in a zero
    // byte.
    EXPECT_EQ(std::string(a.getBufferData(), a.getBufferLength()), "ab");
    EXPECT_STREQ(b.getBufferData(), "abc");
}

// Each getter returns the part stored for its own kind. getNumericRef lets a caller change it in
// place: the negate shows up through getNumeric. For any other kind, the getter fails with -8
// naming both types. A clob holds an id, so getLobId accepts it while getLobInterface does not.
TEST(ValueSupport, StoredPartsOfOneKind) {
    Value v;
    make(v, "clob:7");
    EXPECT_EQ(v.getLobId(), 7);
    make(v, "blob:9");
    EXPECT_EQ(v.getLobId(), 9);
    make(v, "blobobject:ab");
    // The stored blob object is handed back viewed as a Kelvo::Blob.
    EXPECT_EQ(v.getLobInterface(), static_cast<Kelvo::Blob*>(v.store.blobObject));
    EXPECT_EQ(v.getLobInterface()->length(), 2);
    make(v, "clobobject:xyz");
    EXPECT_EQ(v.getLobInterface()->length(), 3);
    make(v, "numeric:1.25");
    v.getNumericRef().negate();
    EXPECT_STREQ(v.getNumeric().toString().getString(), "-1.25");
    make(v, "array:2");
    EXPECT_EQ(v.getArrayRef().size(), 2u);
    const struct {
        const char* source;
        std::string (*get)(Value&);
        const char* expected;
    } errors[] = {
        {"integer:5", [](Value& x) { return std::to_string(x.getLobId()); },
         "!-8 conversion from type \"integer\" to \"blob\" is not implemented"},
        {"clob:5", [](Value& x) { return std::to_string(x.getLobInterface() != nullptr); },
         "!-8 conversion from type \"clob\" to \"blob\" is not implemented"},
        {"bigint:5", [](Value& x) { return std::to_string(x.getNumericRef().sign()); },
         "!-8 conversion from type \"bigint\" to \"numeric\" is not implemented"},
        {"null", [](Value& x) { return std::to_string(x.getArrayRef().size()); },
         "!-8 conversion from type \"<null>\" to \"array\" is not implemented"},
    };
    for (const auto& c : errors) {
        make(v, c.source);
        EXPECT_EQ(outcome([&] { return c.get(v); }), c.expected);
    }
}

// Contents are compared byte by byte as unsigned values, whatever the segment boundaries. A proper
// prefix sorts first, and two empty streams are equal. Each pair is also compared reversed, to
// check that the sign flips.
TEST(ValueSupport, StreamsCompareAsUnsignedBytes) {
    // Contents cut into different runs on each side.
    auto stream = [](std::vector<std::string> runs) {
        auto* s = new Stream();
        for (const std::string& run : runs)
            s->putSegment(run.size(), run.data(), true);
        return s;
    };
    const struct {
        std::vector<std::string> left;
        std::vector<std::string> right;
        int sign;
    } cases[] = {
        {{"ab", "c"}, {"a", "bc"}, 0},
        {{"ab\x80"}, {"a", "b\x01"}, 1},  // 0x80 sorts after 0x01
        {{"a"}, {"a", "b"}, -1},
        {{"ab"}, {"a"}, 1},
        {{}, {}, 0},
        {{}, {std::string(1, '\0')}, -1},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Stream> left(stream(c.left));
        std::unique_ptr<Stream> right(stream(c.right));
        int got = Value::compareStreams(*left, *right);
        // Only the sign of the answer is fixed, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((got > 0) - (got < 0), c.sign);
        got = Value::compareStreams(*right, *left);
        EXPECT_EQ((got > 0) - (got < 0), -c.sign);
    }
    // Blob and clob comparisons follow the same rule through their streams: 0x80 after 0x01, and
    // "ab" before its extension "abc".
    auto a = RefPtr<SQLBlob>::adopt(new StreamBinaryBlob(2, "a\x80", true));
    auto b = RefPtr<SQLBlob>::adopt(new StreamBinaryBlob(2, "a\x01", true));
    EXPECT_GT(Value::compareBlobStreams(a.get(), b.get()), 0);
    EXPECT_EQ(Value::compareBlobStreams(a.get(), a.get()), 0);
    auto x = RefPtr<Clob>::adopt(new StreamAsciiBlob(2, "ab", true));
    auto y = RefPtr<Clob>::adopt(new StreamAsciiBlob(3, "abc", true));
    EXPECT_LT(Value::compareClobStreams(x.get(), y.get()), 0);
}

// Writes every run into one text; answers the bytes it took, or 1000 +
// the runs from finish.
class RecordingWriter : public TextWriter {
public:
    // Checks that writeText passes its two context pointers through unchanged to every run.
    int64_t write(uint64_t length, const char* bytes, bool transient, void* first,
                  void* second) override {
        EXPECT_EQ(first, &passOn);
        EXPECT_EQ(second, nullptr);
        text.append(bytes, length);
        flags += transient ? "t" : "k";
        return static_cast<int64_t>(length);
    }
    // Adding 1000 makes a result that came from finish stand apart from a byte count.
    int64_t finish(void*, void*) override {
        ++finished;
        return 1000 + static_cast<int64_t>(flags.size());
    }
    std::string text;
    std::string flags;  // per run: t transient, k kept with the value
    int finished = 0;
    int passOn = 0;
};

// A null writes nothing and answers 0. Other scalars are turned into text and written as one
// transient run; the answer is its length. Strings and large objects hand over bytes kept with the
// value. A large object's runs end in one finish call, whose answer becomes the result: one run
// gives 1001. Binary and scaled values are refused.
TEST(ValueSupport, WriteTextHandsEveryKindToTheWriter) {
    const std::string digits(300, '7');
    const struct {
        std::string source;
        const char* result;
        std::string text;
        const char* flags;
    } cases[] = {
        {"null", "0", "", ""},
        {"string:abc", "3", "abc", "k"},
        {"integer:-15@1", "4", "-1.5", "t"},
        {"boolean:1", "4", "TRUE", "t"},
        {"double:0.1", "3", "0.1", "t"},
        // Longer than any fixed buffer: the whole text, never a crash.
        {"numeric:" + digits + ".5", "302", digits + ".5", "t"},
        {"bytes:0AFF", "2", "\x0a\xff", "t"},
        {"blobobject:abcdef", "1001", "abcdef", "k"},
        {"clobobject:xyz", "1001", "xyz", "k"},
        {"binary:0A", "!-8 conversion from type \"binary\" to \"string\" is not implemented", "",
         ""},
        {"scaled:125@2", "!-8 conversion from type \"numeric\" to \"string\" is not implemented",
         "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        Value v;
        make(v, c.source);
        RecordingWriter writer;
        EXPECT_EQ(
            outcome([&] { return std::to_string(v.writeText(writer, &writer.passOn, nullptr)); }),
            c.result);
        EXPECT_EQ(writer.text, c.text);
        EXPECT_EQ(writer.flags, c.flags);
        EXPECT_EQ(writer.finished,
                  v.type == Type::BlobObject || v.type == Type::ClobObject ? 1 : 0);
    }
    // A large object of several runs writes each, then finishes once.
    static const char first[] = "abc";
    static const char second[] = "defg";
    // Static storage keeps both runs alive for as long as the blob may read them.
    auto* blob = new StreamBinaryBlob(3, first, false);
    blob->getStream()->putSegment(4, second, false);
    Value v;
    v.setBlobObject(blob);
    // The value holds its own reference after setBlobObject, so dropping the creator's reference
    // leaves the blob in place.
    blob->release();
    RecordingWriter writer;
    // Two runs, then finish: 1000 + 2.
    EXPECT_EQ(v.writeText(writer, &writer.passOn, nullptr), 1002);
    EXPECT_EQ(writer.text, "abcdefg");
    EXPECT_EQ(writer.finished, 1);
}

// The clob holds the whole text: a sign, 200 digits, a point and two more digits, 204 characters
// in all. A cast to Clob reads back as the same text.
TEST(ValueSupport, CharacterViewOfAWideNumberIsWhole) {
    const std::string digits(200, '3');
    Value v;
    make(v, "numeric:-" + digits + ".25");
    auto clob = RefPtr<Clob>::adopt(v.getClob(false));
    EXPECT_EQ(clob->length(), 204);
    Value cast;
    cast.convertFrom(Type::Clob, 0, v, nullptr, -1, false);
    String text;
    EXPECT_EQ(std::string(cast.getString(&text, nullptr, false)), "-" + digits + ".25");
    make(v, "scaled:5");
    EXPECT_EQ(outcome([&] {
                  auto refused = RefPtr<Clob>::adopt(v.getClob(false));
                  return std::string();
              }),
              "!-8 conversion from type \"numeric\" to \"string\" is not implemented");
}

// copyPrefix copies at most count bytes of the value's text and answers how many it copied.
// "hello" with room for 10 gives 5, and FALSE cut at 3 gives FAL. Nothing is terminated, so the
// output is read by that count.
TEST(ValueSupport, CopyPrefixCopiesTheBufferText) {
    const struct {
        const char* source;
        size_t count;
        const char* expected;
    } cases[] = {
        {"bytes:0AFF41", 2, "2 \x0a\xff"},  // the bytes, as toBuffer writes them
        {"string:hello", 10, "5 hello"},
        {"boolean:0", 3, "3 FAL"},
        {"null", 4, "0 "},
        {"binary:0A", 4, "!-8 conversion from type \"binary\" to \"string\" is not implemented"},
        {"scaled:5", 4, "!-8 conversion from type \"numeric\" to \"string\" is not implemented"},
    };
    for (const auto& c : cases) {
        Value v;
        make(v, c.source);
        char out[32];
        EXPECT_EQ(outcome([&] {
                      int64_t n = v.copyPrefix(c.count, out);
                      return std::to_string(n) + " " + std::string(out, static_cast<size_t>(n));
                  }),
                  c.expected)
            << c.source;
    }
}

// The quotient is produced at the wanted scale. Its last digit is rounded half away from zero: 2/3
// at scale 2 is .67, and -7/2 at scale 0 is -4. It is a bigint when it fits and a numeric
// otherwise. INT64_MAX / 2 at scale 2 needs more than 64 bits. A zero divisor fails with -5, with
// a message that differs between the integer and numeric paths.
TEST(ValueSupport, DivideScaled) {
    const struct {
        const char* dividend;
        const char* divisor;
        int32_t scale;
        const char* expected;
    } cases[] = {
        {"integer:1", "integer:3", 2, "bigint .33"},
        {"integer:2", "integer:3", 2, "bigint .67"},
        {"integer:-7", "integer:2", 0, "bigint -4"},    // -3.5, half away from zero
        {"bigint:1005@3", "integer:1", 2, "bigint 1"},  // operands cut to the scale first
        {"smallint:1", "bigint:8", 3, "bigint .125"},
        {"scaled:314159@5", "integer:2", 4, "bigint 1.5708"},
        {"integer:1", "integer:0", 2, "!-5 Divide by zero: 1.00 / 0"},
        {"numeric:12345678901234567890123", "integer:2", 1, "numeric 6172839450617283945061.5"},
        {"integer:9", "numeric:0", 2, "!-5 divide by zero"},
        {"bigint:9223372036854775807", "integer:2", 2, "numeric 4611686018427387903.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dividend) + " / " + c.divisor);
        Value x;
        Value y;
        make(x, c.dividend);
        make(y, c.divisor);
        int32_t scale = c.scale;
        Value v;
        EXPECT_EQ(outcome([&] {
                      v.divideScaled(x, y, &scale);
                      String text;
                      v.getString(&text, nullptr, false);
                      return std::string(TypeUtil::getName(v.type)) + " " + text.getString();
                  }),
                  c.expected);
    }
}

// Each table line holds two mantissa and scale pairs, the wanted scale, a separator, and either
// the expected decimal or '!' with an error code. Values are compared as decimals, not as text.
// The final count makes sure the whole table was read.
TEST(ValueSupport, DivideScaledAgreesWithPythonDecimal) {
    std::ifstream in(std::string(KELVO_NUMBER_TABLES) + "/divide_cases.txt");
    ASSERT_TRUE(in) << "reference table missing";
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string m1, s1, m2, s2, equals, expected;
        int32_t scale;
        words >> m1 >> s1 >> m2 >> s2 >> scale >> equals >> expected;
        SCOPED_TRACE(line);
        Value x;
        Value y;
        make(x, "bigint:" + m1 + "@" + s1);
        make(y, "bigint:" + m2 + "@" + s2);
        Value v;
        // catchSqlError answers the caught error, or nothing when the call returned normally.
        if (auto caught = catchSqlError([&] { v.divideScaled(x, y, &scale); })) {
            EXPECT_EQ("!" + std::to_string(caught->code), expected) << caught->text();
        } else {
            ASSERT_NE(expected[0], '!');
            EXPECT_EQ(v.type, Type::BigInt);
            ArbitraryDecimal got;
            v.getDecimal(got, -1);
            ArbitraryDecimal want;
            want.parse(expected.data(), expected.size());
            EXPECT_EQ(got.compare(want), 0) << got.toString().getString();
        }
        ++checked;
    }
    EXPECT_EQ(checked, 1500);
}

}  // namespace

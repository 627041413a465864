// The Value record: folding, sharing and reuse of counted buffers, equality
// and hashing, and the lowest values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"
#include "Types/Value.h"

namespace {

// A default-constructed Value is checked byte by byte, so every byte of the record, padding
// included, must start at zero, and the zero type must read as Null.
TEST(Value, DefaultIsAllZeroNull) {
    Value v;
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(&v);
    for (size_t i = 0; i < sizeof v; ++i)
        EXPECT_EQ(raw[i], 0) << i;
    EXPECT_EQ(v.getType(), Type::Null);
}

// Each row gives a setter's mantissa and scale and the pair it must store. With a positive scale,
// trailing zeros drop only down to scale zero: 1200@2 becomes 12@0 and 100@1 becomes 10@0. With a
// negative scale they keep dropping, so 100@-1 becomes 1@-3. Zero always becomes 0@0, and values
// ending in a nonzero digit, such as INT64_MIN, stay as given.
TEST(Value, IntegerSettersFoldTrailingZeros) {
    const struct {
        Type type;
        int64_t value;
        int32_t scale, storedScale;
        int64_t stored;
    } cases[] = {
        {Type::SmallInt, 1200, 2, 0, 12},
        {Type::BigInt, 0, 5, 0, 0},
        {Type::Integer, 7, 0, 0, 7},
        {Type::BigInt, 100, 1, 0, 10},
        {Type::Integer, 100, -1, -3, 1},
        {Type::BigInt, 0, -2, 0, 0},
        {Type::Integer, 1230, 0, 0, 1230},
        {Type::BigInt, INT64_MIN, 3, 3, INT64_MIN},
        {Type::SmallInt, -32768, 1, 1, -32768},
        {Type::BigInt, -5000, 2, 0, -50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Value v;
        int64_t stored = 0;
        int32_t scale = 0;
        // The pair is read from the store member that matches the setter, because each integer
        // width keeps its own value and scale fields.
        switch (c.type) {
        case Type::SmallInt:
            v.setSmallInt(static_cast<int16_t>(c.value), c.scale);
            stored = v.store.smallInt.value, scale = v.store.smallInt.scale;
            break;
        case Type::Integer:
            v.setInteger(static_cast<int32_t>(c.value), c.scale);
            stored = v.store.integer.value, scale = v.store.integer.scale;
            break;
        default:
            v.setBigInt(c.value, c.scale);
            stored = v.store.bigInt.value, scale = v.store.bigInt.scale;
            break;
        }
        EXPECT_EQ(v.getType(), c.type);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(scale, c.storedScale);
    }
}

TEST(Value, DoublesNegativeZeroAndNaN) {
    Value v;
    // Negative zero must be stored with every bit clear, the same as positive zero.
    v.setDouble(-0.0);
    uint64_t bits;
    std::memcpy(&bits, &v.store.doubleValue, sizeof bits);
    EXPECT_EQ(bits, 0u);
    v.setDouble(NAN);
    // NaN compares unequal even with itself.
    EXPECT_FALSE(v.equals(v));
}

TEST(Value, SharedBuffersAreFreedOnceAfterTheLastSharer) {
    Value a, b, c;
    a.setString(5, "hello");
    b.assign(a);
    c.assign(b);
    EXPECT_EQ(b.getBufferData(), a.getBufferData());
    // Two assigns share one counted buffer, so the count reaches three, and each release lowers it
    // by one.
    EXPECT_EQ(*a.store.buffer.refCount, 3);
    a.clear();
    EXPECT_EQ(*b.store.buffer.refCount, 2);
    EXPECT_EQ(std::string(b.getBufferData(), b.getBufferLength()), "hello");
    // Moving b to an integer gives up its share, which leaves c as the only holder.
    b.setInteger(1, 0);
    EXPECT_EQ(std::string(c.getBufferData(), c.getBufferLength()), "hello");
    EXPECT_EQ(*c.store.buffer.refCount, 1);
    // The sanitizers check that the last clear frees it, once.
}

TEST(Value, UnownedBytesAreReferredNotCopied) {
    const char text[] = "reply bytes";
    Value a, b;
    a.setStringReference(5, text);
    b.assign(a);
    // A reference to caller bytes carries no counter, and assigning it passes on the same pointer
    // instead of allocating.
    EXPECT_EQ(a.store.buffer.refCount, nullptr);
    EXPECT_EQ(b.store.buffer.refCount, nullptr);
    EXPECT_EQ(b.getBufferData(), text);
}

TEST(Value, UnshareableBuffersAreCopiedOnAssign) {
    Value a, b;
    a.setString(3, "abc");
    // An unshareable buffer makes assign allocate a fresh counted copy with its own terminating
    // NUL.
    a.store.buffer.shareable = 0;
    b.assign(a);
    EXPECT_NE(b.getBufferData(), a.getBufferData());
    EXPECT_EQ(*b.store.buffer.refCount, 1);
    EXPECT_EQ(b.getBufferData()[3], '\0');
}

TEST(Value, ReuseWritesInPlaceOnlyIntoAnUnsharedBuffer) {
    Value v;
    v.setString(10, "0123456789");
    v.setDeclaredType(Type::VarChar);
    const char* before = v.getBufferData();
    // The shorter text fits the unshared ten-byte buffer, so it is rewritten in place, and the
    // declared type set earlier survives.
    v.setString(4, "abcd");
    EXPECT_EQ(v.getBufferData(), before);
    EXPECT_EQ(v.getDeclaredType(), Type::VarChar);
    EXPECT_STREQ(v.getBufferData(), "abcd");

    Value sharer;
    sharer.assign(v);
    // Once another Value shares the buffer, a new string must get its own allocation instead of
    // overwriting the sharer's text.
    v.setString(2, "zz");
    EXPECT_NE(v.getBufferData(), sharer.getBufferData());
    EXPECT_STREQ(sharer.getBufferData(), "abcd");
}

TEST(Value, ReuseOfExactSizeBuffersKeepsTheTerminatorInside) {
    // Reversed and case-mapped texts fill their buffers; rewriting one at the
    // same length must not put the NUL past the end (the sanitizer checks).
    const struct {
        std::function<void(Value&)> make;
        const char* what;
    } makers[] = {
        {[](Value& v) { v.setReversed(7, "abcdefg"); }, "reversed"},
        {[](Value& v) { v.setUpperCase(10, "abcdefghij"); }, "upper"},
        {[](Value& v) { v.setLowerCase(5, "\xC3\x89T\xC3\x89"); }, "lower"},
    };
    for (const auto& maker : makers) {
        SCOPED_TRACE(maker.what);
        Value v;
        maker.make(v);
        const uint64_t length = v.getBufferLength();
        // The replacement has exactly the length the maker produced, so the rewrite fills the
        // reused buffer to its last byte.
        const std::string replacement(length, 'q');
        v.setString(length, replacement.data());
        EXPECT_EQ(std::string(v.getBufferData()), replacement);
        v.setStringReference(length, replacement.data());
        EXPECT_NE(v.getBufferData(), replacement.data());  // copied into the owned buffer
    }
    Value v;
    // The characters around the two-byte sequence swap, while that sequence keeps its own byte
    // order.
    v.setReversed(6,
                  "ab\xC3\xA9"
                  "cd");
    EXPECT_EQ(std::string(v.getBufferData(), v.getBufferLength()),
              "dc\xC3\xA9"
              "ba");
    v.setUpperCase(10, "abcdefghij");
    EXPECT_EQ(std::string(v.getBufferData(), v.getBufferLength()), "ABCDEFGHIJ");
    // German sharp s grows to SS: past the tenth, so mapped a second time.
    v.setUpperCase(8, "\xC3\x9F\xC3\x9F\xC3\x9F\xC3\x9F");
    EXPECT_EQ(std::string(v.getBufferData(), v.getBufferLength()), "SSSSSSSS");
}

TEST(Value, AppendAndBuffers) {
    Value v;
    char* data = v.allocateBytes(3);
    std::memcpy(data, "\x01\x02\x03", 3);
    EXPECT_EQ(v.getType(), Type::Bytes);
    v.appendBytes(2, "\x04\x05");
    EXPECT_EQ(v.getBufferLength(), 5u);
    EXPECT_EQ(v.getBufferData()[4], 5);
    v.setString(2, "ab");
    v.appendString(3, "cde");
    EXPECT_STREQ(v.getBufferData(), "abcde");
}

TEST(Value, MinByteSize) {
    const struct {
        Type type;
        int64_t value;
        int bytes;
    } cases[] = {
        {Type::SmallInt, 255, 1},         {Type::SmallInt, 256, 2},
        {Type::SmallInt, -129, 2},        {Type::SmallInt, -128, 1},
        {Type::Integer, 65535, 2},        {Type::Integer, 65536, 3},
        {Type::Integer, -8388609, 4},     {Type::BigInt, INT64_MIN, 8},
        {Type::BigInt, 4294967295LL, 4},  {Type::BigInt, 4294967296LL, 5},
        {Type::BigInt, -2147483649LL, 5},
    };
    for (const auto& c : cases) {
        Value v;
        if (c.type == Type::SmallInt)
            v.setSmallInt(static_cast<int16_t>(c.value), 0);
        else if (c.type == Type::Integer)
            v.setInteger(static_cast<int32_t>(c.value), 0);
        else
            v.setBigInt(c.value, 0);
        // Positive values are counted as unsigned magnitudes and negative ones as two's
        // complement. So 255 needs one byte but -129 needs two, and 4294967295 fits in four while
        // -2147483649 needs five.
        EXPECT_EQ(v.minByteSize(), c.bytes) << c.value;
    }
    Value d;
    d.setDouble(1.0);
    // A double is not an integer type, so minByteSize raises SQL error -3.
    if (auto caught = catchSqlError([&] { d.minByteSize(); })) {
        EXPECT_EQ(caught->code, -3);
        EXPECT_STREQ(caught->text(), "minByteSize() called on a non-numeric type");
    } else {
        ADD_FAILURE();
    }
}

TEST(Value, EqualityAndHashing) {
    Value a, b;
    a.setInteger(10, 0);
    b.setBigInt(10, 0);
    // Values of different integer types are unequal even when they hold the same number.
    EXPECT_FALSE(a.equals(b));
    b.setInteger(100, 1);
    b.store.integer = {100, 1};  // an unfolded stored form
    // equals compares the stored pairs, so the unfolded 100@1 differs from 10@0.
    EXPECT_FALSE(a.equals(b));
    a.setScaledTimestamp({10, 0});
    b.setScaledTimestamp({10000, 3});
    // Timestamps compare by instant, so 10@0 and 10000@3 are equal and hash alike, as do -1500@3
    // and -15@1.
    EXPECT_TRUE(a.equals(b));
    EXPECT_EQ(a.hashExact(), b.hashExact());
    a.setScaledTimestamp({-1500, 3});
    b.setScaledTimestamp({-15, 1});
    EXPECT_EQ(a.hashExact(), b.hashExact());

    ValueArray left(2), right(2);
    left.get(0)->setString(1, "a");
    right.get(0)->setString(1, "a");
    left.get(1)->setBoolean(true);
    right.get(1)->setBoolean(true);
    a.setArray(left);
    b.setArray(right);
    // Arrays compare element by element, and an array of a different length is unequal.
    EXPECT_TRUE(a.equals(b));
    EXPECT_EQ(a.hashExact(), b.hashExact());
    ValueArray shorter(1);
    b.setArray(shorter);
    EXPECT_FALSE(a.equals(b));

    ArbitraryDecimal d(12345, 2);
    a.setNumeric(&d);
    b.assign(a);
    EXPECT_TRUE(a.equals(b));
    EXPECT_EQ(a.hashExact(), b.hashExact());
    // A numeric is comparable with another numeric but not with a double.
    EXPECT_TRUE(a.isComparableWith(b));
    Value f;
    f.setDouble(1);
    EXPECT_FALSE(a.isComparableWith(f));
}

TEST(Value, Minimum) {
    Value v;
    // Boolean and Array have no minimum, so setMinimum returns false and leaves the Value Null.
    EXPECT_FALSE(v.setMinimum(TypeDescriptor(Type::Boolean, 0, 0)));
    EXPECT_EQ(v.getType(), Type::Null);
    EXPECT_FALSE(v.setMinimum(TypeDescriptor(Type::Array, 0, 0)));
    // The descriptor's third argument becomes the scale of the INT64_MIN minimum.
    EXPECT_TRUE(v.setMinimum(TypeDescriptor(Type::BigInt, 0, 2)));
    EXPECT_EQ(v.store.bigInt.value, INT64_MIN);
    EXPECT_EQ(v.store.bigInt.scale, 2);
    Value d;
    EXPECT_TRUE(d.setMinimum(TypeDescriptor(Type::Date, 0, 0)));
    EXPECT_EQ(d.store.time.value, -62135596800LL);  // 0001-01-01 UTC
}

TEST(Value, ArraysDeepCopyAndAssignOfUnconvertibleTypes) {
    ValueArray source(3);
    source.get(0)->setString(3, "abc");
    ArbitraryDecimal d(7, 1);
    source.get(1)->setNumeric(&d);
    ValueArray copy(source);
    // Copying an array shares its elements' string buffers, so clearing the source still leaves
    // the copy's text readable.
    EXPECT_EQ(copy.get(0)->getBufferData(), source.get(0)->getBufferData());  // shared
    EXPECT_TRUE(copy.equals(source));
    source.clearElements();
    EXPECT_STREQ(copy.get(0)->getBufferData(), "abc");
    // Index 3 lies past the end of a three-element array and raises SQL error -17.
    if (auto caught = catchSqlError([&] { copy.get(3); })) {
        EXPECT_EQ(caught->code, -17);
    } else {
        ADD_FAILURE();
    }
    // Assigning from an element of the Value's own array (the sanitizers
    // check that nothing is read after it is freed).
    const std::function<void(Value&)> elements[] = {
        [](Value& e) { e.setString(4, "text"); },
        [](Value& e) { e.setBigInt(-5, 1); },
        [](Value& e) {
            ArbitraryDecimal n(99, 1);
            e.setNumeric(&n);
        },
        [](Value& e) {
            ValueArray inner(1);
            inner.get(0)->setBoolean(true);
            e.setArray(inner);
        },
    };
    for (const auto& set : elements) {
        Value holder, expected;
        ValueArray outer(1);
        set(*outer.get(0));
        expected.assign(*outer.get(0));
        holder.setArray(outer);
        // The source is an element of the array that holder itself owns, so assign must finish
        // reading it before it replaces holder's contents.
        holder.assign(*holder.getArray().get(0));
        EXPECT_TRUE(holder.equals(expected));
    }
    Value wide;
    // The type field is set directly, with no store behind it, to reach a conversion that assign
    // does not implement.
    wide.type = Type::WideTimestamp;
    Value target;
    if (auto caught = catchSqlError([&] { target.assign(wide); })) {
        EXPECT_STREQ(caught->text(), "conversion to type \"timestamp\" is not implemented");
    } else {
        ADD_FAILURE();
    }
    // The type goes back to Null so the Value leaves scope as a plain Null.
    wide.type = Type::Null;
}

}  // namespace

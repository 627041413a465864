// Enumerations: the encoded form, lookup by name and index, and the SQL list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"
#include "Types/Enum.h"
#include "Types/Value.h"

namespace {

// Owns one reference to an enumeration for a test's duration.
struct EnumRef {
    // The new Enum is given back through release, not delete, when the holder ends.
    explicit EnumRef(const char* encoded) : e(new Enum(encoded)) {}
    ~EnumRef() { e->release(); }
    Enum* e;
};

// Formats a caught error as its code and message, or gives empty text when the action raised none.
std::string errorOf(const std::function<void()>& action) {
    auto caught = catchSqlError(action);
    return caught ? std::to_string(caught->code) + " " + caught->message : "";
}

// Names lie between carets and are numbered from 1. Index 0 gives the empty name, and an index
// past the count raises -5. A backslash escapes a caret or a backslash, and a name with no closing
// caret is dropped. encode writes each backslash escaped, so "a\b" comes back as "a\\b".
TEST(Enum, EncodedFormNames) {
    EnumRef ab("^a^b^");
    EXPECT_EQ(ab.e->getEntryCount(), 2);
    EXPECT_STREQ(ab.e->getName(0), "");
    EXPECT_STREQ(ab.e->getName(2), "b");
    EXPECT_EQ(errorOf([&] { ab.e->getName(3); }), "-5 index value \"3\" is out of range for enum");

    const struct {
        const char* encoded;
        std::vector<std::string> names;
        const char* reencoded;
    } cases[] = {
        {"^x\\^y^", {"x^y"}, "^x\\^y^"},
        {"^a^b", {"a"}, "^a^"},
        {"^a\\b^", {"a\\b"}, "^a\\\\b^"},
        {"^a\\\\^", {"a\\"}, "^a\\\\^"},
        {"^", {}, "^"},
        {"^red^green^blue^", {"red", "green", "blue"}, "^red^green^blue^"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        EnumRef r(c.encoded);
        ASSERT_EQ(r.e->getEntryCount(), static_cast<int32_t>(c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(r.e->getName(static_cast<int32_t>(i + 1)), c.names[i]);
        EXPECT_STREQ(r.e->encode().getString(), c.reencoded);
    }
}

// Trailing blanks are ignored ("b   " is 2), and the empty string is index 0. An unknown name, or
// an index past the count, raises -5 when the second argument is true. When it is false, an
// unknown name gives -1, while an integer index is returned as given: 5, with two entries. A
// fractional number, here 15 at scale 1, is 1.5 and never an index.
TEST(Enum, Parse) {
    EnumRef ab("^a^b^");
    Value v;
    v.setString(4, "b   ");
    EXPECT_EQ(ab.e->parse(v, true), 2);
    v.setString(1, "c");
    EXPECT_EQ(ab.e->parse(v, false), -1);
    EXPECT_EQ(errorOf([&] { ab.e->parse(v, true); }), "-5 string \"c\" is out of range for enum");
    v.setString(0, "");
    EXPECT_EQ(ab.e->parse(v, true), 0);
    v.setInteger(5, 0);
    EXPECT_EQ(ab.e->parse(v, false), 5);
    EXPECT_EQ(errorOf([&] { ab.e->parse(v, true); }),
              "-5 index value \"5\" is out of range for enum");
    v.setInteger(15, 1);
    EXPECT_EQ(ab.e->parse(v, false), -1);
    EXPECT_EQ(errorOf([&] { ab.e->parse(v, true); }), "-5 invalid enum index \"1.5\"");
}

// compareIndex compares names, not numbers: index 2 of ab is b, above the value's a. A value of
// another enum whose index 2 is also b compares equal. equals compares the entries in order and is
// false for null.
TEST(Enum, CompareIndexAndEquality) {
    EnumRef ab("^a^b^"), ab2("^a^b^"), ba("^b^a^"), xb("^x^b^");
    Value v;
    v.setSmallInt(1, 0);
    v.setEnum(ab.e);
    EXPECT_EQ(ab.e->compareIndex(2, v), 1);
    Value other;
    other.setSmallInt(2, 0);
    other.setEnum(xb.e);  // its name is also b
    EXPECT_EQ(ab.e->compareIndex(2, other), 0);
    EXPECT_TRUE(Enum::equals(ab.e, ab2.e));
    EXPECT_FALSE(Enum::equals(ab.e, ba.e));
    EXPECT_FALSE(Enum::equals(ab.e, nullptr));
}

// Each quote in a name is doubled inside its quoted item, so o''k becomes 'o''''k'. Text with a
// quote and a semicolon stays inside one item, and an enum with no entries gives ().
TEST(Enum, SqlListDoublesEmbeddedQuotes) {
    const struct {
        const char* encoded;
        const char* list;
    } cases[] = {
        {"^a^b^", "('a','b')"},
        {"^it's^o''k^", "('it''s','o''''k')"},
        {"^x'); drop table t; --^", "('x''); drop table t; --')"},
        {"^", "()"},
    };
    for (const auto& c : cases) {
        EnumRef r(c.encoded);
        String list;
        r.e->toSqlList(&list);
        EXPECT_STREQ(list.getString(), c.list);
    }
}

// setEnum turns a string value into a SmallInt holding the name's index, c to 3, and keeps the
// enum. A copy made by assign keeps both. checkDuplicate raises -5 when the two names are equal.
TEST(Enum, SetEnumOnValues) {
    EnumRef abc("^a^b^c^");
    Value v;
    v.setString(1, "c");
    v.setEnum(abc.e);
    EXPECT_EQ(v.getType(), Type::SmallInt);
    EXPECT_EQ(v.store.smallInt.value, 3);
    EXPECT_EQ(v.getEnum(), abc.e);
    v.setEnum(nullptr);  // null never detaches
    EXPECT_EQ(v.getEnum(), abc.e);
    Value copy;
    copy.assign(v);
    EXPECT_EQ(copy.store.smallInt.value, 3);
    EXPECT_EQ(copy.getEnum(), abc.e);
    EXPECT_EQ(errorOf([] { Enum::checkDuplicate("a", "a"); }), "-5 duplicate enum entry \"a\"");
}

}  // namespace

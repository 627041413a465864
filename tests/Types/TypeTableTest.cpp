// The type table, the JDBC code translations and the column type texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"
#include "Types/TypeUtil.h"

namespace {

// Checks the static type table behind TypeUtil: per-type names, byte and display sizes, JDBC codes
// in both directions, the variable-length flags, formatted type names and the JDBC
// type-information rows. sqlCodeOf runs an action through catchSqlError and returns the code of a
// thrown SQL error, copying its message out when asked, so each failure is checked in one
// expression. It gives 0 when the action returns normally.
int sqlCodeOf(const std::function<void()>& action, std::string* message = nullptr) {
    auto caught = catchSqlError(action);
    if (!caught)
        return 0;
    if (message)
        *message = caught->message;
    return caught->code;
}

TEST(TypeTable, NamesSizesAndCodes) {
    // The second argument picks one of a type's names: BinaryString answers to index 1, while
    // Array has no second name and gives an empty one.
    EXPECT_STREQ(TypeUtil::getName(Type::Boolean, 0), "boolean");
    EXPECT_STREQ(TypeUtil::getName(Type::BinaryString, 0), "binary");
    EXPECT_STREQ(TypeUtil::getName(Type::BinaryString, 1), "binarystring");
    EXPECT_STREQ(TypeUtil::getName(Type::Array, 0), "array");
    EXPECT_STREQ(TypeUtil::getName(Type::Array, 1), "");
    EXPECT_STREQ(TypeUtil::getName(Type::BinaryVaryingString, 14), "binary varying");
    // A nonzero size comes back unchanged, even for type number 99, which lies past the table;
    // only 0 reads the table's size, 4 for Integer.
    EXPECT_EQ(TypeUtil::getByteSize(Type::Integer, 0), 4);
    EXPECT_EQ(TypeUtil::getByteSize(Type::Integer, 7), 7);
    EXPECT_EQ(TypeUtil::getByteSize(static_cast<Type>(99), 7), 7);
    EXPECT_EQ(TypeUtil::getDisplaySize(Type::SmallInt), 5);
    EXPECT_EQ(TypeUtil::getDisplaySize(Type::Integer), 11);
    EXPECT_EQ(TypeUtil::getJdbcType(Type::BinaryVaryingString), 2004);
    EXPECT_EQ(TypeUtil::getJdbcType(Type::BigInt), -5);
    // The variable-length column, all 25 rows.
    const bool variable[TypeCount] = {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                      1, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0};
    for (int32_t n = 0; n < TypeCount; ++n)
        EXPECT_EQ(TypeUtil::isVariableLength(static_cast<Type>(n)), variable[n]) << n;

    std::string message;
    // Type number 25 is one past the table, so the bounds check inside getJdbcType fails as
    // internal error -17, and its message quotes the failed condition.
    EXPECT_EQ(sqlCodeOf([] { TypeUtil::getJdbcType(static_cast<Type>(25)); }, &message), -17);
    EXPECT_NE(message.find("(uint)type < sizeof(typeMetadata)/sizeof(typeMetadata[0])"),
              std::string::npos);
}

TEST(TypeTable, JdbcCodesBothWays) {
    // The two lookups map codes differently: 2004 gives BlobObject from fromJdbcType and Blob from
    // findJdbcType, -3 is accepted only by fromJdbcType and 2003 only by findJdbcType, and their
    // -8 messages differ in capitals.
    EXPECT_EQ(TypeUtil::fromJdbcType(-3), Type::BinaryString);
    EXPECT_EQ(TypeUtil::fromJdbcType(2004), Type::BlobObject);
    EXPECT_EQ(TypeUtil::fromJdbcType(7), Type::Float);
    EXPECT_EQ(TypeUtil::findJdbcType(2004), Type::Blob);
    EXPECT_EQ(TypeUtil::findJdbcType(2005), Type::Clob);
    EXPECT_EQ(TypeUtil::findJdbcType(12), Type::String);
    EXPECT_EQ(TypeUtil::findJdbcType(2003), Type::Array);
    std::string message;
    EXPECT_EQ(sqlCodeOf([] { TypeUtil::findJdbcType(-3); }, &message), -8);
    EXPECT_EQ(message, "unsupported JDBC type -3");
    EXPECT_EQ(sqlCodeOf([] { TypeUtil::fromJdbcType(2003); }, &message), -8);
    EXPECT_EQ(message, "Unsupported JDBC type 2003");
    EXPECT_EQ(TypeUtil::getJdbcTypeMap().size(), 21u);
}

TEST(TypeTable, FormatTypeName) {
    // For integers the display size alone decides whether the precision is printed: 11 leaves a
    // bare name and 12 adds (10); numeric and varchar leave out a zero scale or length.
    const struct {
        Type type;
        const char* name;
        int32_t precision, scale, displaySize;
        const char* expected;
    } cases[] = {
        {Type::Integer, "integer", 10, 0, 11, "integer"},
        {Type::Integer, "integer", 10, 0, 12, "integer(10)"},
        {Type::Numeric, "numeric", 12, 3, 0, "numeric(12,3)"},
        {Type::Numeric, "numeric", 12, 0, 0, "numeric(12)"},
        {Type::VarChar, "varchar", 0, 0, 0, "varchar"},
        {Type::VarChar, "varchar", 20, 0, 0, "varchar(20)"},
        {Type::Double, "double", 15, 0, 0, "double"},
        {Type::BigInt, "bigint", 19, 0, 21, "bigint"},
        {Type::SmallInt, "smallint", 5, 0, 5, "smallint(5)"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(TypeUtil::formatTypeName(c.type, c.name, c.precision, c.scale, c.displaySize)
                         .getString(),
                     c.expected);
}

TEST(TypeTable, TypeInformationRows) {
    const TypeInfoRow* row = TypeUtil::getTypeInfoTable();
    int rows = 0;
    int numeric = 0;
    // The table ends at a row whose typeName is null; rows counts the entries before it, and
    // summing autoIncrement over them must give 7.
    for (; row->typeName; ++row, ++rows) {
        numeric += row->autoIncrement;
        EXPECT_EQ(row->nullable, 2);
        EXPECT_EQ(row->numPrecRadix, 10);
    }
    EXPECT_EQ(rows, 21);
    EXPECT_EQ(numeric, 7);
    EXPECT_STREQ(TypeUtil::getTypeInfoTable()[1].typeName, "VARBINARY");
}

}  // namespace

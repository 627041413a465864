// Casts of values into a type, scale and length: lengths in characters,
// truncation on request, and the errors of every refused cast.
#include <gtest/gtest.h>

#include <string>

#include "ValueTestValues.h"

namespace {

using ValueTestValues::make;
using ValueTestValues::outcome;

// Each row casts one source value into a target type with a scale, a maximum length and a truncate
// flag. It then checks the result's text, or the error the cast raised, and the result's type.
// Every refused row expects the value to end as Null.
TEST(Cast, IntoEachType) {
    const struct {
        Type target;
        // Digits after the point for numeric targets. As the rows with -1 show, bigint 1500 at
        // scale 2 casts to integer 15, and bigint -125 at scale 2 casts to numeric -1.25.
        int32_t scale;
        const char* source;
        // -1 where the target has no length. For texts the limit counts characters, so a text
        // longer than its limit fails unless truncate is set.
        int32_t maxLength;
        // Truncate also clamps a numeric overflow: integer 40000 into smallint gives 32767 instead
        // of an error. Bytes into char(1) still fail with it set.
        bool truncate;
        const char* result;  // getString of the result, or the error
        Type type;           // the result's type
    } cases[] = {
        {Type::VarChar, 0, "string:h\xc3\xa9llo", 3, true, "h\xc3\xa9l", Type::VarChar},
        {Type::VarChar, 0, "string:h\xc3\xa9llo", 3, false,
         "!-8 overflow converting \"h\xc3\xa9llo\" to varchar(3)", Type::Null},
        {Type::VarChar, 0, "string:h\xc3\xa9llo", 5, false, "h\xc3\xa9llo", Type::VarChar},
        {Type::Char, 0, "string:abcdefghijklmno", 4, false,
         "!-8 overflow converting \"abcdefghij[...]\" to char(4)", Type::Null},
        {Type::String, 0, "integer:-15@1", -1, false, "-1.5", Type::String},
        {Type::VarChar, 0, "varchar:abc", 5, false, "abc", Type::VarChar},
        {Type::Char, 0, "bytes:6162", 1, true, "!-8 error converting value to char(1)", Type::Null},
        {Type::Char, 0, "bytes:FF", 0, false,
         "!-8 error converting from bytes to char: Invalid UTF-8 code sequence", Type::Null},
        {Type::VarChar, 0, "bytes:6162", 2, false, "ab", Type::VarChar},
        {Type::SmallInt, 2, "double:1.239", -1, false, "1.24", Type::SmallInt},
        {Type::Integer, -1, "bigint:1500@2", -1, false, "15", Type::Integer},
        {Type::SmallInt, 0, "integer:40000", -1, false,
         "!-8 Numeric overflow converting integer 40000 to smallint", Type::Null},
        {Type::SmallInt, 0, "integer:40000", -1, true, "32767", Type::SmallInt},
        {Type::BigInt, 0, "string:12", -1, false, "12", Type::BigInt},
        {Type::ScaledNumeric, 3, "string:1.2345", -1, false, "1.235", Type::ScaledNumeric},
        {Type::Numeric, 2, "string:1.005", -1, false, "1.01", Type::Numeric},
        {Type::Numeric, -1, "bigint:-125@2", -1, false, "-1.25", Type::Numeric},
        {Type::Double, 0, "string:1.5", -1, false, "1.5", Type::Double},
        {Type::Float, 0, "integer:3", -1, false, "3", Type::Float},
        {Type::Number, 0, "string:42", -1, false, "42", Type::SmallInt},
        {Type::Number, 0, "string:abc", -1, false,
         "!-8 unable to convert string \"abc\" into type \"double\"", Type::Null},
        {Type::Boolean, 0, "string:true", -1, false, "TRUE", Type::Boolean},
        {Type::Boolean, 0, "integer:2", -1, false, "!-8 error converting to boolean from '2'",
         Type::Null},
        {Type::Bytes, 0, "integer:258", -1, false, "0102", Type::Bytes},
        {Type::Bytes, 0, "numeric:258", -1, false, "0000000000000102", Type::Bytes},
        {Type::BinaryString, 0, "string:ab", 1, true, "!-8 error converting 2 bytes to binary(1)",
         Type::Null},
        {Type::BinaryVaryingString, 0, "string:ab", 2, false, "6162", Type::BinaryVaryingString},
        {Type::ClobObject, 0, "integer:5", -1, false, "5", Type::ClobObject},
        {Type::BlobObject, 0, "string:ab", -1, false, "6162", Type::BlobObject},
        {Type::Array, 0, "integer:5", -1, false,
         "!-8 conversion from type \"integer\" to \"array\" is not implemented", Type::Null},
        {Type::Null, 0, "integer:5", -1, false, "", Type::Null},
    };
    // Value v is fresh for each row, so a failed cast's Null type comes from that row alone.
    for (const auto& c : cases) {
        Value source;
        // make builds the source from a "type:text" spec, optionally with "@scale" after the
        // digits.
        make(source, c.source);
        Value v;
        // outcome folds the cast and its text into one string, so the result column can hold
        // either a text or an error message.
        std::string got = outcome([&]() -> std::string {
            v.convertFrom(c.target, c.scale, source, nullptr, c.maxLength, c.truncate);
            String text;
            return v.getString(&text, nullptr, false);
        });
        // The message names the source spec and the target's number, so a failing row can be found
        // in the table.
        EXPECT_EQ(got, c.result) << c.source << " to " << typeNumber(c.target);
        EXPECT_EQ(v.type, c.type) << c.source << " to " << typeNumber(c.target);
        // A number cast takes the type the source spells; LOB casts end as objects.
        if (c.target != Type::ClobObject && c.target != Type::BlobObject &&
            c.target != Type::Number) {
            // For the other targets the declared type is the target itself. A Number cast instead
            // takes the type the source spells, e.g. "42" ends as SmallInt.
            EXPECT_EQ(v.declaredType, c.target) << c.source;
        }
    }
}

TEST(Cast, IntoItselfAndTruncatedTexts) {
    Value v;
    make(v, "string:abcdef");
    // Source and destination are the same object here, and the cast still keeps the first three
    // characters.
    v.convertFrom(Type::VarChar, 0, v, nullptr, 3, true);
    String text;
    EXPECT_STREQ(v.getString(&text, nullptr, false), "abc");
    // Shortens the stored text to one unit, which the buffer length shows directly.
    v.truncateText(1);
    EXPECT_EQ(v.store.buffer.length, 1u);
    Value number;
    make(number, "integer:12345");
    // On an integer, truncateText leaves the number unchanged: getInteger still reads 12345.
    number.truncateText(1);
    EXPECT_EQ(number.getInteger(0), 12345);
}

}  // namespace

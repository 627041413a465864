/*
 * Checks the SQLError type against its code tables. Every SQL code from -70 to 5 must map to the
 * SQLSTATE in a local table, and every platform error kind from -3 to 60 must map to a SQL code.
 * The rows of SqlErrorCodeTable.inc must agree with both maps. Further tests cover the message,
 * context and extra-text accessors, construction from a PlatformException or an SQLErrorRecord,
 * copies sharing one backtrace, and catching as the SQLException interface or as Exception. The
 * last test checks that PRECONDITION and POSTCONDITION failures surface as internal errors that
 * catchSqlError captures.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "Foundation/Error.h"
#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"

namespace {

using SQLEngine::SQLError;

// The SQLSTATE table as documented, row by row.
std::string expectedState(int code) {
    // Rows are scanned in order and the first set holding the code wins; -20, for example, sits in
    // the 22000 row. A code in no row, such as 0, 5 or -70, falls through to HY000.
    const struct {
        std::set<int> codes;
        const char* state;
    } rows[] = {
        {{-1, -4, -11, -25}, "42000"},
        {{-2, -43}, "0A000"},
        {{-6, -7, -10}, "08000"},
        {{-8, -9, -19, -20, -21}, "22000"},
        {{-24}, "40002"},
        {{-27}, "23000"},
        {{-29}, "40001"},
        {{-33, -34, -35}, "HY000"},
        {{-42}, "01000"},
        {{-45}, "23001"},
        {{-48}, "HY008"},
        {{-59}, "HYT00"},
        {{-60}, "42S12"},
        {{-61}, "HY101"},
        {{-62}, "HY102"},
        {{-63}, "HYZZZ"},
        {{-64}, "40003"},
        {{-65}, "08007"},
        {{-3,  -5,  -12, -13, -14, -15, -16, -17, -18, -22, -23, -26, -28, -30, -31, -32, -36, -37,
          -38, -39, -40, -41, -44, -46, -47, -49, -50, -51, -52, -53, -54, -55, -56, -57, -58},
         "58000"},
    };
    for (const auto& row : rows)
        if (row.codes.count(code))
            return row.state;
    return "HY000";
}

TEST(SQLError, SqlStateOfEveryCode) {
    // The range runs past both ends of the table, so the HY000 fallback is checked for zero, for
    // positive codes and for codes below -65.
    for (int code = -70; code <= 5; ++code) {
        const SQLError error(code, "code %d", code);
        EXPECT_EQ(error.getSQLState(), expectedState(code)) << code;
        EXPECT_EQ(error.getSqlcode(), code);
        // The free lookup and the member must return the same string for the same code.
        EXPECT_STREQ(SQLEngine::sqlStateForCode(code), expectedState(code).c_str());
    }
}

TEST(SQLError, PlatformKindMap) {
    const std::pair<int, int> listed[] = {{1, -5},   {2, -30},  {3, -3},   {4, -29},  {5, -32},
                                          {6, -7},   {12, -24}, {13, -38}, {14, -27}, {17, -25},
                                          {20, -13}, {21, -50}, {23, -2},  {26, -8},  {30, -55},
                                          {32, -54}, {35, -48}, {44, -60}, {45, -61}, {52, -65}};
    // Every kind not in the listed pairs must map to -36, the number checked below as
    // SqlCode::PlatformError; kind 9, for instance, is unlisted and yields -36.
    for (int kind = -3; kind <= 60; ++kind) {
        int expected = -36;
        for (const auto& [k, code] : listed)
            if (k == kind)
                expected = code;
        EXPECT_EQ(SQLEngine::mapPlatformErrorCode(kind), expected) << kind;
    }
}

// The named table against the maps as they were before it: every code's
// SQLSTATE and every kind's code, and the number behind each name.
TEST(SQLError, CodeTableMatchesThePreviousMaps) {
    const struct {
        int code;
        const char* state;
    } states[] = {
#define SQL_STATE_ROW(code, state) {code, state},
#include "SqlErrorCodeTable.inc"
#undef SQL_STATE_ROW
    };
    // ASSERT rather than EXPECT, so a table with a row added or removed stops the test before its
    // rows are checked; 76 is also the count of codes from -70 to 5 swept above.
    ASSERT_EQ(std::size(states), 76u);
    for (const auto& row : states) {
        SCOPED_TRACE(row.code);
        EXPECT_STREQ(SQLEngine::sqlStateForCode(row.code), row.state);
        EXPECT_STREQ(SQLError(row.code, "x").getSQLState(), row.state);
    }

    const struct {
        int kind;
        int code;
    } kinds[] = {
#define KIND_CODE_ROW(kind, code) {kind, code},
#include "SqlErrorCodeTable.inc"
#undef KIND_CODE_ROW
    };
    // 64 is likewise the count of kinds from -3 to 60 swept in PlatformKindMap.
    ASSERT_EQ(std::size(kinds), 64u);
    for (const auto& row : kinds) {
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(SQLEngine::mapPlatformErrorCode(row.kind), row.code);
    }

    // The numbers the call sites wrote before they used the names.
    const std::pair<int, int> codeNames[] = {
        {SqlCode::SyntaxError, -1},
        {SqlCode::NotImplemented, -2},
        {SqlCode::WrongType, -3},
        {SqlCode::InvalidValue, -5},
        {SqlCode::NotConnected, -7},
        {SqlCode::ConversionError, -8},
        {SqlCode::Truncation, -9},
        {SqlCode::DatabaseOpenFailed, -10},
        {SqlCode::InvalidCall, -12},
        {SqlCode::AuthenticationFailed, -13},
        {SqlCode::InternalError, -17},
        {SqlCode::InvalidTableReference, -25},
        {SqlCode::Timeout, -32},
        {SqlCode::PlatformError, -36},
        {SqlCode::ConfigurationError, -38},
        {SqlCode::InvalidUtf8, -44},
        {SqlCode::CharacterConversionFailed, -47},
        {SqlCode::ConflictingOptions, -49},
        {SqlCode::ShuttingDown, -50},
        {SqlCode::UnterminatedConstruct, -51},
        {SqlCode::BatchFailed, -52},
        {SqlCode::InvalidFetchSize, -56},
    };
    // The pairs hold ints, so each name must convert to int; a renumbered name fails here.
    for (const auto& [name, code] : codeNames)
        EXPECT_EQ(name, code);
    const std::pair<int, int> kindNames[] = {
        {PlatformKind::Text, 1},        {PlatformKind::Timeout, 5},
        {PlatformKind::Network, 6},     {PlatformKind::MalformedData, 8},
        {PlatformKind::File, 9},        {PlatformKind::Configuration, 13},
        {PlatformKind::Cipher, 20},     {PlatformKind::Shutdown, 21},
        {PlatformKind::Conversion, 26}, {PlatformKind::BufferOverrun, 48},
    };
    for (const auto& [name, kind] : kindNames)
        EXPECT_EQ(name, kind);
}

TEST(SQLError, FromPlatformException) {
    const struct {
        int kind;
        int code;
        const char* state;
    } cases[] = {{9, -36, "58000"}, {1, -5, "58000"}, {6, -7, "08000"}, {26, -8, "22000"}};
    for (const auto& c : cases) {
        const SQLError error(PlatformException(c.kind, "kind %d", c.kind));
        EXPECT_EQ(error.getSqlcode(), c.code);
        EXPECT_STREQ(error.getSQLState(), c.state);
        // The formatted message must come through unchanged as the text.
        EXPECT_EQ(std::string(error.getText()), "kind " + std::to_string(c.kind));
    }
}

TEST(SQLError, TextsAndContext) {
    SQLError error(-11, String("syntax"));
    EXPECT_STREQ(error.what(), "syntax");
    EXPECT_STREQ(error.getMessage(), "syntax");
    // A new error has no context, and setting an empty string keeps it null, so readers must test
    // for null rather than for an empty string.
    EXPECT_EQ(error.getContext(), nullptr);
    error.setContext(String(""));
    EXPECT_EQ(error.getContext(), nullptr);
    error.setContext(String("in table T"));
    EXPECT_STREQ(error.getContext(), "in table T");
    // Extra texts read as empty strings, not null, both before they are set and when set empty.
    EXPECT_STREQ(error.getExtraText1(), "");
    error.setExtraTexts("one", "");
    EXPECT_STREQ(error.getExtraText1(), "one");
    EXPECT_STREQ(error.getExtraText2(), "");
    EXPECT_EQ(static_cast<const Exception&>(error).getBacktrace(), nullptr);

    // A record with a null text, and a default String, both give an empty text rather than null.
    const SQLError fromRecord(SQLEngine::SQLErrorRecord{-7, nullptr});
    EXPECT_STREQ(fromRecord.getText(), "");
    EXPECT_STREQ(fromRecord.getSQLState(), "08000");
    EXPECT_STREQ(SQLError(-2, String()).getText(), "");
}

// The copy constructor runs in another frame here, so a copy that captured a fresh trace would
// differ from the original's and fail the comparison below.
SQLError copySqlErrorElsewhere(const SQLError& error) {
    return SQLError(error);
}

TEST(SQLError, CopiesShareTheBacktrace) {
    const SQLError error(-5, "x");
    const SQLError copy = copySqlErrorElsewhere(error);
    char first[2048];
    char second[2048];
    // getTrace fills the given buffer and returns it for comparison as a C string.
    EXPECT_STREQ(error.getTrace(first, sizeof first), copy.getTrace(second, sizeof second));
    // Makes sure the shared trace is not simply empty on both sides.
    EXPECT_NE(first[0], '\0');
    EXPECT_STREQ(copy.getSQLState(), "58000");
}

TEST(SQLError, CaughtAsTheInterfaceAndAsException) {
    try {
        // The same throw must be catchable through both base types, with what() and getMessage()
        // giving the constructor text.
        throw SQLError(-10, "database already open");
    } catch (const Kelvo::SQLException& e) {
        EXPECT_EQ(e.getSqlcode(), -10);
        EXPECT_STREQ(e.what(), "database already open");
    }
    try {
        throw SQLError(-10, "again");
    } catch (const Exception& e) {
        EXPECT_STREQ(e.getMessage(), "again");
    }
}

TEST(SQLError, ConditionChecksThrowInternalError) {
    const int value = 3;
    // catchSqlError runs the lambda and yields a record of the thrown SQLError, or an empty result
    // when nothing is thrown, which the else branch treats as a failure.
    if (auto caught = catchSqlError([&] { PRECONDITION(value > 5); })) {
        EXPECT_EQ(caught->code, -17);
        EXPECT_STREQ(caught->sqlState.c_str(), "58000");
        // __LINE__ here is the line it is written on, five below the PRECONDITION call, so moving
        // either line breaks the expected text.
        const std::string expected = "Internal error: failed precondition value > 5, file " +
                                     std::string(__FILE__) + ", line " +
                                     std::to_string(__LINE__ - 5);
        EXPECT_EQ(caught->text(), expected);
    } else {
        FAIL();
    }
    if (auto caught = catchSqlError([&] { POSTCONDITION(value <= 2); })) {
        // Only the prefix is compared: rfind from position 0 tests that the text begins with it,
        // leaving file and line unchecked.
        EXPECT_EQ(std::string(caught->text())
                      .rfind("Internal error: failed postcondition value <= 2, file ", 0),
                  0u);
    } else {
        FAIL();
    }
}

}  // namespace

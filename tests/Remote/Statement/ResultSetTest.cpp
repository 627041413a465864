// Result sets against the test peer: rows fetched over several replies,
// close, column getters on each type the engine serves, and the column
// descriptions as the engine declares them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../Foundation/TempDirectory.h"
#include "Foundation/SQLError.h"
#include "Kelvo/Blob.h"
#include "Kelvo/Clob.h"
#include "Kelvo/Properties.h"
#include "Kelvo/ResultSet.h"
#include "Kelvo/ResultSetMetaData.h"
#include "Kelvo/Statement.h"
#include "Remote/RemResultSet.h"
#include "Support/SqlErrorExpect.h"
#include "Support/StatementPeer.h"
#include "Support/TurkishLocale.h"

using SQLEngine::SQLError;

namespace {

int errorCode(const std::function<void()>& call, std::string* text = nullptr) {
    auto caught = catchSqlError(call);
    if (!caught)
        return 0;
    if (text)
        *text = caught->message;
    return caught->code;
}

TEST(ResultSetFetch, RowsOverSeveralRepliesAreReadToTheEndWithOneFetchPerReply) {
    PeerProcess peer({"--rows-per-reply", "3"});
    RemConnection* connection = login(peer);
    Kelvo::Statement* statement = connection->createStatement();
    statement->executeUpdate("create table n (k integer)");
    EXPECT_EQ(10, statement->executeUpdate(
                      "insert into n values (1), (2), (3), (4), (5), (6), (7), (8), (9), (10)"));

    Kelvo::ResultSet* rows = statement->executeQuery("select k from n order by k");
    ASSERT_NE(nullptr, rows);
    std::vector<int> seen;
    while (rows->next())
        seen.push_back(rows->getInt(1));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), seen);
    // 3 rows came with the query; 3, 3 and the last one with its end mark
    // came with one fetch each.
    EXPECT_EQ(3u, peer.requestCount("Next"));
    // The values keep the last row after the end.
    EXPECT_EQ(10, rows->getInt(1));

    // A result set whose rows all fit in the first reply fetches nothing.
    Kelvo::ResultSet* few = statement->executeQuery("select k from n where k <= 2");
    ASSERT_TRUE(few->next());
    ASSERT_TRUE(few->next());
    EXPECT_FALSE(few->next());
    EXPECT_EQ(3u, peer.requestCount("Next"));
    few->close();

    // close sends its request once; next and the getters then answer locally.
    rows->addRef();
    rows->close();
    rows->close();
    EXPECT_FALSE(rows->next());
    EXPECT_EQ(10, rows->getInt(1));
    EXPECT_EQ(0, rows->release());
    EXPECT_EQ(2u, peer.requestCount("CloseResultSet"));
    EXPECT_EQ(3u, peer.requestCount("Next"));

    statement->close();
    connection->close();
}

// A result set kept past its close answers from the last row read, even once
// the application has closed the connection too.
TEST(ResultSetFetch, TheLastRowStaysReadableAfterCloseAndAfterTheConnectionCloses) {
    PeerProcess peer;
    RemConnection* connection = login(peer);
    // A converting code page whatever locale the environment names: the
    // text of the last row is converted after the connection is gone.
    ASSERT_FALSE(connection->setDefaultConverter("ISO-8859-1"));
    Kelvo::Statement* statement = connection->createStatement();
    statement->executeUpdate("create table w (t varchar(10), d decimal(6,2), k integer)");
    statement->executeUpdate("insert into w values ('cafe', 1.5, 3)");
    Kelvo::ResultSet* rows = statement->executeQuery("select t, d, k from w");
    ASSERT_TRUE(rows->next());
    rows->addRef();
    rows->close();
    statement->close();
    connection->close();

    EXPECT_STREQ("cafe", rows->getString(1));
    EXPECT_EQ(3, rows->getInt(3));
    EXPECT_FALSE(rows->next());
    // The declared scale was never fetched, and a closed result set has no
    // column descriptions to take it from.
    std::string text;
    EXPECT_EQ(-5, errorCode([&] { rows->getString(2); }, &text));
    EXPECT_EQ("invalid column number (2) for ResultSetMetaData", text);
    EXPECT_EQ(0, rows->release());
    EXPECT_EQ(1u, peer.requestCount("CloseResultSet"));
    EXPECT_EQ(0u, peer.requestCount("GetResultSetMetaData"));
}

// Only ASCII letters fold, whatever the C locale: under a Turkish one
// strcasecmp keeps "id" apart from "ID".
TEST(ResultSetColumns, NamesMatchUnderATurkishLocale) {
    PeerProcess peer;
    RemConnection* connection = login(peer);
    Kelvo::Statement* statement = connection->createStatement();
    Kelvo::ResultSet* rows = statement->executeQuery("select 1 as ID, 2 as Isolation");
    ASSERT_NE(nullptr, rows);
    TempDirectory folder;
    TurkishLocale turkish(folder.path);
    if (turkish.active) {
        EXPECT_EQ(1, rows->findColumn("id"));
        EXPECT_EQ(2, rows->findColumn("ISOLATION"));
    }
    rows->close();
    statement->close();
    connection->close();
    if (!turkish.active)
        GTEST_SKIP() << TurkishLocale::missing;
}

// Converted to a double-byte code page, a text's length counts UTF-16 units,
// on the first call of the row and on the calls served from its cache.
TEST(ResultSetColumns, ConvertedTextsAnswerTheSameLengthEveryCall) {
    PeerProcess peer;
    RemConnection* connection = login(peer);
    connection->setDefaultConverter("Shift_JIS");
    Kelvo::Statement* statement = connection->createStatement();
    Kelvo::ResultSet* rows = statement->executeQuery("select '\x93\xFA\x96{ x' as t");  // "日本 x"
    ASSERT_NE(nullptr, rows);
    ASSERT_TRUE(rows->next());
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        int32_t length = -1;
        EXPECT_STREQ("\x93\xFA\x96{ x", rows->getString(1, &length));
        EXPECT_EQ(4, length);
    }
    rows->close();
    statement->close();
    connection->close();
}

// Names are found with ASCII letters folded and every other byte exact; the
// display size grows with a longer current value of a variable-length column.
TEST(ResultSetColumns, NamesAndDisplaySizes) {
    PeerProcess peer;
    // UTF-8 in and out: the SQL text carries a name that is not ASCII.
    Kelvo::Connection* connection = Kelvo::Connection::createUtf8();
    Kelvo::Properties* properties = connection->allocProperties();
    properties->putValue("user", "scott");
    properties->putValue("password", "tiger");
    connection->openDatabase(peer.connectString().c_str(), properties);
    properties->release();
    Kelvo::Statement* statement = connection->createStatement();
    statement->executeUpdate("create table z (v varchar(5), n integer)");
    statement->executeUpdate("insert into z values ('abcdefgh', 7), (null, 8)");
    Kelvo::ResultSet* rows =
        statement->executeQuery("select v, n, v as \"caf\xc3\xa9\", n as V from z");
    ASSERT_NE(nullptr, rows);
    EXPECT_EQ(1, rows->findColumn("V"));  // the first of two matching names
    EXPECT_EQ(1, rows->findColumn("v"));
    EXPECT_EQ(3, rows->findColumn("CAF\xc3\xa9"));
    std::string text;
    EXPECT_EQ(-5,
              errorCode([&] { rows->findColumn("CAF\xc3\x89"); }, &text));  // upper-case E acute
    EXPECT_EQ("invalid ResultSet column name \"CAF\xc3\x89\"", text);

    Kelvo::ResultSetMetaData* meta = rows->getMetaData();
    EXPECT_EQ(5, meta->getDisplaySize(1));  // no row yet: the declared size
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(8, meta->getDisplaySize(1));
    EXPECT_FALSE(rows->wasNull());
    EXPECT_EQ(meta->getColumnDisplaySize(2), meta->getDisplaySize(2));
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(5, meta->getDisplaySize(1));
    EXPECT_TRUE(rows->wasNull());  // set by locating the column
    rows->close();
    statement->close();
    connection->close();
}

// A result set made without a reply (as for a catalog list that is always
// empty): no rows, no columns, and no request for its description.
TEST(ResultSetColumns, AResultSetWithoutAReplyIsEmpty) {
    PeerProcess peer;
    RemConnection* connection = login(peer);
    RemResultSet* rows = connection->createResultSet(nullptr, -1, true);
    ASSERT_NE(nullptr, rows);
    EXPECT_FALSE(rows->next());
    EXPECT_EQ(0, rows->getMetaData()->getColumnCount());
    EXPECT_EQ(-5, errorCode([&] { rows->getInt(1); }));
    rows->close();
    EXPECT_EQ(0u, peer.requestCount("GetResultSetMetaData"));
    EXPECT_EQ(0u, peer.requestCount("Next"));
    EXPECT_EQ(0u, peer.requestCount("CloseResultSet"));
    connection->close();
}

struct ResultSetTypes : ::testing::Test {
    PeerProcess peer;
    RemConnection* connection = login(peer);
    Kelvo::Statement* statement = connection->createStatement();
    Kelvo::ResultSet* rows = nullptr;

    void SetUp() override {
        statement->executeUpdate(
            "create table v (i integer not null, s smallint, b bigint, d decimal(10,3), e "
            "decimal(8,2), "
            "f double, t varchar(20), c char(5), o boolean, l blob, x clob)");
        statement->executeUpdate(
            "insert into v values (42, -7, 9000000000, 1.5, 7, 2.5, '12', 'abc', 1, x'000102ff', "
            "char(104, 233, 108, 108, 111))");
        statement->executeUpdate(
            "insert into v values (0, null, null, null, null, null, null, null, null, null, null)");
        rows = statement->executeQuery(
            "select i, s, b, d, e, f, t, c, o, l, x from v order by i desc");
        ASSERT_NE(nullptr, rows);
    }
    void TearDown() override {
        if (rows)
            rows->close();
        statement->close();
        connection->close();
    }
};

TEST_F(ResultSetTypes, TextsKeepTheDeclaredScale) {
    ASSERT_TRUE(rows->next());
    const char* expected[] = {"42",    "-7", "9000000000", "1.500", "7.00",
                              nullptr, "12", "abc",        "TRUE"};
    for (int column = 1; column <= 9; ++column) {
        if (!expected[column - 1])
            continue;
        int32_t length = -1;
        EXPECT_STREQ(expected[column - 1], rows->getString(column, &length)) << "column " << column;
        EXPECT_EQ(static_cast<int32_t>(std::string(expected[column - 1]).size()), length);
        EXPECT_FALSE(rows->wasNull());
    }
    EXPECT_EQ(2.5, std::stod(rows->getString(6)));
    // A second call serves the same characters.
    const char* first = rows->getString(4);
    EXPECT_EQ(first, rows->getString(4));
    EXPECT_STREQ("1.500", rows->getString("D"));

    ASSERT_TRUE(rows->next());
    for (int column = 2; column <= 11; ++column) {
        EXPECT_STREQ("", rows->getString(column)) << "column " << column;
        EXPECT_TRUE(rows->wasNull());
    }
    EXPECT_EQ(0, rows->getInt(1));
    EXPECT_FALSE(rows->wasNull());
}

TEST_F(ResultSetTypes, NumericGettersAndConversionErrors) {
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(42, rows->getInt(1));
    EXPECT_EQ(42, rows->getByte(1));
    EXPECT_EQ(-7, rows->getShort(2));
    EXPECT_EQ(9000000000LL, rows->getLong(3));
    EXPECT_EQ(1.5, rows->getDouble(4));
    EXPECT_EQ(2, rows->getInt(4));  // rounded to scale 0
    EXPECT_EQ(7, rows->getLong("e"));
    EXPECT_EQ(2.5f, rows->getFloat(6));
    EXPECT_EQ(12, rows->getInt("T"));  // a text of digits converts
    EXPECT_TRUE(rows->getBoolean(9));
    Kelvo::Bytes bytes = rows->getBytes(10);
    ASSERT_EQ(4u, bytes.length);
    EXPECT_EQ(0xff, static_cast<const unsigned char*>(bytes.data)[3]);

    // Conversions the value model refuses.
    EXPECT_NE(0, errorCode([&] { rows->getInt(3); }));  // 9000000000 overflows int32
    EXPECT_NE(0, errorCode([&] { rows->getInt(8); }));  // "abc" is no number
    EXPECT_NE(0, errorCode([&] { rows->getDouble(8); }));

    // Column numbers and names out of range.
    std::string text;
    for (int column : {0, 12, -1}) {
        EXPECT_EQ(-5, errorCode([&] { rows->getInt(column); }, &text));
        EXPECT_EQ("invalid column number (" + std::to_string(column) + ") for ResultSet", text);
    }
    EXPECT_EQ(-5, errorCode([&] { rows->getInt("nope"); }, &text));
    EXPECT_EQ("invalid ResultSet column name \"nope\"", text);
    EXPECT_EQ(4, rows->findColumn("d"));
    EXPECT_EQ(-2, errorCode([&] { rows->absolute(1); }, &text));
    EXPECT_EQ("ResultSet::absolute is not implemented", text);
}

TEST_F(ResultSetTypes, LargeObjectsOfARow) {
    ASSERT_TRUE(rows->next());
    Kelvo::Blob* blob = rows->getBlob(10);
    EXPECT_EQ(blob, rows->getBlob("L"));
    ASSERT_EQ(4, blob->length());
    unsigned char buffer[8] = {};
    blob->getBytes(2, 10, buffer);
    EXPECT_EQ(0x02, buffer[0]);
    EXPECT_EQ(0xff, buffer[1]);

    Kelvo::Clob* clob = rows->getClob(11);
    EXPECT_EQ(6, clob->length());
    EXPECT_EQ(5, clob->getCharLength());
    clob->addRef();  // kept past the row
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(6, clob->length());
    EXPECT_EQ(0, clob->release());
    EXPECT_EQ(0, rows->getBlob(10)->length());  // null content
}

TEST_F(ResultSetTypes, DescriptionsAsTheEngineDeclaresThem) {
    Kelvo::ResultSetMetaData* meta = rows->getMetaData();
    EXPECT_EQ(meta, rows->getMetaData());
    ASSERT_EQ(11, meta->getColumnCount());
    struct Expected {
        const char* name;
        int type;
        const char* typeName;
        int precision;
        int scale;
        bool nullable;
        bool isSigned;
    };
    const Expected expected[] = {
        {"i", 4, "INTEGER", 10, 0, true, true},
        {"s", 5, "SMALLINT", 5, 0, true, true},
        {"b", -5, "BIGINT", 19, 0, true, true},
        {"d", 3, "DECIMAL", 10, 3, true, true},
        {"e", 3, "DECIMAL", 8, 2, true, true},
        {"f", 8, "DOUBLE", 15, 0, true, true},
        {"t", 12, "VARCHAR", 32000, 0, true, false},
        {"c", 1, "CHAR", 1, 0, true, false},
        {"o", 16, "BOOLEAN", 1, 0, true, false},
        {"l", 2004, "BLOB", 2147483647, 0, true, false},
        {"x", 2005, "CLOB", 2147483647, 0, true, false},
    };
    for (int column = 1; column <= 11; ++column) {
        const Expected& e = expected[column - 1];
        EXPECT_STREQ(e.name, meta->getColumnName(column));
        EXPECT_STREQ(e.name, meta->getColumnLabel(column));
        EXPECT_STREQ("v", meta->getTableName(column));
        EXPECT_EQ(e.type, meta->getColumnType(column)) << e.name;
        EXPECT_STREQ(e.typeName, meta->getColumnTypeName(column));
        EXPECT_EQ(e.scale, meta->getScale(column)) << e.name;
        EXPECT_EQ(e.nullable, meta->isNullable(column)) << e.name;
        EXPECT_EQ(e.isSigned, meta->isSigned(column)) << e.name;
        EXPECT_TRUE(meta->isSearchable(column));
        EXPECT_FALSE(meta->isCurrency(column));
    }
    EXPECT_EQ(10, meta->getPrecision(4));
    EXPECT_EQ(8, meta->getPrecision(5));
    std::string text;
    for (int column : {0, 12}) {
        EXPECT_EQ(-5, errorCode([&] { meta->getColumnName(column); }, &text));
        EXPECT_EQ("invalid column number (" + std::to_string(column) + ") for ResultSetMetaData",
                  text);
    }
    EXPECT_EQ(1u, peer.requestCount("GetResultSetMetaData"));
}

}  // namespace

// Prepared statements against the test peer: every parameter type written
// and read back, batches with per-row errors, the protocol-version gates,
// and the parameter and column caches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "Foundation/SQLError.h"
#include "Kelvo/BatchUpdateException.h"
#include "Kelvo/PreparedStatement.h"
#include "Kelvo/ResultSet.h"
#include "Kelvo/ResultSetMetaData.h"
#include "Kelvo/SqlTemporal.h"
#include "Remote/RemConnection.h"
#include "Support/StatementPeer.h"
#include "Types/ArbitraryDecimal.h"

using SQLEngine::SQLError;

namespace {

// A connection that takes and returns UTF-8 unchanged, in the session zone given.
Kelvo::Connection* loginUtf8(const PeerProcess& peer, const char* zone = nullptr) {
    // Unlike `login`, this uses `createUtf8`, so text parameters and results are UTF-8 with no
    // conversion.
    Kelvo::Connection* connection = Kelvo::Connection::createUtf8();
    Kelvo::Properties* properties = connection->allocProperties();
    properties->putValue("user", "scott");
    properties->putValue("password", "tiger");
    // With no zone given, no TimeZone property is set at all.
    if (zone)
        properties->putValue("TimeZone", zone);
    connection->openDatabase(peer.connectString().c_str(), properties);
    // The properties are released once `openDatabase` has returned; the test keeps no other
    // reference to them.
    properties->release();
    return connection;
}

// One row of every parameter kind; the expected read-back is the row itself.
struct TypedRow {
    int id;
    int64_t big;
    int32_t integer;
    int16_t small;
    double real;
    const char* text;  // UTF-8
    std::string bytes;
    // Read back with `getString` and compared as text, so each literal must already be in the form
    // the engine prints.
    const char* decimal;  // wider than 64 bits: exact through a text column
    // Sent with scale 4: 123456789012345 stands for 12345678901.2345, and the expected text is
    // built by `ArbitraryDecimal(row.scaled, 4)`.
    int64_t scaled;       // times 10^-4, through a decimal column
    // Row 1's 1709145000000 is the 1709145000-second Kolkata midnight from the comment above,
    // times 1000.
    int64_t dateMillis;   // local midnight of the session zone
    int64_t timeMillis;   // of 1970-01-01 in the session zone
    int64_t stampSeconds;
    // Every nanosecond value ends in three zeros, so nothing finer than a microsecond is asked to
    // survive.
    int32_t stampNanos;  // microsecond precision survives the engine
    bool flag;
};

// Instants from Python's zoneinfo for Asia/Kolkata (UTC+05:30):
// 2024-02-29 00:00 is 1709145000, 2024-07-01 12:34:56 is 1719817496,
// 1969-12-31 00:00 is -106200, 1970-01-01 00:00 is -19800 and 12:34:56 that
// day is 25496.
const TypedRow typedRows[] = {
    {1, INT64_MAX, INT32_MAX, INT16_MAX, 1.7976931348623157e308,
     "Gr\xc3\xbc\xc3\x9f\x65 \xe4\xb8\x96\xe7\x95\x8c \xf0\x9f\x98\x80",
     std::string("\x00\x01\xff\xfe", 4), "12345678901234567890.1234", 123456789012345,
     1709145000000, 25496000, 1719817496, 123456000, true},
    {2, INT64_MIN, INT32_MIN, INT16_MIN, -4.9e-324, "", std::string(), "-0.0001", -1, -106200000,
     -19800000, -23400, 0, false},
    {3, 0, 0, 0, 0.1, "plain", std::string("ab"), "-99999999999999999999999999.9999", 123456789,
     -19800000, 0, 0, 999999000, true},
};

// Parameter numbers follow the table's columns, not the struct's field order: 12 is the scaled
// decimal and 13 the time. The caller's `decimal` is reparsed for each row and is still alive when
// the caller runs `executeUpdate`.
void bindTyped(Kelvo::PreparedStatement* insert, const TypedRow& row, ArbitraryDecimal& decimal) {
    insert->setInt(1, row.id);
    insert->setLong(2, row.big);
    insert->setInt(3, row.integer);
    insert->setShort(4, row.small);
    insert->setDouble(5, row.real);
    insert->setString(6, row.text);
    // Row 2 has empty bytes, so a length of 0 is sent.
    insert->setBytes(7, static_cast<int32_t>(row.bytes.size()), row.bytes.data());
    decimal.parse(row.decimal, std::strlen(row.decimal));
    insert->setBigDecimal(8, &decimal);
    Kelvo::SqlDate date(row.dateMillis);
    insert->setDate(9, &date);
    Kelvo::SqlTimestamp stamp(row.stampSeconds, row.stampNanos);
    insert->setTimestamp(10, &stamp);
    insert->setBoolean(11, row.flag);
    // The third argument is the scale: the long is sent as `row.scaled` × 10^-4.
    insert->setLong(12, row.scaled, 4);
    Kelvo::SqlTime time(row.timeMillis);
    insert->setTime(13, &time);
}

// Inserts the three typed rows and one all-null row, reads them back in id order, then checks in
// the peer's transcript how the wide decimals were sent. The `protocolVersion` argument selects
// the decimal form.
void roundTripEveryType(const char* protocolVersion) {
    PeerProcess peer({"--protocol-version", protocolVersion});
    // Kolkata is UTC+05:30 with no half-hour surprises in these instants, which fixes offsets such
    // as -19800 for the 1970 midnight.
    Kelvo::Connection* connection = loginUtf8(peer, "Asia/Kolkata");
    Kelvo::Statement* statement = connection->createStatement();
    statement->executeUpdate(
        "create table every (id integer primary key, big bigint, i integer, s smallint, d double, "
        "t varchar(40), "
        "b blob, n varchar(40), dt date, ts timestamp, f boolean, m decimal(18,4), tm time)");
    Kelvo::PreparedStatement* insert = connection->prepareStatement(
        "insert into every values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ArbitraryDecimal decimal;
    for (const TypedRow& row : typedRows) {
        bindTyped(insert, row, decimal);
        EXPECT_EQ(1, insert->executeUpdate());
    }
    // A null of every type; the id is the only value set.
    insert->clearParameters();
    insert->setInt(1, 4);
    // Each entry is the type code for one column: column 2 takes `sqlTypes[0]`, and columns 8 and
    // 12 share the same code.
    const int sqlTypes[] = {-5, 4, 5, 8, 12, 2004, 3, 91, 93, 16, 3, 92};
    for (int column = 2; column <= 13; ++column)
        insert->setNull(column, sqlTypes[column - 2]);
    EXPECT_EQ(1, insert->executeUpdate());

    Kelvo::ResultSet* rows = statement->executeQuery("select * from every order by id");
    ASSERT_NE(nullptr, rows);
    for (const TypedRow& row : typedRows) {
        SCOPED_TRACE(row.id);
        ASSERT_TRUE(rows->next());
        EXPECT_EQ(row.id, rows->getInt(1));
        EXPECT_EQ(row.big, rows->getLong(2));
        EXPECT_EQ(row.integer, rows->getInt(3));
        EXPECT_EQ(row.small, rows->getShort(4));
        // An exact double comparison: the largest finite value and the smallest subnormal,
        // -4.9e-324, must come back bit-for-bit.
        EXPECT_EQ(row.real, rows->getDouble(5));
        EXPECT_STREQ(row.text, rows->getString(6));
        Kelvo::Bytes bytes = rows->getBytes(7);
        EXPECT_EQ(row.bytes, std::string(static_cast<const char*>(bytes.data), bytes.length));
        EXPECT_STREQ(row.decimal, rows->getString(8));
        Kelvo::Date* date = rows->getDate(9);
        ASSERT_NE(nullptr, date);
        EXPECT_EQ(row.dateMillis, date->getMilliseconds());
        date->release();
        Kelvo::Timestamp* stamp = rows->getTimestamp(10);
        ASSERT_NE(nullptr, stamp);
        EXPECT_EQ(row.stampSeconds, stamp->getSeconds());
        EXPECT_EQ(row.stampNanos, stamp->getNanos());
        stamp->release();
        EXPECT_EQ(row.flag, rows->getBoolean(11));
        // Row 2's flag is false, and `wasNull` is what separates that false from a null boolean.
        EXPECT_FALSE(rows->wasNull());
        ArbitraryDecimal expected(row.scaled, 4);
        EXPECT_EQ(expected.toString().getString(), std::string(rows->getString(12)));
        Kelvo::Time* time = rows->getTime(13);
        ASSERT_NE(nullptr, time);
        EXPECT_EQ(row.timeMillis, time->getMilliseconds());
        time->release();
    }
    // The fourth row, id 4, must read as null in every column from 2 to 13. It is read through
    // `getString` so one getter covers every type.
    ASSERT_TRUE(rows->next());
    for (int column = 2; column <= 13; ++column) {
        rows->getString(column);
        EXPECT_TRUE(rows->wasNull()) << "column " << column;
    }
    EXPECT_FALSE(rows->next());
    rows->close();

    // The wide decimals went out exact, in the form of the engine's version.
    std::string code = std::atoi(protocolVersion) >= 20 ? "239" : "225";
    auto sent = peer.transcript({"\"dir\": \"request\"", "\"ExecutePreparedUpdate\""});
    // Four prepared updates were sent: the three typed rows and the null row.
    ASSERT_EQ(4u, sent.size());
    // Rows 1 and 3 (indices 0 and 2) carry decimals wider than 64 bits; row 2's "-0.0001" is not
    // checked here.
    for (size_t i : {0, 2})  // the two wider than 64 bits
        EXPECT_NE(std::string::npos,
                  sent[i].find(std::string("\"value\": \"") + typedRows[i].decimal +
                               "\", \"scale\": 4, \"code\": " + code + "}"))
            << sent[i];
    insert->close();
    statement->close();
    connection->close();
}

}  // namespace

// Decimals wider than 64 bits travel in the one-byte form before version 20
// and in the sized form from 20 on; both must come back exact.
TEST(PreparedStatementTypes, EveryParameterTypeRoundTripsBeforeSizedDecimals) {
    // Version 19 is just below the switch to sized decimals.
    roundTripEveryType("19");
}
TEST(PreparedStatementTypes, EveryParameterTypeRoundTripsWithSizedDecimals) {
    // Version 24 is past the switch at 20.
    roundTripEveryType("24");
}

// Members start in declaration order: the peer first, then a login to it, then a statement on that
// connection. Reordering them would use an object before it exists.
struct PreparedStatementTest : ::testing::Test {
    PeerProcess peer;
    RemConnection* connection = login(peer);
    Kelvo::Statement* statement = connection->createStatement();

    void SetUp() override {
        // Each test gets a fresh peer, so the table is created anew for every test.
        statement->executeUpdate("create table t (id integer primary key, name varchar(20))");
    }
    void TearDown() override {
        statement->close();
        connection->close();
    }
    int rowCount() {
        Kelvo::ResultSet* rows = statement->executeQuery("select count(*) from t");
        rows->next();
        int count = rows->getInt(1);
        rows->close();
        return count;
    }
};

// The statement has two parameters, so 0 and 3 are both out of range. The SQL-taking execute forms
// are refused outright.
TEST_F(PreparedStatementTest, ParameterNumbersAndTextForms) {
    Kelvo::PreparedStatement* insert = connection->prepareStatement("insert into t values (?, ?)");
    expectSqlError(-5, "invalid parameter number (0) for PreparedStatement",
                   [&] { insert->setInt(0, 5); });
    expectSqlError(-5, "invalid parameter number (3) for PreparedStatement",
                   [&] { insert->setInt(3, 5); });
    expectSqlError(-2, "PreparedStatement::executeQuery is not implemented",
                   [&] { insert->executeQuery("select 1"); });
    expectSqlError(-2, "PreparedStatement::executeUpdate is not implemented",
                   [&] { insert->executeUpdate("delete from t"); });
    expectSqlError(-2, "PreparedStatement::execute is not implemented",
                   [&] { insert->execute("delete from t"); });
    expectSqlError(-12, "Cannot execute PreparedStatement with SQL parameter.",
                   [&] { insert->executeUpdate("delete from t", 1); });
    expectSqlError(-2, "Statement::addBatch is not implemented",
                   [&] { insert->addBatch("delete from t"); });
    expectSqlError(-5, "Unsupported auto generated key value: 3",
                   [&] { connection->prepareStatement("insert into t values (?, ?)", 3); });

    // A byte is sign-extended; never-set parameters go as null.
    insert->setByte(1, -1);
    // This row has id -1 from the sign-extended byte and a null name.
    EXPECT_EQ(1, insert->executeUpdate());
    // The length argument cuts "12" to "1", which the engine stores as id 1, as read back below.
    insert->setString(1, "12", 1);  // only the first character
    // Three characters of "abcdef" are sent, so the name reads back as "abc".
    insert->setString(2, "abcdef", 3);
    EXPECT_FALSE(insert->execute());
    insert->close();
    Kelvo::ResultSet* rows = statement->executeQuery("select id, name from t order by id");
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(-1, rows->getInt(1));
    rows->getString(2);
    EXPECT_TRUE(rows->wasNull());
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(1, rows->getInt(1));
    EXPECT_STREQ("abc", rows->getString(2));
    rows->close();
}

TEST_F(PreparedStatementTest, GeneratedKeysOfEachPrepareForm) {
    const char* names[] = {"ID"};
    const int columns[] = {1};
    Kelvo::PreparedStatement* forms[] = {
        connection->prepareStatement("insert into t (name) values (?)", 1),
        connection->prepareStatement("insert into t (name) values (?)", names, 1),
        connection->prepareStatement("insert into t (name) values (?)", columns, 1),
    };
    // The table is empty, so the three inserts get keys 1, 2 and 3 in turn.
    int expected = 0;
    for (Kelvo::PreparedStatement* insert : forms) {
        insert->setString(1, "k");
        EXPECT_EQ(1, insert->executeUpdate());
        Kelvo::ResultSet* keys = insert->getGeneratedKeys();
        ASSERT_TRUE(keys->next());
        EXPECT_EQ(++expected, keys->getInt(1));
        keys->close();
        insert->close();
    }
    // Flag 2 reads no keys: an empty result set stands in.
    Kelvo::PreparedStatement* plain =
        connection->prepareStatement("insert into t (name) values (?)", 2);
    plain->setString(1, "k");
    EXPECT_FALSE(plain->execute());
    Kelvo::ResultSet* none = plain->getGeneratedKeys();
    EXPECT_FALSE(none->next());
    none->close();
    plain->close();

    // A batch's keys follow its counts.
    Kelvo::PreparedStatement* batch =
        connection->prepareStatement("insert into t (name) values (?)", 1);
    for (const char* name : {"x", "y"}) {
        batch->setString(1, name);
        batch->addBatch();
    }
    batch->executeBatch();
    Kelvo::ResultSet* keys = batch->getGeneratedKeys();
    // The plain insert above took key 4, so the two batch rows get 5 and 6.
    for (int id : {5, 6}) {
        ASSERT_TRUE(keys->next());
        EXPECT_EQ(id, keys->getInt(1));
    }
    EXPECT_FALSE(keys->next());
    keys->close();
    batch->close();
    // The flag request covers `forms[0]`, the plain statement (flag 2) and the batch statement,
    // which makes 3.
    EXPECT_EQ(3u, peer.requestCount("PrepareStatementKeysFlag"));
    EXPECT_EQ(1u, peer.requestCount("PrepareStatementKeyNames"));
    EXPECT_EQ(1u, peer.requestCount("PrepareStatementKeyColumns"));
}

TEST_F(PreparedStatementTest, QueriesCacheTheColumnNames) {
    statement->executeUpdate("insert into t values (1, 'a'), (2, 'b')");
    Kelvo::PreparedStatement* query =
        connection->prepareStatement("select id, name from t where id >= ?");
    ASSERT_NE(nullptr, query->getMetaData());
    EXPECT_EQ(2, query->getMetaData()->getColumnCount());
    // Runs the query twice so the transcript holds a first request and a repeated one.
    for (int round = 0; round < 2; ++round) {
        query->setInt(1, 2);
        Kelvo::ResultSet* rows = query->executeQuery();
        ASSERT_NE(nullptr, rows);
        ASSERT_TRUE(rows->next());
        // Column lookup by name is case-insensitive: "NAME" and "id" both find their columns.
        EXPECT_STREQ("b", rows->getString("NAME"));
        EXPECT_EQ(2, rows->getInt("id"));
        rows->close();
    }
    auto sent = peer.transcript({"\"dir\": \"request\"", "\"ExecutePreparedQuery\""});
    ASSERT_EQ(2u, sent.size());
    // The request's last value is namesCached.
    EXPECT_NE(std::string::npos, sent[0].find(int32Items({0}) + "]"));
    EXPECT_NE(std::string::npos, sent[1].find(int32Items({1}) + "]"));

    // Parameter metadata is asked for once.
    Kelvo::ParameterMetaData* parameters = query->getParameterMetaData();
    // The same pointer both times shows the parameter metadata object is kept and reused.
    EXPECT_EQ(parameters, query->getParameterMetaData());
    EXPECT_EQ(1, parameters->getParameterCount());
    EXPECT_TRUE(parameters->isSigned(7));
    expectSqlError(-5, "invalid parameter number (2) for ParameterMetaData",
                   [&] { parameters->getScale(2); });
    EXPECT_EQ(1u, peer.requestCount("GetParameterMetaData"));
    query->close();

    // A statement without result columns has no description.
    Kelvo::PreparedStatement* insert = connection->prepareStatement("insert into t values (?, ?)");
    // An insert returns no columns, so it has no metadata.
    EXPECT_EQ(nullptr, insert->getMetaData());
    insert->close();

    // A later result with more columns than the first: the cached names
    // cover the first two, the new column has none.
    Kelvo::PreparedStatement* everything =
        connection->prepareStatement("select * from t where id = ?");
    everything->setInt(1, 1);
    // The first execution records the two column names before the table gains a third column.
    everything->executeQuery()->close();
    statement->executeUpdate("alter table t add column extra integer");
    Kelvo::ResultSet* wider = everything->executeQuery();
    ASSERT_NE(nullptr, wider);
    ASSERT_TRUE(wider->next());
    EXPECT_STREQ("a", wider->getString("name"));
    // Row 1 has no value for the added column, so it reads as null.
    wider->getString(3);
    EXPECT_TRUE(wider->wasNull());
    wider->close();
    everything->close();
}

TEST_F(PreparedStatementTest, BatchReportsOnlyTheFailedRow) {
    statement->executeUpdate("insert into t values (4321, 'taken')");
    // Autocommit is off, so the batch's successful rows stay uncommitted until the `commit` below.
    connection->setAutoCommit(false);
    Kelvo::PreparedStatement* insert = connection->prepareStatement("insert into t values (?, ?)");
    const int rows = 10000;
    // Id 4321 already exists, so only that batch row breaks the unique key.
    const int failing = 4321;
    for (int row = 0; row < rows; ++row) {
        insert->setInt(1, row);
        insert->setString(2, "row");
        insert->addBatch();
    }
    EXPECT_EQ(rows, insert->getBatchCount());
    try {
        insert->executeBatch();
        FAIL() << "no batch exception";
    } catch (const Kelvo::BatchUpdateException& error) {
        EXPECT_EQ(rows, error.getBatchSize());
        EXPECT_EQ(-27, error.getSqlcode());
        EXPECT_NE(nullptr, std::strstr(error.getText(), "UNIQUE"));
        EXPECT_STREQ(error.getText(), error.what());
        EXPECT_STREQ("", error.getSQLState());
        EXPECT_EQ(nullptr, error.getContext());
        int failed = 0;
        for (int row = 0; row < rows; ++row) {
            // A count of -3 marks a failed row; every other row must report 1 with code 0 and
            // empty text.
            if (error.getUpdateCount(row) == -3) {
                ++failed;
                EXPECT_EQ(failing, row);
                EXPECT_EQ(-27, error.getSqlcode(row));
                EXPECT_STREQ(error.getText(), error.getText(row));
            } else {
                EXPECT_EQ(1, error.getUpdateCount(row));
                EXPECT_EQ(0, error.getSqlcode(row));
                EXPECT_STREQ("", error.getText(row));
            }
        }
        EXPECT_EQ(1, failed);
        EXPECT_EQ(-3, error.getUpdateCounts()[failing]);
        // Rows outside the batch read as rows that did not fail.
        EXPECT_EQ(-1, error.getUpdateCount(rows));
        EXPECT_EQ(0, error.getSqlcode(-1));
        EXPECT_STREQ("", error.getText(rows));
    }
    // A batch that threw still reports all 10000 rows as its count.
    EXPECT_EQ(rows, insert->getBatchCount());
    connection->commit();
    // The 9999 batch rows that succeeded plus the row inserted first give 10000.
    EXPECT_EQ(rows, rowCount());
    EXPECT_EQ(1u, peer.requestCount("ExecuteBatch"));

    // Nothing pending: nothing is sent, and the entries are defined.
    int* counts = insert->executeBatch();
    ASSERT_NE(nullptr, counts);
    EXPECT_EQ(0, counts[0]);
    EXPECT_EQ(1u, peer.requestCount("ExecuteBatch"));
    insert->close();
}

TEST_F(PreparedStatementTest, BatchCountsAndClearBatch) {
    Kelvo::PreparedStatement* insert = connection->prepareStatement("insert into t values (?, ?)");
    insert->setInt(1, 1);
    insert->setString(2, "x");
    insert->addBatch();
    insert->setInt(1, 2);
    insert->addBatch();
    // Clears the parameters, not the rows already added.
    insert->clearBatch();
    insert->setInt(1, 3);
    insert->addBatch();
    int* counts = insert->executeBatch();
    EXPECT_EQ(1, counts[0]);
    EXPECT_EQ(1, counts[1]);
    EXPECT_EQ(1, counts[2]);
    EXPECT_EQ(3, insert->getBatchCount());
    EXPECT_EQ(3, rowCount());
    insert->close();
}

// A row that cannot be written leaves nothing behind, and a batch whose
// reply was unreadable is spent: the next batch is a fresh, well-formed
// request (the engine's transcript shows it).
TEST(PreparedStatementBatch, BatchAfterAFailedBatchIsWellFormed) {
    // The fourth request after login (the first batch) gets an unreadable reply.
    PeerProcess peer({"--fault", "malformed:4"});
    Kelvo::Connection* connection = loginUtf8(peer);
    Kelvo::Statement* statement = connection->createStatement();
    statement->executeUpdate("create table t (id integer primary key, name varchar(20))");
    Kelvo::PreparedStatement* insert = connection->prepareStatement("insert into t values (?, ?)");
    insert->setInt(1, 1);
    insert->setString(2, "one");
    insert->addBatch();
    insert->setInt(1, 2);
    // Invalid UTF-8, so this row cannot be written and `addBatch` throws.
    insert->setString(2, "\xff\xfe");
    EXPECT_ANY_THROW(insert->addBatch());
    // The rejected row is not kept: only the first row is pending.
    EXPECT_EQ(1, insert->getBatchCount());
    // The peer's fault gives this batch request an unreadable reply, so `executeBatch` throws.
    EXPECT_ANY_THROW(insert->executeBatch());

    insert->setInt(1, 7);
    insert->setString(2, "ok");
    insert->addBatch();
    int* counts = insert->executeBatch();
    EXPECT_EQ(1, counts[0]);
    // Only the new row is counted; the spent batch's row is not carried over.
    EXPECT_EQ(1, insert->getBatchCount());
    auto sent = peer.transcript({"\"dir\": \"request\"", "\"ExecuteBatch\""});
    ASSERT_EQ(2u, sent.size());
    // Each: one row of two values, the end marker and the row count, nothing else.
    for (auto [id, name] : {std::pair{1, "one"}, std::pair{7, "ok"}})
        EXPECT_EQ(1u,
                  peer.transcript({"\"ExecuteBatch\"", int32Items({2, id}) + ", " + utf8Item(name) +
                                                           ", " + int32Items({-1, 1}) + "]"})
                      .size())
            << name;
    // Exactly one fault was injected, so the second batch got a normal reply.
    EXPECT_EQ(1u, peer.transcript({"\"event\": \"fault\""}).size());
    insert->close();
    statement->close();
    connection->close();
}

// Commit information from version 17; result metadata in the prepare reply from 21.
TEST(PreparedStatementVersions, RequestsFollowTheEngineVersion) {
    // The versions sit on both sides of the two switches, 17 and 21.
    for (const char* version : {"16", "17", "20", "21"}) {
        SCOPED_TRACE(version);
        PeerProcess peer({"--protocol-version", version});
        RemConnection* connection = login(peer);
        Kelvo::Statement* statement = connection->createStatement();
        statement->executeUpdate("create table t (id integer)");
        Kelvo::PreparedStatement* insert = connection->prepareStatement("insert into t values (?)");
        insert->setInt(1, 5);
        EXPECT_EQ(1, insert->executeUpdate());
        insert->addBatch();
        EXPECT_EQ(1, insert->executeBatch()[0]);
        Kelvo::PreparedStatement* query = connection->prepareStatement("select id from t");
        // Only from version 21 does the prepare reply carry result metadata, so `getMetaData`
        // before execution is non-null only then.
        bool described = std::atoi(version) >= 21;
        EXPECT_EQ(described, query->getMetaData() != nullptr);
        Kelvo::ResultSet* rows = query->executeQuery();
        ASSERT_TRUE(rows->next());
        EXPECT_EQ(5, rows->getInt(1));
        EXPECT_EQ(2, rows->getInt(1) - 3);
        rows->close();
        // Without commit information the handle follows the request code.
        auto sent = peer.transcript({"\"dir\": \"request\"", "\"ExecutePreparedUpdate\""});
        ASSERT_EQ(1u, sent.size());
        bool withCommits = std::atoi(version) >= 17;
        // The parameter block is count 1, value 5; with commit information a
        // count of commits stands before the handle.
        size_t values = 0;
        // Counts the typed values in the request text: with commit information the block holds
        // more than four.
        for (size_t at = sent[0].find("\"type\""); at != std::string::npos;
             at = sent[0].find("\"type\"", at + 1))
            ++values;
        EXPECT_EQ(withCommits, values > 4u) << sent[0];
        query->close();
        insert->close();
        statement->close();
        connection->close();
    }
}

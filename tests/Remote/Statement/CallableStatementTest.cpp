// Callable statements against the test peer's procedures: registrations,
// OUT values and their getters, nulls, and the protocol-version gate.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/SQLError.h"
#include "Kelvo/Blob.h"
#include "Kelvo/CallableStatement.h"
#include "Kelvo/Clob.h"
#include "Kelvo/Temporal.h"
#include "Support/StatementPeer.h"

using SQLEngine::SQLError;

// ADD_INTS(A in, B in, TOTAL out); UPPER_INOUT(TEXT in/out).
TEST(CallableStatement, OutParametersComeBack) {
    PeerProcess peer;
    RemConnection* connection = login(peer);
    Kelvo::CallableStatement* call = connection->prepareCall("call add_ints(?, ?, ?)");
    expectSqlError(-5, "parameter 1 is not an OUT parameter",
                   [&] { call->registerOutParameter(1, 4); });
    expectSqlError(-5, "invalid parameter number (4) for CallableStatement",
                   [&] { call->registerOutParameter(4, 4); });
    expectSqlError(-5, "invalid parameter number (0) for PreparedStatement",
                   [&] { call->getInt(0); });
    expectSqlError(-2, "RemCallableStatement::getMetaData is not implemented",
                   [&] { call->getMetaData(); });
    // The second registration of 3 replaces the first.
    call->registerOutParameter(3, 12);
    call->registerOutParameter(3, 4);
    call->setInt(1, 3);
    call->setInt(2, 4);
    EXPECT_FALSE(call->execute());
    EXPECT_EQ(7, call->getInt(3));
    EXPECT_FALSE(call->wasNull());
    EXPECT_EQ(7, call->getLong(3));
    EXPECT_STREQ("7", call->getString(3));
    EXPECT_EQ(7.0, call->getDouble(3));
    auto sent = peer.transcript({"\"dir\": \"request\"", "\"ExecuteCallable\""});
    ASSERT_EQ(1u, sent.size());
    // One registration: index 2 (zero-based), type 4, scale -1.
    EXPECT_NE(std::string::npos, sent[0].find(int32Items({1, 2, 4, -1}) + "]")) << sent[0];

    // A null OUT value: every getter gives its empty form, the temporal ones
    // an object (the timestamp included).
    call->setNull(1, 4);
    call->executeUpdate();
    EXPECT_EQ(0, call->getInt(3));
    EXPECT_TRUE(call->wasNull());
    EXPECT_EQ(nullptr, call->getString(3));
    EXPECT_EQ(0u, call->getBytes(3).length);
    Kelvo::Date* date = call->getDate(3);
    EXPECT_EQ(0, date->getMilliseconds());
    date->release();
    Kelvo::Timestamp* stamp = call->getTimestamp(3);
    ASSERT_NE(nullptr, stamp);
    EXPECT_EQ(0, stamp->getSeconds());
    EXPECT_EQ(0, stamp->getNanos());
    stamp->release();
    Kelvo::Time* time = call->getTime(3);
    ASSERT_NE(nullptr, time);
    time->release();
    Kelvo::Blob* blob = call->getBlob(3);
    EXPECT_EQ(0, blob->length());
    blob->release();
    Kelvo::Clob* clob = call->getClob(3);
    EXPECT_EQ(0, clob->length());
    clob->release();
    EXPECT_TRUE(call->wasNull());

    // executeQuery asks for the result set after the call.
    EXPECT_EQ(nullptr, call->executeQuery());
    EXPECT_EQ(1u, peer.requestCount("GetResultSet"));
    call->close();

    // An IN/OUT parameter: the OUT value replaces the parameter's value and is
    // sent as its input next time.
    Kelvo::CallableStatement* upper = connection->prepareCall("call upper_inout(?)");
    upper->setString(1, "mixed Case");
    upper->registerOutParameter(1, 12);
    upper->execute();
    EXPECT_STREQ("MIXED CASE", upper->getString(1));
    upper->execute();
    EXPECT_STREQ("MIXED CASE", upper->getString(1));
    EXPECT_EQ(
        2u,
        peer.transcript({"\"ExecuteCallable\"", "\"MIXED CASE\"", "\"dir\": \"reply\""}).size());
    upper->close();
    connection->close();
}

TEST(CallableStatement, NeedsProtocolTwelve) {
    PeerProcess peer({"--protocol-version", "11"});
    RemConnection* connection = login(peer);
    expectSqlError(-2, "Server protocol 11 doesn't support prepareCall",
                   [&] { connection->prepareCall("call add_ints(?, ?, ?)"); });
    EXPECT_EQ(0u, peer.requestCount("PrepareCall"));
    connection->close();
}

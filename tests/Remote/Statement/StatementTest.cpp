// Statements against the test peer: the execute family with update counts
// and generated keys, close, and calls on a closed statement.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/SQLError.h"
#include "Kelvo/ResultSet.h"
#include "Kelvo/Statement.h"
#include "Remote/RemStatement.h"
#include "Support/SqlErrorExpect.h"
#include "Support/StatementPeer.h"

using SQLEngine::SQLError;

namespace {

struct StatementTest : ::testing::Test {
    PeerProcess peer;
    RemConnection* connection = login(peer);
    Kelvo::Statement* statement = connection->createStatement();

    void SetUp() override {
        statement->executeUpdate("create table t (id integer primary key, name varchar(20))");
    }
    void TearDown() override {
        if (statement)
            statement->close();
        connection->close();
    }
};

TEST_F(StatementTest, UpdateCountsOfTheExecuteFamily) {
    EXPECT_EQ(1, statement->executeUpdate("insert into t (name) values ('a')"));
    EXPECT_EQ(2, statement->executeUpdate("insert into t (name) values ('b'), ('c')"));
    EXPECT_EQ(3, statement->executeUpdate("update t set name = upper(name)"));
    EXPECT_EQ(0, statement->executeUpdate("delete from t where id > 99"));

    // execute: no result set, the count is reported once.
    EXPECT_FALSE(statement->execute("delete from t where id = 3"));
    EXPECT_EQ(1, statement->getUpdateCount());
    EXPECT_EQ(-1, statement->getUpdateCount());

    // execute of a query: the rows come with getResultSet.
    EXPECT_TRUE(statement->execute("select name from t order by id"));
    Kelvo::ResultSet* rows = statement->getResultSet();
    ASSERT_NE(nullptr, rows);
    ASSERT_TRUE(rows->next());
    EXPECT_STREQ("A", rows->getString(1));
    ASSERT_TRUE(rows->next());
    EXPECT_STREQ("B", rows->getString("NAME"));
    EXPECT_FALSE(rows->next());
    rows->close();

    // A statement without rows gives no result set to executeQuery.
    EXPECT_EQ(nullptr, statement->executeQuery("update t set name = 'x' where id = 1"));
    EXPECT_EQ(1u, peer.requestCount("ExecuteQuery"));
}

TEST_F(StatementTest, GeneratedKeys) {
    // Flag 1: the keys come back; flag 2: none, and an empty result set stands in.
    EXPECT_EQ(1, statement->executeUpdate("insert into t (name) values ('a')", 1));
    Kelvo::ResultSet* keys = statement->getGeneratedKeys();
    ASSERT_NE(nullptr, keys);
    ASSERT_TRUE(keys->next());
    EXPECT_EQ(1, keys->getInt(1));
    EXPECT_FALSE(keys->next());
    keys->close();

    EXPECT_EQ(1, statement->executeUpdate("insert into t (name) values ('b')", 2));
    Kelvo::ResultSet* none = statement->getGeneratedKeys();
    ASSERT_NE(nullptr, none);
    EXPECT_FALSE(none->next());
    expectSqlError(-5, "invalid column number (1) for ResultSet", [&] { none->getInt(1); });
    Kelvo::ResultSet* another = statement->getGeneratedKeys();
    EXPECT_NE(none, another);
    none->close();
    another->close();
    // The stand-ins' handles count down from -1, and closing one still sends
    // its handle, as for every handle but 0.
    auto closes = peer.requests("CloseResultSet");
    ASSERT_EQ(3u, closes.size());
    EXPECT_NE(std::string::npos, closes[1].find(int32Items({-1}) + "]")) << closes[1];
    EXPECT_NE(std::string::npos, closes[2].find(int32Items({-2}) + "]")) << closes[2];

    const char* names[] = {"id"};
    EXPECT_FALSE(statement->execute("insert into t (name) values ('c')", names, 1));
    EXPECT_EQ(1, statement->getUpdateCount());
    keys = statement->getGeneratedKeys();
    ASSERT_TRUE(keys->next());
    EXPECT_EQ(3, keys->getLong("ID"));
    keys->close();

    const int indexes[] = {1};
    EXPECT_EQ(1, statement->executeUpdate("insert into t (name) values ('d')", indexes, 1));
    keys = statement->getGeneratedKeys();
    ASSERT_TRUE(keys->next());
    EXPECT_EQ(4, keys->getInt(1));
    keys->close();

    // Bad flags fail before anything is sent.
    size_t sent = peer.requestCount();
    for (int flag : {0, 3, -1}) {
        std::string text = "Unsupported auto generated key value: " + std::to_string(flag);
        expectSqlError(
            -5, text, [&] { statement->executeUpdate("insert into t (name) values ('x')", flag); });
        expectSqlError(-5, text,
                       [&] { statement->execute("insert into t (name) values ('x')", flag); });
    }
    EXPECT_EQ(sent, peer.requestCount());
}

TEST_F(StatementTest, CloseSendsItsRequestOnceAndLeavesAClosedStatement) {
    statement->addRef();
    statement->close();
    statement->close();
    EXPECT_EQ(nullptr, statement->getConnection());
    // Calls on the closed statement fail with the closed-statement error.
    expectSqlError(-17, "statement is closed", [&] { statement->executeQuery("select 1"); });
    expectSqlError(-17, "statement is closed", [&] { statement->executeUpdate("delete from t"); });
    expectSqlError(-17, "statement is closed", [&] { statement->execute("select 1"); });
    expectSqlError(-17, "statement is closed", [&] { statement->getGeneratedKeys(); });
    expectSqlError(-17, "statement is closed", [&] { statement->analyze(1); });
    EXPECT_EQ(0, statement->release());
    statement = nullptr;
    EXPECT_EQ(1u, peer.requestCount("CloseStatement"));
}

TEST_F(StatementTest, TimeoutsNotImplementedOperationsAndEngineErrors) {
    statement->setQueryTimeout(3600);
    EXPECT_EQ(3600, statement->getQueryTimeout());
    EXPECT_EQ(3600000000LL, statement->getQueryTimeoutMicros());
    statement->setQueryTimeoutMicros(3600000000LL);  // unchanged: nothing sent
    EXPECT_EQ(1u, peer.requestCount("SetQueryTimeout"));

    expectSqlError(-2, "Statement::getMaxRows is not implemented",
                   [&] { statement->getMaxRows(); });
    expectSqlError(-2, "Statement::search is not implemented", [&] { statement->search("x"); });
    EXPECT_EQ(0, statement->getBatchCount());
    EXPECT_TRUE(statement->isRemote());

    // Non-positive timeouts on a statement without one send nothing; after a
    // positive one a negative value goes out as it is.
    Kelvo::Statement* fresh = connection->createStatement();
    fresh->setQueryTimeoutMicros(0);
    fresh->setQueryTimeoutMicros(-1);
    EXPECT_EQ(1u, peer.requestCount("SetQueryTimeout"));
    statement->setQueryTimeoutMicros(-5);
    EXPECT_EQ(-5, statement->getQueryTimeoutMicros());
    auto sent = peer.transcript({"\"dir\": \"request\"", "\"name\": \"SetQueryTimeout\""});
    ASSERT_EQ(2u, sent.size());
    EXPECT_NE(std::string::npos, sent[1].find("\"value\": -5}"));
    fresh->close();

    // An engine error leaves the last update count alone.
    EXPECT_EQ(1, statement->executeUpdate("insert into t (name) values ('a')"));
    EXPECT_THROW(statement->executeUpdate("insert into nowhere values (1)"), SQLError);
    EXPECT_EQ(1, statement->getUpdateCount());
    EXPECT_GE(statement->getLastExecutionTime(), 0);
}

TEST_F(StatementTest, CursorNameMoreResultsAndAnalysis) {
    statement->setCursorName("c1");
    EXPECT_EQ(1u, peer.transcript({"\"name\": \"SetCursorName\"", "\"value\": \"c1\""}).size());
    EXPECT_FALSE(statement->getMoreResults(1));
    // Nothing ran on a new statement: the engine answers with a null text.
    Kelvo::Statement* fresh = connection->createStatement();
    EXPECT_STREQ("", fresh->analyze(1));
    Kelvo::ResultSet* rows = fresh->executeQuery("select id, name from t");
    rows->close();
    EXPECT_STRNE("", fresh->analyze(1));
    EXPECT_EQ(2u, peer.requestCount("Analyze"));
    fresh->close();
}

// The execute requests carry the client's last commits from protocol 17 on.
TEST(StatementEngineVersions, CommitInformationFromProtocol17) {
    struct Case {
        const char* version;
        size_t items;  // request code, [commit count], handle, SQL text
    };
    for (Case c : {Case{"16", 3}, Case{"17", 4}}) {
        PeerProcess peer({"--protocol-version", c.version});
        RemConnection* connection = login(peer);
        Kelvo::Statement* statement = connection->createStatement();
        EXPECT_EQ(0, statement->executeUpdate("create table u (a integer)"));
        auto sent = peer.transcript({"\"dir\": \"request\"", "\"name\": \"ExecuteUpdate\""});
        ASSERT_EQ(1u, sent.size());
        size_t items = 0;
        for (size_t at = sent[0].find("\"type\""); at != std::string::npos;
             at = sent[0].find("\"type\"", at + 1))
            ++items;
        EXPECT_EQ(c.items, items) << "protocol " << c.version;
        statement->close();
        connection->close();
    }
}

TEST(StatementOldEngine, CommitInformationAndTimeoutsFollowTheProtocolVersion) {
    PeerProcess peer({"--protocol-version", "11"});
    RemConnection* connection = login(peer);
    Kelvo::Statement* statement = connection->createStatement();
    EXPECT_EQ(0, statement->executeUpdate("create table u (a integer)"));
    if (auto caught = catchSqlError([&] { statement->setQueryTimeout(5); })) {
        EXPECT_EQ(-2, caught->code);
        EXPECT_STREQ("Statement::setQueryTimeout is not implemented", caught->text());
    } else {
        ADD_FAILURE() << "no error";
    }
    statement->close();
    connection->close();
}

TEST(StatementConnectionGone, AStatementOutlivingItsConnectionIsClosed) {
    PeerProcess peer;
    RemConnection* connection = login(peer);
    Kelvo::Statement* statement = connection->createStatement();
    connection->close();  // the last reference: the connection is gone
    EXPECT_EQ(nullptr, statement->getConnection());
    EXPECT_THROW(statement->executeQuery("select 1"), SQLError);
    EXPECT_EQ(0, statement->release());
}

// The engine drops the link: close sends nothing and the connection still
// forgets the statement.
TEST(StatementConnectionGone, CloseAfterTheLinkIsLostSendsNothing) {
    PeerProcess peer({"--fault", "drop:2"});
    RemConnection* connection = login(peer);
    auto* statement = dynamic_cast<RemStatement*>(connection->createStatement());
    EXPECT_THROW(statement->executeUpdate("create table q (a integer)"), SQLError);
    ASSERT_FALSE(connection->isConnected());
    statement->addRef();
    statement->close();
    EXPECT_FALSE(connection->hasStatement(statement));
    EXPECT_EQ(nullptr, statement->getConnection());
    EXPECT_EQ(0, statement->release());
    EXPECT_EQ(0u, peer.requestCount("CloseStatement"));
    connection->close();
}

}  // namespace

// Requests of the connection itself, as the engine's transcript records
// them; closing; last commits shared by connections to one database.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/SQLError.h"
#include "Kelvo/Connection.h"
#include "PeerFixture.h"
#include "Remote/LastCommitInfo.h"
#include "Remote/ProcessConnection.h"
#include "Remote/Protocol.h"
#include "Remote/RemConnection.h"
#include "Remote/RemMessage.h"

namespace {

// Logs in to the peer's engine with schema APP and returns the remote class, whose protocol-level
// members the tests call directly.
RemConnection* login(const PeerProcess& peer) {
    Kelvo::Connection* connection = Kelvo::Connection::create(peer.connectString().c_str(), "scott",
                                                              "tiger", 1, "schema", "APP");
    return static_cast<RemConnection*>(connection);
}

// "values" of the transcript line: the request's items after its code.
std::string values(const std::string& line) {
    // 11 is the length of the key text "values": [ and the first ] after it ends the slice; a line
    // without the key gives an empty string.
    size_t at = line.find("\"values\": [");
    return at == std::string::npos ? "" : line.substr(at + 11, line.find(']', at) - at - 11);
}

// Returns the index-th recorded request of that name, or <missing> when fewer were made, so an
// absent request fails the comparison with a readable value.
std::string requestValues(const PeerProcess& peer, const char* name, size_t index = 0) {
    auto lines = peer.requests(name);
    return index < lines.size() ? values(lines[index]) : "<missing>";
}

TEST(ConnectionOperations, RequestsAsTheEngineRecordsThem) {
    PeerProcess peer;
    RemConnection* connection = login(peer);
    connection->setAutoCommit(false);
    EXPECT_FALSE(connection->getAutoCommit());
    connection->setTransactionIsolation(8);
    EXPECT_EQ(8, connection->getTransactionIsolation());
    connection->commit();
    connection->rollback();
    connection->ping();
    EXPECT_STREQ("test", connection->getCatalog());
    EXPECT_STREQ("APP", connection->getSchema());
    connection->setReadOnly(true);
    EXPECT_TRUE(connection->isReadOnly());
    EXPECT_TRUE(connection->isConnected());
    connection->close();

    const std::string i = "{\"type\": \"Int32\", \"value\": ";
    // Each request's items start with its Int32 protocol code, then its arguments:
    // setAutoCommit(false) is recorded as 60 then 0, and getAutoCommit went to the engine as 59.
    EXPECT_EQ(i + "60}, " + i + "0}", requestValues(peer, "SetAutoCommit"));
    EXPECT_EQ(i + "59}", requestValues(peer, "GetAutoCommit"));
    EXPECT_EQ(i + "64}, " + i + "8}", requestValues(peer, "SetTransactionIsolation"));
    EXPECT_EQ(i + "63}", requestValues(peer, "GetTransactionIsolation"));
    EXPECT_EQ(i + "7}", requestValues(peer, "Commit"));
    EXPECT_EQ(i + "8}", requestValues(peer, "Rollback"));
    EXPECT_EQ(i + "48}", requestValues(peer, "Ping"));
    EXPECT_EQ(i + "62}, {\"type\": \"Boolean\", \"value\": true}",
              requestValues(peer, "SetReadOnly"));
    EXPECT_EQ(i + "5}", requestValues(peer, "CloseConnection"));
    // Requests without reply get none; everything else one reply each.
    EXPECT_TRUE(peer.transcript({"\"dir\": \"reply\"", "\"name\": \"SetAutoCommit\""}).empty());
    EXPECT_EQ(1u, peer.transcript({"\"dir\": \"reply\"", "\"name\": \"Ping\""}).size());
}

TEST(ConnectionOperations, ErrorRepliesKeepTheConnectionUsable) {
    PeerProcess peer;
    RemConnection* connection = login(peer);
    try {
        // The engine rejects this level; its error reply surfaces as sqlcode -5 with the engine's
        // text and the SQL state mapped from that code.
        connection->setTransactionIsolation(12345);
        FAIL();
    } catch (const Kelvo::SQLException& error) {
        EXPECT_EQ(-5, error.getSqlcode());
        EXPECT_STREQ("unsupported transaction isolation level 12345", error.getText());
        EXPECT_STREQ(SQLEngine::sqlStateForCode(-5), error.getSQLState());
    }
    // A ping after the error shows requests and replies stayed in step.
    connection->ping();
    connection->close();
}

TEST(ConnectionOperations, CloseLeavesHoldersSafeAndFailsTheirRequests) {
    PeerProcess peer;
    RemConnection* connection = login(peer);
    connection->addRef();  // as a statement holds its connection
    connection->close();
    EXPECT_FALSE(connection->isConnected());
    // Each request after close must fail with -7; the + turns each lambda into a plain function
    // pointer so the list has one element type.
    for (auto request :
         {+[](RemConnection* c) { c->ping(); }, +[](RemConnection* c) { c->commit(); },
          +[](RemConnection* c) { c->setAutoCommit(true); }}) {
        try {
            request(connection);
            ADD_FAILURE() << "request after close";
        } catch (const Kelvo::SQLException& error) {
            EXPECT_EQ(-7, error.getSqlcode());
            EXPECT_STREQ("remote connection is not connected", error.getText());
        }
    }
    // release drops the count taken by addRef to 0, and close still sent exactly one
    // CloseConnection.
    EXPECT_EQ(0, connection->release());
    EXPECT_EQ(1u, peer.requestCount("CloseConnection"));

    // An engine that went away: close neither throws nor leaks.
    RemConnection* orphan = login(peer);
    // Stopping the engine first leaves close with nobody to talk to; it must still return without
    // throwing.
    peer.stop();
    EXPECT_NO_THROW(orphan->close());
}

TEST(ConnectionOperations, UnopenedConnectionsAndRemovedMembers) {
    // Created with no arguments the connection is never opened: no user, not connected, and its
    // clone likewise.
    Kelvo::Connection* connection = Kelvo::Connection::create();
    EXPECT_STREQ("", static_cast<RemConnection*>(connection)->getUser());
    EXPECT_TRUE(connection->isRemote());
    EXPECT_FALSE(connection->isConnected());
    Kelvo::Connection* copy = connection->clone();
    EXPECT_FALSE(copy->isConnected());
    copy->release();
    struct Case {
        void (*call)(Kelvo::Connection*);
        int code;
        const char* text;
    } cases[] = {
        {[](Kelvo::Connection* c) { c->ping(); }, -7, "remote connection is not connected"},
        {[](Kelvo::Connection* c) { c->getWarnings(); }, -2,
         "Connection::getWarnings is not implemented"},
        {[](Kelvo::Connection* c) { c->setSavepoint("x"); }, -2,
         "Connection::setSavepoint is not implemented"},
        {[](Kelvo::Connection* c) { c->analyze(0); }, -2, "Connection::analyze has been removed"},
    };
    // Not being connected fails with -7, while members the remote class lacks fail with -2 and
    // name the member.
    for (const auto& c : cases) {
        try {
            c.call(connection);
            ADD_FAILURE() << c.text;
        } catch (const Kelvo::SQLException& error) {
            EXPECT_EQ(c.code, error.getSqlcode());
            EXPECT_STREQ(c.text, error.getText());
        }
    }
    connection->close();
}

// An update through the statement requests, enough to make a commit.
void executeUpdate(RemConnection* connection, const char* sql) {
    // The CreateStatement reply's first integer is the statement handle ExecuteUpdate needs.
    RemMessage create(connection, Protocol::CreateStatement);
    connection->sendAndReceive(create);
    int32_t handle = create.getInt();
    RemMessage update(connection, Protocol::ExecuteUpdate);
    // Commit info goes in before the handle; it is the block the shared-commit test finds at the
    // start of the request's values.
    connection->encodeCommitInfo(update);
    update.encodeInt(handle, 0);
    update.putString(sql);
    connection->sendAndReceive(update);
    // The first reply integer is read and dropped; the next three are the commit's transaction,
    // node and sequence.
    update.getInt();
    int64_t txnId = update.getLong();
    int32_t nodeId = update.getInt();
    int64_t commitSequence = update.getLong();
    // Recording them updates the LastCommitInfo this connection shares with others to the same
    // database.
    connection->setLastCommit(txnId, nodeId, commitSequence);
}

TEST(ConnectionOperations, LastCommitsAreSharedByConnectionsToOneDatabase) {
    // The engine runs as node 7, so commits land under key 7.
    PeerProcess peer({"--node-id", "7"});
    RemConnection* first = login(peer);
    RemConnection* second = login(peer);
    // Both connections hold the same LastCommitInfo pointer, so a commit recorded through one is
    // seen through the other.
    ASSERT_EQ(first->getLastCommits(), second->getLastCommits());
    executeUpdate(first, "CREATE TABLE t (x INTEGER)");
    first->setAutoCommit(false);
    executeUpdate(first, "INSERT INTO t VALUES (1)");
    first->commit();

    int64_t txnId = 0;
    int32_t nodeId = 0;
    uint64_t sequence = 0;
    // Read through the second connection, which has not committed yet, so nonzero values can only
    // come from the first one's commit.
    second->getLastCommits()->getCommitInfo(7)->read(txnId, nodeId, sequence);
    EXPECT_EQ(7, nodeId);
    EXPECT_GT(txnId, 0);
    EXPECT_GT(sequence, 0u);

    // The second connection's next execution tells the engine what it has seen.
    executeUpdate(second, "INSERT INTO t VALUES (2)");
    auto updates = peer.transcript({"\"dir\": \"request\"", "\"name\": \"ExecuteUpdate\""});
    // The create and insert from the first connection, then the insert from the second.
    ASSERT_EQ(3u, updates.size());
    const std::string i = "{\"type\": \"Int32\", \"value\": ";
    // Expected prefix: ExecuteUpdate's request code 20, then 1, node 7, and the transaction and
    // sequence read above.
    std::string block = i + "20}, " + i + "1}, " + i + "7}, " + i + std::to_string(txnId) + "}, " +
                        i + std::to_string(sequence) + "}";
    // find returning 0 means the block opens the values, not just appears somewhere in them.
    EXPECT_EQ(0u, values(updates[2]).find(block)) << values(updates[2]);
    first->close();
    second->close();
}

}  // namespace

// A C connection against the test peer: SRP login, the transaction
// requests, login failures, engine errors, options and last commits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CDriver/KelvoConnection.h"
#include "PeerFixture.h"
#include "Support/FreshProcess.h"
#include "Support/NoZoneDatabase.h"
#include "Support/OwnZoneFile.h"
#include "Support/TypedTimes.h"
#include "Remote/LastCommitInfo.h"
#include "Remote/ProcessConnection.h"
#include "Types/SQLContext.h"
#include "kelclient.h"

namespace {

struct Connection {
    Kelvo_Connection* c = Kelvo_Connection_createUtf8();
    ~Connection() { Kelvo_Connection_free(c); }
    Kelvo_Connection* operator->() const { return c; }
    int32_t open(const std::string& where, const char* user = "scott",
                 const char* password = "tiger", Kelvo_Options* options = nullptr) {
        return c->openDatabase(c, where.c_str(), user, password, options);
    }
};

Kelvo_Error* lastError() {
    return Kelvo_Error_getLastErrorInfo();
}

std::string message() {
    const char* text = lastError()->getMessage(lastError());
    return text ? text : "";
}

std::string sqlState() {
    const char* text = lastError()->getSqlState(lastError());
    return text ? text : "";
}

TEST(CConnectionTest, TransactionRequestsOverAnSrpSession) {
    PeerProcess peer;
    {
        Connection c;
        ASSERT_EQ(c.open(peer.connectString()), 0) << message();
        EXPECT_TRUE(c->isConnected(c.c));
        EXPECT_EQ(c->getProtocolVersion(c.c), 24);
        EXPECT_EQ(std::string(c->getConnectString(c.c)), peer.connectString());
        EXPECT_EQ(peer.transcript({"logged-in", "\"tls\": false"}).size(), 1u);

        EXPECT_EQ(c->setAutoCommit(c.c, 0), 0);
        kelvo_bool_t autoCommit = 1;
        EXPECT_EQ(c->getAutoCommit(c.c, &autoCommit), 0);
        EXPECT_EQ(autoCommit, 0);
        EXPECT_EQ(c->commit(c.c), 0);
        EXPECT_EQ(c->rollback(c.c), 0);
        EXPECT_EQ(c->setAutoCommit(c.c, 1), 0);
        EXPECT_EQ(c->getAutoCommit(c.c, &autoCommit), 0);
        EXPECT_EQ(autoCommit, 1);
        EXPECT_EQ(c->setTransactionIsolation(c.c, 8), 0);
        int32_t level = 0;
        EXPECT_EQ(c->getTransactionIsolation(c.c, &level), 0);
        EXPECT_EQ(level, 8);
        EXPECT_EQ(c->ping(c.c), 0);
        int64_t result = -1;
        EXPECT_EQ(c->sendStringCommand(c.c, "command", "argument", &result), 0);
        EXPECT_EQ(result, 0);

        Kelvo_DatabaseMetaData* meta = c->getMetaData(c.c);
        EXPECT_EQ(c->getMetaData(c.c), meta);
        EXPECT_STREQ(meta->getDatabaseProductName(meta), "Kelvo test peer");
        EXPECT_STREQ(meta->getDatabaseProductVersion(meta), "1.0-peer");
        EXPECT_STREQ(meta->getConnectString(meta), peer.connectString().c_str());
        EXPECT_EQ(meta->getMajorVersion(meta), 2);
        EXPECT_EQ(meta->getMinorVersion(meta), 6);
        EXPECT_EQ(peer.transcript({"\"dir\": \"request\"", "GetDatabaseMetaData"}).size(), 1u);

        EXPECT_EQ(c.open(peer.connectString()), -10);
        EXPECT_EQ(message(), "database already open");
    }
    // Freeing an open connection closes it on the engine first.
    EXPECT_EQ(peer.transcript({"\"dir\": \"request\"", "CloseConnection"}).size(), 1u);
}

TEST(CConnectionTest, LoginFailuresGiveTheirStatusAndText) {
    PeerProcess peer;
    std::string port = std::to_string(peer.brokerPorts[0]);
    struct {
        std::string where;
        const char* password;
        int32_t code;
        const char* state;
        std::string text;
    } const cases[] = {
        {peer.connectString(), "wrong", -13, "58000", "Authentication failed"},
        {"nosuch@127.0.0.1:" + port, "tiger", -10, "08000",
         "no Kelvo nodes are available for database 'nosuch@127.0.0.1:" + port + "'"},
        {"test@127.0.0.1:1", "tiger", -10, "08000",
         "can't find broker for database 'test@127.0.0.1:1'"},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.where);
        Connection c;
        EXPECT_EQ(c.open(failure.where, "scott", failure.password), failure.code);
        EXPECT_EQ(lastError()->getCode(lastError()), failure.code);
        EXPECT_EQ(message(), failure.text);
        EXPECT_EQ(sqlState(), failure.state);
        EXPECT_EQ(lastError()->getConnection(lastError()), c.c);
        EXPECT_FALSE(c->isConnected(c.c));
        // The connection is unopened again and may try once more.
        EXPECT_EQ(c.open(peer.connectString()), 0) << message();
    }
}

TEST(CConnectionTest, EngineErrorKeepsTheEnginesSqlState) {
    PeerProcess peer({"--sqlstate=-5:HY024"});
    Connection c;
    ASSERT_EQ(c.open(peer.connectString()), 0) << message();
    EXPECT_EQ(c->setTransactionIsolation(c.c, 99), -5);
    EXPECT_EQ(message(), "unsupported transaction isolation level 99");
    EXPECT_EQ(sqlState(), "HY024");
    EXPECT_EQ(c->ping(c.c), 0);
}

TEST(CConnectionTest, CallersOptionsStayUnchangedAndNoPasswordIsSent) {
    PeerProcess peer;
    Kelvo_Options* options = Kelvo_Options_create();
    options->set(options, "Password", "tiger");
    options->set(options, "schema", "APP");
    options->set(options, "ciphers", "AES-128-CTR");
    options->set(options, "agent-port", std::to_string(peer.brokerPorts[0]).c_str());
    {
        Connection c;
        // No port in the connect string: "agent-port" names the broker's.
        ASSERT_EQ(c.open("test@127.0.0.1", "scott", nullptr, options), 0) << message();
        EXPECT_EQ(c->ping(c.c), 0);
    }
    EXPECT_EQ(options->getCount(options), 4);
    EXPECT_STREQ(options->get(options, "password"), "tiger");
    EXPECT_EQ(options->get(options, "user"), nullptr);
    EXPECT_EQ(options->get(options, "TimeZone"), nullptr);
    Kelvo_Options_free(options);

    auto open = peer.transcript({"\"dir\": \"request\"", "\"name\": \"OpenDatabase\""});
    ASSERT_EQ(open.size(), 1u);
    for (const char* absent : {"assword", "tiger", "agent-port\", \"4"})
        EXPECT_EQ(open[0].find(absent), std::string::npos) << absent;
    for (const char* present :
         {"\"ciphers\"", "AES-128-CTR", "\"ClientEncoding\"", "\"UTF-8\"", "\"TimeZone\""})
        EXPECT_NE(open[0].find(present), std::string::npos) << present;
    auto broker = peer.transcript({"broker-request"});
    ASSERT_EQ(broker.size(), 1u);
    EXPECT_NE(broker[0].find("Schema=\\\"APP\\\""), std::string::npos) << broker[0];
}

// Zones whose rules changed after 2022 show values as stored (the peer reads
// local times with the host's zone database); a zone nobody knows is refused
// instead of showing every time in UTC.
TEST(CConnectionTest, ZonesAsTheHostDatabaseHasThem) {
    PeerProcess peer;
    {
        Connection c;
        ASSERT_EQ(c.open(peer.connectString()), 0) << message();
        Kelvo_Statement* s = Kelvo_Statement_create(c.c);
        for (const char* sql : {"CREATE TABLE t (ts TIMESTAMP, d DATE)",
                                "INSERT INTO t VALUES ('2025-07-01 12:00:00', '2025-07-01')"})
            ASSERT_EQ(s->execute(s, sql, KELVO_EXECUTEUPDATE), 0) << message();
        Kelvo_Statement_free(s);
    }
    for (const char* zone : {"America/Mexico_City", "Asia/Almaty", "America/Nuuk", "Africa/Cairo",
                             "Egypt", "America/Ciudad_Juarez"}) {
        SCOPED_TRACE(zone);
        Kelvo_Options* options = Kelvo_Options_create();
        options->set(options, "TimeZone", zone);
        Connection c;
        ASSERT_EQ(c.open(peer.connectString(), "scott", "tiger", options), 0) << message();
        Kelvo_Options_free(options);
        Kelvo_Statement* s = Kelvo_Statement_create(c.c);
        ASSERT_EQ(s->execute(s, "SELECT ts, d FROM t", KELVO_EXECUTEQUERY), 0) << message();
        Kelvo_ResultSet* r = s->getResultSet(s);
        ASSERT_EQ(r->next(r), 0) << message();
        const char* value = nullptr;
        ASSERT_EQ(r->getString(r, 1, &value), 0) << message();
        EXPECT_STREQ(value, "2025-07-01 12:00:00");
        ASSERT_EQ(r->getString(r, 2, &value), 0) << message();
        EXPECT_STREQ(value, "2025-07-01");
        Kelvo_ResultSet_free(r);
        Kelvo_Statement_free(s);
    }
    Kelvo_Options* options = Kelvo_Options_create();
    options->set(options, "TimeZone", "Nowhere/Atlantis");
    Connection c;
    EXPECT_EQ(c.open(peer.connectString(), "scott", "tiger", options), -10);
    EXPECT_EQ(message(), "Timezone Nowhere/Atlantis is not recognized");
    EXPECT_FALSE(c->isConnected(c.c));
    Kelvo_Options_free(options);
}

// In a process of its own under the TZ its parent gave: a connection with an
// empty TimeZone and one named the host zone's ID, then local times typed as
// literals over 1900-2099 read back through the library. Prints the
// session's zone for the parent.
void typedTimesReadBackAsTyped(const char* where) {
    ASSERT_NE(where, nullptr);
    Kelvo_Options* options = Kelvo_Options_create();
    options->set(options, "TimeZone", "");
    Connection c;
    ASSERT_EQ(c.open(where, "scott", "tiger", options), 0) << message();
    Kelvo_Options_free(options);
    Kelvo_ConnectionState* state = _Kelvo_Connection_state(c.c);
    const std::string zone = state->sqlContext->getTimeZoneName();
    EXPECT_STREQ(state->options->get(state->options.get(), "TimeZone"), zone.c_str());
    std::printf("session zone: %s\n", zone.c_str());
    std::fflush(stdout);
    // The host zone's own ID, named, goes by the same zone.
    Kelvo_Options* named = Kelvo_Options_create();
    named->set(named, "TimeZone", std::getenv("TZ"));
    Connection again;
    ASSERT_EQ(again.open(where, "scott", "tiger", named), 0) << message();
    Kelvo_Options_free(named);
    EXPECT_STREQ(_Kelvo_Connection_state(again.c)->sqlContext->getTimeZoneName(), zone.c_str());

    const std::vector<TypedTime> times = typedTimes(zone, 2000);
    Kelvo_Statement* s = Kelvo_Statement_create(c.c);
    for (const std::string& sql : {std::string("DROP TABLE IF EXISTS t"),
                                   std::string("CREATE TABLE t (id INTEGER, ts TIMESTAMP, d DATE)"),
                                   insertTyped("t", times)})
        ASSERT_EQ(s->execute(s, sql.c_str(), KELVO_EXECUTEUPDATE), 0) << message();
    ASSERT_EQ(s->execute(s, "SELECT id, ts, d FROM t ORDER BY id", KELVO_EXECUTEQUERY), 0)
        << message();
    Kelvo_ResultSet* r = s->getResultSet(s);
    size_t rows = 0;
    int differ = 0;
    for (; r->next(r) == 0; ++rows) {
        int32_t id = -1;
        const char* timestamp = nullptr;
        const char* date = nullptr;
        ASSERT_EQ(r->getInt(r, 1, &id), 0) << message();
        ASSERT_EQ(r->getString(r, 2, &timestamp), 0) << message();
        std::string shown = timestamp;
        ASSERT_EQ(r->getString(r, 3, &date), 0) << message();
        const TypedTime& typed = times.at(static_cast<size_t>(id));
        if ((shown != typed.timestamp || date != typed.date) && ++differ <= 5)
            ADD_FAILURE() << "typed " << typed.timestamp << " and " << typed.date
                          << ", read back " << shown << " and " << date;
    }
    EXPECT_EQ(rows, times.size());
    Kelvo_ResultSet_free(r);
    Kelvo_Statement_free(s);
}

// An empty TimeZone is the host's zone (TZ), and the session's zone is the
// one the connection names and the server is told, so that local times typed
// in the session read back as typed at every instant: a database name as it
// is; a POSIX rule, or a zone file elsewhere that no database file matches,
// as the database zone closest to it in history, never the rule or the path;
// on a host without a zone database, a name as ICU's zone of it and a rule
// as ICU's zone closest to it, each named as the zone ICU keeps its history
// under (Abidjan for Reykjavik, London for a copy of London's file), which
// the server's database gives the same history. Each TZ runs in a process
// of its own, the first there to read the host's zone.
TEST(CConnectionTest, EmptyTimeZoneIsTheHostZoneToldToTheServer) {
    if (FreshProcess::isChild())
        return typedTimesReadBackAsTyped(std::getenv("KELVO_TEST_PEER"));
    PeerProcess peer;
    const std::string own = writeOwnZoneFile(peer.directory);
    ASSERT_FALSE(own.empty());
    const std::string noDatabase = peer.directory + "/no-zones";
    std::filesystem::create_directory(noDatabase);
    const std::string london = peer.directory + "/london";
    std::filesystem::copy_file("/usr/share/zoneinfo/Europe/London", london);
    struct Case {
        std::string tz;
        const char* session;  // null: a database zone, whichever is closest
        const char* tzdir;    // null: the host's zone database
    };
    const Case cases[] = {{"America/New_York", "America/New_York", nullptr},
                          {"IST-5:30", "Asia/Kolkata", nullptr},
                          {"EST5EDT,M3.2.0,M11.1.0", nullptr, nullptr},
                          {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "America/Nuuk", nullptr},
                          {own, "Europe/Berlin", nullptr},
                          {"JST-9", "Etc/GMT-9", noDatabase.c_str()},
                          {"EST5EDT,M3.2.0,M11.1.0", "EST5EDT", noDatabase.c_str()},
                          {"Europe/Berlin", "Europe/Berlin", noDatabase.c_str()},
                          {"Atlantic/Reykjavik", "Africa/Abidjan", noDatabase.c_str()},
                          {"GMT0BST,M3.5.0/1,M10.5.0", "Europe/London", noDatabase.c_str()},
                          {london, "Europe/London", noDatabase.c_str()}};
    const std::string where = peer.connectString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz + (c.tzdir ? " without a zone database" : ""));
        ProgramRun run = FreshProcess::expectPasses(
            {{"TZ", c.tz.c_str()}, {"TZDIR", c.tzdir}, {"KELVO_TEST_PEER", where.c_str()}});
        const size_t at = run.out.find("session zone: ");
        ASSERT_NE(at, std::string::npos) << run.out;
        const std::string zone = run.out.substr(at + 14, run.out.find('\n', at) - at - 14);
        if (c.session) {
            EXPECT_EQ(zone, c.session);
        }
        EXPECT_TRUE(std::filesystem::is_regular_file("/usr/share/zoneinfo/" + zone)) << zone;
        EXPECT_EQ(peer.toldTimeZone(), zone);
        if (zone != c.tz) {
            EXPECT_EQ(peer.transcriptText().find(c.tz), std::string::npos);
        }
    }
}

// A host zone whose local times no database zone gives from now on, and a
// name of no zone file, are refused at the open, saying why, before the
// server is reached. Each TZ runs in a process of its own.
TEST(CConnectionTest, HostZonesNoDatabaseZoneGivesAreRefused) {
    if (FreshProcess::isChild()) {
        Connection c;
        EXPECT_EQ(c.open(std::getenv("KELVO_TEST_PEER")), -10);
        const std::string opening =
            std::string("Timezone ") + std::getenv("TZ") + " is not recognized: TZ ";
        EXPECT_EQ(message().find(opening + std::getenv("KELVO_TEST_REASON")), 0u) << message();
        EXPECT_FALSE(c->isConnected(c.c));
        return;
    }
    PeerProcess peer;
    const std::string noDatabase = peer.directory + "/no-zones";
    std::filesystem::create_directory(noDatabase);
    const std::string advice = noZoneDatabaseAdvice(noDatabase);
    struct Case {
        const char* tz;
        const char* tzdir;  // null: the host's zone database
        std::string reason;
    };
    const Case cases[] = {
        {"XXX-15", nullptr, "gives local times that no zone of /usr/share/zoneinfo gives from now on"},
        {"<+1345>-13:45", nullptr,
         "gives local times that no zone of /usr/share/zoneinfo gives from now on"},
        {"CTT", nullptr, "is no zone name nor a POSIX rule"},
        {"<+1345>-13:45", noDatabase.c_str(),
         "gives local times that none of ICU's zones gives from now on, and a session goes by a "
         "zone of the database, which the server reads too" +
             advice},
        {"PST", noDatabase.c_str(), "is no zone name nor a POSIX rule" + advice}};
    const std::string where = peer.connectString();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tz) + (c.tzdir ? " without a zone database" : ""));
        FreshProcess::expectPasses({{"TZ", c.tz},
                                    {"TZDIR", c.tzdir},
                                    {"KELVO_TEST_PEER", where.c_str()},
                                    {"KELVO_TEST_REASON", c.reason.c_str()}});
    }
    EXPECT_EQ(peer.toldTimeZone(), "");
}

TEST(CConnectionTest, NextBrokerAfterOneThatIsDown) {
    PeerProcess peer({"--protocol-version", "22"});
    Connection c;
    std::string pieces = "test@127.0.0.1:1," + peer.connectString();
    ASSERT_EQ(c.open(pieces), 0) << message();
    EXPECT_EQ(std::string(c->getConnectString(c.c)), peer.connectString());
    EXPECT_EQ(c->getProtocolVersion(c.c), 22);
    // Before version 23 the engine does not choose: the stream cipher is RC4.
    EXPECT_EQ(peer.transcript({"logged-in", "\"cipher\": \"RC4\""}).size(), 1u);
    EXPECT_EQ(c->commit(c.c), 0);
}

TEST(CConnectionTest, LastCommitKeepsTheNewestSequence) {
    PeerProcess peer;
    Connection c;
    ASSERT_EQ(c.open(peer.connectString()), 0) << message();
    ProcessConnection* table = _Kelvo_Connection_state(c.c)->lastCommits;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->getEntryCount(), 128);
    auto read = [&](int32_t node) {
        int64_t txnId = 0;
        int32_t nodeId = 0;
        uint64_t sequence = 0;
        table->getCommitInfo(node)->read(txnId, nodeId, sequence);
        return std::make_tuple(txnId, nodeId, sequence);
    };
    _Kelvo_Connection_setLastCommit(c.c, 5, 3, 10);
    _Kelvo_Connection_setLastCommit(c.c, 6, 3, 9);
    EXPECT_EQ(read(3), std::make_tuple(int64_t{5}, 3, uint64_t{10}));
    // Node 131 shares node 3's slot; an equal sequence changes nothing, node id included.
    _Kelvo_Connection_setLastCommit(c.c, 7, 131, 10);
    EXPECT_EQ(read(3), std::make_tuple(int64_t{5}, 3, uint64_t{10}));
    // A commit without a transaction is not recorded.
    _Kelvo_Connection_setLastCommit(c.c, 0, 4, 10);
    EXPECT_EQ(read(4), std::make_tuple(int64_t{0}, 0, uint64_t{0}));
}

}  // namespace

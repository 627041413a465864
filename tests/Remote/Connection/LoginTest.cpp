// Opening connections against the test peer: SRP with every cipher and
// protocol version, TLS, fallback, failures and broker fail-over.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/Log.h"
#include "Foundation/LogMessage.h"
#include "Foundation/SQLError.h"
#include "Kelvo/Connection.h"
#include "PeerFixture.h"
#include "Remote/ProcessConnection.h"
#include "Remote/PropertiesImpl.h"
#include "Remote/RemConnection.h"
#include "StubBroker.h"
#include "Support/FreshProcess.h"
#include "Support/OwnZoneFile.h"
#include "Types/SQLContext.h"

namespace {

struct Released {
    void operator()(Kelvo::Connection* c) const {
        if (c)
            c->release();
    }
};
using ConnectionPtr = std::unique_ptr<Kelvo::Connection, Released>;

ConnectionPtr open(const std::string& connectString,
                   std::initializer_list<std::pair<const char*, const char*>> pairs,
                   bool expectSuccess = true) {
    ConnectionPtr connection(Kelvo::Connection::createUtf8());
    PropertiesImpl properties;
    for (const auto& [name, value] : pairs)
        properties.putValue(name, value);
    try {
        connection->openDatabase(connectString.c_str(), &properties);
    } catch (const Kelvo::SQLException& error) {
        if (expectSuccess)
            ADD_FAILURE() << "open " << connectString << ": " << error.getSqlcode() << " "
                          << error.getText();
        throw;
    }
    return connection;
}

int openError(const std::string& connectString,
              std::initializer_list<std::pair<const char*, const char*>> pairs,
              std::string* text = nullptr) {
    try {
        open(connectString, pairs, false);
    } catch (const Kelvo::SQLException& error) {
        if (text)
            *text = error.getText();
        return error.getSqlcode();
    }
    return 0;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Login, SrpWithEachCipherAtEachProtocolVersion) {
    // 1 is the oldest version the engine can announce; 14 lacks the values of
    // 15-17; 20 and 22 predate the engine's cipher choice; 23 and 24 choose.
    for (int version : {1, 14, 20, 22, 23, 24}) {
        SCOPED_TRACE(version);
        PeerProcess peer({"--protocol-version", std::to_string(version)});
        for (const char* cipher :
             {"AES-256-CTR", "AES-128-CTR", "RC4", "None", "None-AES-128-CTR"}) {
            SCOPED_TRACE(cipher);
            auto connection = open(peer.connectString(),
                                   {{"user", "scott"}, {"password", "tiger"}, {"ciphers", cipher}});
            EXPECT_EQ(version, connection->getProtocolVersion());
            connection->ping();  // one exchange under the session cipher
            EXPECT_EQ(version >= 16 ? 1 : 0, connection->getEffectiveVersion() != 0 ? 1 : 0);
            EXPECT_EQ(
                128,
                static_cast<RemConnection*>(connection.get())->getLastCommits()->getEntryCount());
        }
        std::string expected =
            version >= 23 ? "\"cipher\": \"None-AES-128-CTR\"" : "\"cipher\": \"RC4\"";
        EXPECT_EQ(1u + (version < 23 ? 4u : 0u), peer.transcript({"logged-in", expected}).size());
        EXPECT_EQ(5u, peer.transcript({"\"name\": \"Ping\"", "\"dir\": \"reply\""}).size());
        // Over a plain socket the password never travels among the pairs.
        EXPECT_TRUE(peer.transcript({"\"name\": \"OpenDatabase\"", "\"password\""}).empty());
    }
}

TEST(Login, SrpValuesWithLeadingZeroBytes) {
    // With this salt (itself starting with a zero byte) and the engine's
    // private value 0x515, B = k v + g^b mod N has 127 significant bytes
    // (computed with the peer's own SRP arithmetic). Repeated logins also
    // meet client values A and secrets S whose top byte is zero now and then.
    PeerProcess peer({"--srp-b", "515", "--srp-salt", "00a1b2c3d4e5f60718293a4b5c6d7e8f"});
    for (int attempt = 0; attempt < 16; ++attempt)
        open(peer.connectString(), {{"user", "scott"}, {"password", "tiger"}})->ping();
    auto replies = peer.transcript({"\"name\": \"OpenDatabase\"", "\"dir\": \"reply\""});
    ASSERT_EQ(16u, replies.size());
    EXPECT_NE(std::string::npos, replies[0].find("\"value\": \"b73e88"));
}

TEST(Login, SaltLongerThanTheGroupIsAnAuthenticationFailure) {
    // 129 bytes of salt: longer than N, so the client refuses it before any arithmetic.
    PeerProcess peer({"--srp-salt", std::string(258, 'a')});
    std::string text;
    EXPECT_EQ(-13,
              openError(peer.connectString(), {{"user", "scott"}, {"password", "tiger"}}, &text));
    EXPECT_EQ("Authentication failed: invalid salt", text);
}

TEST(Login, WrongPasswordAndRefusedProofAreAuthenticationFailures) {
    PeerProcess peer;
    std::string text;
    EXPECT_EQ(-13,
              openError(peer.connectString(), {{"user", "scott"}, {"password", "wrong"}}, &text));
    EXPECT_EQ("Authentication failed", text);
    EXPECT_EQ(-13, openError(peer.connectString(), {{"user", "nobody"}, {"password", "tiger"}}));
    // The refusal arrives under the engine's key, which the client does not
    // share: whatever it deciphers into, it is never taken for success.
    for (int attempt = 0; attempt < 24; ++attempt)
        EXPECT_EQ(-13, openError(peer.connectString(), {{"user", "scott"}, {"password", "wrong"}}))
            << attempt;

    PeerProcess refusing({"--fault", "fail-srp"});
    EXPECT_EQ(-13, openError(refusing.connectString(), {{"user", "scott"}, {"password", "tiger"}}));
}

TEST(Login, UserNameIsUpperCasedForSrpOnlyAndAnySpellingOfPasswordIsThePassword) {
    PeerProcess peer;
    auto connection = open(peer.connectString(), {{"user", "scott"}, {"PassWord", "tiger"}});
    EXPECT_STREQ("scott", static_cast<RemConnection*>(connection.get())->getUser());
    auto broker = peer.transcript({"broker-request"});
    ASSERT_EQ(1u, broker.size());
    EXPECT_NE(std::string::npos, broker[0].find("User=\\\"scott\\\""));
    EXPECT_EQ(std::string::npos, broker[0].find("tiger"));
    EXPECT_EQ(std::string::npos, broker[0].find("PassWord"));
    EXPECT_TRUE(peer.transcript({"\"name\": \"OpenDatabase\"", "PassWord"}).empty());
}

TEST(Login, BrokerRequestAttributesInOrderWithPassThroughProperties) {
    PeerProcess peer;
    open(peer.connectString(),
         {{"user", "scott"}, {"password", "tiger"}, {"schema", "S1"}, {"Foo", "bar"}});
    auto broker = peer.transcript({"broker-request"});
    ASSERT_EQ(1u, broker.size());
    const std::string& xml = broker[0];
    const char* order[] = {"Service=\\\"SQL2\\\"",
                           "connection_protocol=\\\"1\\\"",
                           "clientProcessID=",
                           "Foo=\\\"bar\\\"",
                           "Schema=\\\"S1\\\"",
                           "TimeZone=",
                           "User=\\\"scott\\\"",
                           "Thread=",
                           "Ciphers=\\\"AES-256-CTR,AES-128-CTR,RC4\\\"",
                           "Database=\\\"test\\\""};
    size_t last = 0;
    for (const char* attribute : order) {
        size_t at = xml.find(attribute);
        ASSERT_NE(std::string::npos, at) << attribute << " in " << xml;
        EXPECT_GT(at, last) << attribute;
        last = at;
    }
    EXPECT_EQ(std::string::npos, xml.find("password"));
    EXPECT_EQ(std::string::npos, xml.find("user="));
    // The same element is the first frame to the engine.
    EXPECT_EQ(1u, peer.transcript({"\"dir\": \"connect\"", "Foo=\\\"bar\\\""}).size());
    // The open request's pairs: the properties, then ClientEncoding and the ciphers.
    auto opens = peer.transcript({"\"name\": \"OpenDatabase\"", "\"dir\": \"request\""});
    ASSERT_EQ(1u, opens.size());
    size_t encoding =
        opens[0].find("\"ClientEncoding\"}, {\"type\": \"Utf8\", \"value\": \"UTF-8\"}");
    size_t ciphers = opens[0].find(
        "\"ciphers\"}, {\"type\": \"Utf8\", \"value\": \"AES-256-CTR,AES-128-CTR,RC4\"}");
    EXPECT_NE(std::string::npos, encoding);
    EXPECT_GT(ciphers, encoding);
    EXPECT_LT(opens[0].find("\"Foo\""), encoding);
}

TEST(Login, TlsWithTrustFromCertificatesOrStoreAndSrpFallback) {
    char pattern[] = "/tmp/kelvo-certs-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    std::string certificates = pattern;
    {
        PeerProcess peer({"--tls", "only", "--tls-selfsigned", certificates});
        ASSERT_FALSE(peer.caFile.empty());
        std::string pem = fileText(peer.caFile);
        auto byText =
            open(peer.connectString(),
                 {{"user", "scott"}, {"password", "tiger"}, {"trustedCertificates", pem.c_str()}});
        byText->ping();
        auto byStore =
            open(peer.connectString(),
                 {{"user", "scott"}, {"password", "tiger"}, {"trustStore", peer.caFile.c_str()}});
        byStore->ping();
        EXPECT_EQ(2u, peer.transcript({"logged-in", "\"tls\": true"}).size());
        // Inside TLS the password is an ordinary pair (hidden in the transcript) and no SRP value
        // is sent.
        auto opens = peer.transcript({"\"name\": \"OpenDatabase\"", "\"dir\": \"request\""});
        ASSERT_EQ(2u, opens.size());
        EXPECT_NE(std::string::npos,
                  opens[0].find("\"password\"}, {\"type\": \"Utf8\", \"value\": \"***\"}"));
        EXPECT_EQ(std::string::npos, opens[0].find("\"ciphers\""));
        std::string text;
        EXPECT_EQ(-13, openError(peer.connectString(), {{"user", "scott"},
                                                        {"password", "bad"},
                                                        {"trustStore", peer.caFile.c_str()}}));

        // The peer speaks only TLS: without trust settings there is no login.
        EXPECT_NE(0, openError(peer.connectString(), {{"user", "scott"}, {"password", "tiger"}}));
    }
    {
        PeerProcess plain;
        std::string store = PeerProcess({"--tls", "on", "--tls-selfsigned", certificates}).caFile;
        auto fallback = open(plain.connectString(), {{"user", "scott"},
                                                     {"password", "tiger"},
                                                     {"trustStore", store.c_str()},
                                                     {"allowSRPFallback", "TRUE"}});
        fallback->ping();
        EXPECT_EQ(1u, plain.transcript({"logged-in", "\"tls\": false"}).size());
        EXPECT_NE(0, openError(plain.connectString(), {{"user", "scott"},
                                                       {"password", "tiger"},
                                                       {"trustStore", store.c_str()}}));
    }
    std::filesystem::remove_all(certificates);
}

TEST(Login, FailOverMovesOnOnlyForUnusableBrokers) {
    // A broker that refuses connections (-10) and one without an engine (-7)
    // are passed over; the last broker logs in.
    PeerProcess peer({"--broker-port", "0", "--broker-port", "0", "--broker-port", "0", "--fault",
                      "refuse-broker:0", "--fault", "no-engine-broker:1"});
    ASSERT_EQ(3u, peer.brokerPorts.size());
    std::string all =
        peer.connectString(0) + "," + peer.connectString(1) + "," + peer.connectString(2);
    auto connection = open(all, {{"user", "scott"}, {"password", "tiger"}});
    connection->ping();
    EXPECT_TRUE(peer.transcript({"broker-request", "\"broker\": 0"}).empty());
    EXPECT_EQ(1u, peer.transcript({"broker-request", "\"broker\": 1"}).size());
    EXPECT_EQ(1u, peer.transcript({"broker-request", "\"broker\": 2"}).size());

    // A broker that answers with something other than XML is a connection
    // failure (-7) and is passed over too.
    StubBroker stub("this is not XML");
    std::string viaStub =
        "test@127.0.0.1:" + std::to_string(stub.port()) + "," + peer.connectString(2);
    open(viaStub, {{"user", "scott"}, {"password", "tiger"}})->ping();
    std::string text;
    EXPECT_EQ(
        -7, openError("test@127.0.0.1:" + std::to_string(stub.port()), {{"user", "scott"}}, &text));

    // All brokers dead: the last piece's error.
    EXPECT_EQ(-10, openError(peer.connectString(0), {{"user", "scott"}}, &text));
    EXPECT_EQ("can't find broker for database \"" + peer.connectString(0) + "\"", text);
    EXPECT_EQ(-7, openError(peer.connectString(1), {{"user", "scott"}}, &text));
    EXPECT_EQ("no Kelvo nodes are available for database \"" + peer.connectString(1) + "\"", text);
}

TEST(Login, BrokerPortIsReadStrictlyAndAnyOtherTextMeansNoEngine) {
    // Each text names the peer's engine port in some loose spelling (after
    // truncation to 16 bits, a sign, a suffix or a blank): none may reach it.
    PeerProcess peer;
    const std::string engine = std::to_string(peer.enginePort);
    const std::string bad[] = {"70000",
                               "65536",
                               "0",
                               "-1",
                               "",
                               "99999999999999999999",
                               " 48006",
                               "48006abc",
                               std::to_string(peer.enginePort + 65536),
                               engine + "abc",
                               " " + engine,
                               "+" + engine,
                               engine + " ",
                               std::to_string(peer.enginePort + (int64_t{1} << 32)),
                               "0x" + engine};
    for (const std::string& port : bad) {
        SCOPED_TRACE("Port=\"" + port + "\"");
        StubBroker stub("<Connect Address=\"127.0.0.1\" Port=\"" + port + "\"/>");
        const std::string viaStub = "test@127.0.0.1:" + std::to_string(stub.port());
        std::string text;
        EXPECT_EQ(-7, openError(viaStub, {{"user", "scott"}, {"password", "tiger"}}, &text));
        EXPECT_EQ("no Kelvo nodes are available for database \"" + viaStub + "\"", text);
        // That broker's reply is unusable: the next broker is asked.
        open(viaStub + "," + peer.connectString(), {{"user", "scott"}, {"password", "tiger"}})
            ->ping();
    }
    EXPECT_EQ(std::size(bad), peer.transcript({"logged-in"}).size());

    // Digits alone, leading zeros included, are the engine's port.
    for (const std::string& port : {engine, "000" + engine}) {
        StubBroker stub("<Connect Address=\"127.0.0.1\" Port=\"" + port + "\"/>");
        open("test@127.0.0.1:" + std::to_string(stub.port()),
             {{"user", "scott"}, {"password", "tiger"}})
            ->ping();
    }
    EXPECT_EQ(std::size(bad) + 2, peer.transcript({"logged-in"}).size());
}

TEST(Login, BrokerReplyIsBoundedInSizeAndElements) {
    // A broker answers with one small element; a reply past the bounds is a
    // clear connection failure (-7), and the next broker is asked.
    PeerProcess peer;
    std::string many =
        "<Connect Address=\"127.0.0.1\" Port=\"" + std::to_string(peer.enginePort) + "\">";
    for (int i = 0; i < 300; ++i)
        many += "<a/>";
    many += "</Connect>";
    std::string huge = many.substr(0, many.size() - 10);
    while (huge.size() < (10u << 20))
        huge += "<a/>";
    huge += "</Connect>";
    struct Case {
        std::string reply, text;
    };
    for (const Case& c : {Case{many, "XML has too many elements"},
                          Case{huge, "message length " + std::to_string(huge.size()) +
                                         " exceeds the limit of 65536 bytes"}}) {
        StubBroker stub(c.reply);
        const std::string viaStub = "test@127.0.0.1:" + std::to_string(stub.port());
        std::string text;
        EXPECT_EQ(-7, openError(viaStub, {{"user", "scott"}, {"password", "tiger"}}, &text));
        EXPECT_EQ(c.text, text);
        open(viaStub + "," + peer.connectString(), {{"user", "scott"}, {"password", "tiger"}})
            ->ping();
    }
}

TEST(Login, AnEngineFailureOtherThanUnusableStopsTheSearch) {
    // The engine's open reply is malformed (-36): the second broker is not asked.
    PeerProcess peer({"--broker-port", "0", "--broker-port", "0", "--fault", "malformed:0"});
    std::string both = peer.connectString(0) + "," + peer.connectString(1);
    EXPECT_EQ(-36, openError(both, {{"user", "scott"}, {"password", "tiger"}}));
    EXPECT_EQ(1u, peer.transcript({"broker-request", "\"broker\": 0"}).size());
    EXPECT_TRUE(peer.transcript({"broker-request", "\"broker\": 1"}).empty());
}

TEST(Login, LocalCodePageTextsReachTheWireAsUtf8) {
    PeerProcess peer({"--user", "J\xC3\xBCrgen:gr\xC3\xBCn"});
    ConnectionPtr connection(Kelvo::Connection::create());
    ASSERT_FALSE(connection->setDefaultConverter("windows-1252"));
    EXPECT_STREQ("ibm-5348_P100-1997", connection->getActiveEncoding());
    PropertiesImpl properties;
    properties.putValue("user", "J\xFCrgen");
    properties.putValue("password", "gr\xFCn");
    properties.putValue("Note", "caf\xE9");
    connection->openDatabase(peer.connectString().c_str(), &properties);
    connection->ping();
    auto broker = peer.transcript({"broker-request"});
    ASSERT_EQ(1u, broker.size());
    EXPECT_NE(std::string::npos, broker[0].find("Note=\\\"caf\xC3\xA9\\\""));
    EXPECT_NE(std::string::npos, broker[0].find("User=\\\"J\xC3\xBCrgen\\\""));
    auto opens = peer.transcript({"\"name\": \"OpenDatabase\"", "\"dir\": \"request\""});
    ASSERT_EQ(1u, opens.size());
    EXPECT_NE(std::string::npos, opens[0].find("{\"type\": \"Utf8\", \"value\": \"caf\xC3\xA9\"}"));
    EXPECT_NE(std::string::npos,
              opens[0].find(
                  "\"ClientEncoding\"}, {\"type\": \"Utf8\", \"value\": \"ibm-5348_P100-1997\"}"));
    char* local = connection->convertString("caf\xC3\xA9");
    EXPECT_STREQ("caf\xE9", local);
    std::free(local);
}

TEST(Login, OpenedConnectionsRefuseASecondOpenAndBadTimeZones) {
    PeerProcess peer;
    auto connection = open(peer.connectString(), {{"user", "scott"}, {"password", "tiger"}});
    PropertiesImpl properties;
    std::string text;
    try {
        connection->openDatabase(peer.connectString().c_str(), &properties);
        FAIL();
    } catch (const Kelvo::SQLException& error) {
        EXPECT_EQ(-10, error.getSqlcode());
        EXPECT_STREQ("database already open", error.getText());
    }
    EXPECT_EQ(-10, openError(peer.connectString(),
                             {{"user", "scott"}, {"TimeZone", "Nowhere/Atlantis"}}, &text));
    EXPECT_EQ("Timezone Nowhere/Atlantis is not recognized", text);
    EXPECT_EQ(1u, peer.transcript({"broker-request"}).size());
}

// In a process of its own under the TZ its parent gave: connections named
// no zone, the host zone's own ID, and another zone. Prints the session zone.
void sessionZonesOfTheHostZone(const char* where) {
    ASSERT_NE(where, nullptr);
    std::string zone;
    const char* givens[] = {nullptr, std::getenv("TZ"), "Europe/Paris"};
    for (const char* given : givens) {
        auto connection =
            given ? open(where, {{"user", "scott"}, {"password", "tiger"}, {"TimeZone", given}})
                  : open(where, {{"user", "scott"}, {"password", "tiger"}});
        auto* remote = dynamic_cast<RemConnection*>(connection.get());
        ASSERT_NE(remote, nullptr);
        const std::string named = remote->getProperties().find("TimeZone", "");
        EXPECT_EQ(named, remote->getSQLContext()->getTimeZoneName());
        if (!given)
            zone = named;
        EXPECT_EQ(named, given && std::strcmp(given, "Europe/Paris") == 0 ? given : zone);
    }
    std::printf("session zone: %s\n", zone.c_str());
    std::fflush(stdout);
}

// The host's zone goes by a zone of the host's database, which the server is
// told and the session and the "TimeZone" property name, whether the caller
// names no zone or the host zone's own ID (a rule, the path of a zone file
// elsewhere); another zone a caller names goes as named. Each TZ runs in a
// process of its own, the first there to read the host's zone.
TEST(Login, HostZoneIsTheSessionZoneNamedAndTold) {
    if (FreshProcess::isChild())
        return sessionZonesOfTheHostZone(std::getenv("KELVO_TEST_PEER"));
    PeerProcess peer;
    const std::string file = writeOwnZoneFile(peer.directory);
    ASSERT_FALSE(file.empty());
    struct Case {
        std::string tz;
        const char* session;
    };
    const std::string where = peer.connectString();
    for (const Case& c : {Case{"IST-5:30", "Asia/Kolkata"}, Case{"JST-9", "Etc/GMT-9"},
                          Case{file, "Europe/Berlin"}, Case{"Asia/Colombo", "Asia/Colombo"}}) {
        SCOPED_TRACE(c.tz);
        ProgramRun run = FreshProcess::expectPasses(
            {{"TZ", c.tz.c_str()}, {"KELVO_TEST_PEER", where.c_str()}});
        EXPECT_NE(run.out.find(std::string("session zone: ") + c.session + "\n"),
                  std::string::npos)
            << run.out;
        std::vector<std::string> opens = peer.requests("OpenDatabase");
        ASSERT_GE(opens.size(), 3u);
        for (size_t i = opens.size() - 3; i < opens.size(); ++i)
            EXPECT_NE(opens[i].find(std::string("\"TimeZone\"}, {\"type\": \"Utf8\", \"value\": \"") +
                                    (i + 1 == opens.size() ? "Europe/Paris" : c.session) + "\""),
                      std::string::npos)
                << opens[i];
    }
}

struct Captured {
    std::vector<std::string> lines;
    static void listen(LogMessage* message, void* context) {
        static_cast<Captured*>(context)->lines.emplace_back(message->text.getString());
    }
};

TEST(Login, NoSecretReachesTheLog) {
    PeerProcess peer({"--broker-port", "0", "--broker-port", "0", "--fault", "refuse-broker:0"});
    Captured captured;
    Log::addListener(~uint64_t(0), &Captured::listen, &captured);
    try {
        open(peer.connectString(0) + "," + peer.connectString(1),
             {{"user", "scott"}, {"Password", "tiger"}})
            ->ping();
    } catch (...) {
        Log::removeListener(&Captured::listen, &captured);
        throw;
    }
    Log::removeListener(&Captured::listen, &captured);
    bool passedOver = false;
    for (const auto& line : captured.lines) {
        EXPECT_EQ(std::string::npos, line.find("tiger")) << line;
        passedOver =
            passedOver || line.find("Broker on \"" + peer.connectString(0) + "\" failed") == 0;
    }
    EXPECT_TRUE(passedOver);
}

}  // namespace

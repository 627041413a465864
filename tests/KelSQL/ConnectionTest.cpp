// kelsql opening a database on the test peer: options and connection
// properties reach the broker and the engine; the password reaches no log.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../Foundation/TempDirectory.h"
#include "../Remote/Connection/Latin1Locale.h"
#include "../Remote/Connection/PeerFixture.h"
#include "FileText.h"
#include "ProgramRunner.h"

namespace {

// Every logging option that selects messages, from the usage text.
std::string allLogOptions() {
    // The option names are the rest of the usage line after the marker: begin points just past
    // "Report logging ", and the substring length runs to the next line feed.
    const std::string usage = goldenText("usage.txt");
    const std::string marker = "Report logging ";
    const size_t begin = usage.find(marker) + marker.size();
    std::string names = usage.substr(begin, usage.find('\n', begin) - begin);
    // "filter" narrows what is delivered; leave it out to see everything.
    return names.substr(0, names.rfind(",filter"));
}

// An attribute of the broker request as the JSON transcript writes it.
std::string attribute(const std::string& name, const std::string& value) {
    // The transcript is JSON, so the request's own quotes show up escaped; attribute("User",
    // "scott") gives User=\"scott\".
    return name + "=\\\"" + value + "\\\"";
}

// Each test gets its own peer process and its own temporary home directory.
class ConnectionTest : public testing::Test {
protected:
    ProgramRun kelsql(std::vector<std::string> arguments) {
        // Standard input is empty and HOME points at the temporary directory. So any
        // ~/.kelsql.config is the one a test writes there, and the user's real file never takes
        // part.
        return runProgram(KELSQL_PROGRAM, arguments, "", {{"HOME", home.path.c_str()}});
    }
    std::string brokerRequest() {
        // Takes the last transcript line that mentions "broker-request". Returns "" when there is
        // none, so the find checks fail instead of indexing an empty vector.
        const auto lines = peer.transcript({"\"broker-request\""});
        return lines.empty() ? "" : lines.back();
    }

    PeerProcess peer;
    TempDirectory home;
};

TEST_F(ConnectionTest, OptionsAndPropertiesReachTheServer) {
    const std::string log = home / "kelsql.log";
    // The password goes in on the command line. Every selecting log option except filter is on, so
    // the later search for "tiger" covers all the messages the program can log.
    const ProgramRun run =
        kelsql({peer.connectString(), "--user", "scott", "--password", "tiger", "--schema", "sales",
                "--connection-property", "TimeZone=UTC", "--connection-property", "colour=blue",
                "--verbose", allLogOptions(), "--log", log});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const std::string request = brokerRequest();
    // Options appear under the names User and Schema, and each property keeps the name given. The
    // default clientInfo is kelsql, and the database name is test.
    for (const std::string& expected :
         {attribute("User", "scott"), attribute("Schema", "sales"), attribute("TimeZone", "UTC"),
          attribute("colour", "blue"), attribute("clientInfo", "kelsql"),
          attribute("Database", "test")})
        EXPECT_NE(request.find(expected), std::string::npos) << expected << " in " << request;
    // The OpenDatabase request must be recorded exactly once. Its parameters must hold the key
    // schema followed by the Utf8 value sales, which shows the schema reached the engine and not
    // only the broker.
    const auto open = peer.transcript({"\"OpenDatabase\"", "\"dir\": \"request\""});
    ASSERT_EQ(open.size(), 1u);
    EXPECT_NE(open[0].find("\"value\": \"schema\"}, {\"type\": \"Utf8\", \"value\": \"sales\"}"),
              std::string::npos)
        << open[0];
    EXPECT_FALSE(peer.transcript({"\"logged-in\"", "\"user\": \"scott\""}).empty());

    // The log saw the whole connection and never the password.
    const std::string logText = fileText(log);
    // The encoding line and a mention of encryption show the log covered the connection set-up.
    EXPECT_NE(logText.find("] ** Active Encoding: \""), std::string::npos) << logText;
    EXPECT_NE(logText.find("encryption"), std::string::npos) << logText;
    // The password is searched for in the log, in both output streams of kelsql and in the peer's
    // whole transcript.
    for (const std::string& text : {logText, run.out, run.err, peer.transcriptText()})
        EXPECT_EQ(text.find("tiger"), std::string::npos);
}

TEST(ConnectionTlsTest, PasswordSentOverTlsReachesNoLog) {
    TempDirectory home;
    // The peer accepts only TLS and writes its self-signed certificate under home; caFile names
    // it. An empty caFile would leave trustStore without a file.
    PeerProcess peer({"--tls", "only", "--tls-selfsigned", home.path});
    ASSERT_FALSE(peer.caFile.empty());
    const std::string log = home / "kelsql.log";
    // A converting code page, so the texts of the login pass the traced
    // conversion (a C or UTF-8 locale converts nothing).
    Latin1Locale latin1(home.path);
    // The test is skipped, with the class's own message, when the Latin-1 locale could not be
    // built.
    if (!latin1.made)
        GTEST_SKIP() << Latin1Locale::missing;
    // The leak sanitizer reads this suppressions file through LSAN_OPTIONS; its contents come from
    // Latin1Locale::leakSuppressions.
    const std::string suppressions = home / "leaks.supp";
    std::ofstream(suppressions) << Latin1Locale::leakSuppressions;
    const std::string leakOptions = "suppressions=" + suppressions;
    // LOCPATH points at the built locale and LC_ALL selects it. trustStore names the peer's
    // certificate, so the handshake can verify.
    const ProgramRun run = runProgram(
        KELSQL_PROGRAM,
        {peer.connectString(), "--user", "scott", "--password", "tiger", "--connection-property",
         "trustStore=" + peer.caFile, "--verbose", allLogOptions(), "--log", log},
        "",
        {{"HOME", home.path.c_str()},
         {"LOCPATH", latin1.folder.c_str()},
         {"LC_ALL", Latin1Locale::name},
         {"LSAN_OPTIONS", leakOptions.c_str()}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A login recorded with tls true shows the password was sent over the encrypted connection.
    EXPECT_FALSE(peer.transcript({"\"logged-in\"", "\"tls\": true"}).empty());
    const std::string logText = fileText(log);
    // "Converting string" in the log shows the traced conversion ran on the login texts, and the
    // password still appears nowhere.
    EXPECT_NE(logText.find("Converting string"), std::string::npos) << logText;
    for (const std::string& text : {logText, run.out, run.err, peer.transcriptText()})
        EXPECT_EQ(text.find("tiger"), std::string::npos);
}

// A trust store that does not hold the peer's certificate: the failure
// carries OpenSSL's error queue, which says the certificate did not verify.
TEST(ConnectionTlsTest, CertificateThatDoesNotVerifyIsNamed) {
    TempDirectory home;
    PeerProcess peer({"--tls", "only", "--tls-selfsigned", home.path});
    ASSERT_FALSE(peer.caFile.empty());
    const std::string otherStore = home / "other.pem";
    // openssl makes a new self-signed certificate with its own key. It loads as a trust store but
    // does not hold the peer's certificate.
    const ProgramRun made = runProgram(
        "openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                    "-days", "1", "-keyout", home / "other.key", "-out", otherStore});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    // A query waits on standard input. Exit code 1 with nothing on standard output shows it never
    // ran.
    const ProgramRun run =
        runProgram(KELSQL_PROGRAM,
                   {peer.connectString(), "--user", "scott", "--password", "tiger",
                    "--connection-property", "trustStore=" + otherStore},
                   "select 1 from dual;\n", {{"HOME", home.path.c_str()}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    const std::string prefix = "Connection failed: can't find broker for database \"" +
                               peer.connectString() + "\": SSL_connect failed: ";
    // rfind(prefix, 0) is 0 only when err begins with prefix.
    EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
    // Searching from prefix.size() makes the match come from the error queue text after the
    // prefix, not from the prefix itself.
    EXPECT_NE(run.err.find("certificate verify failed", prefix.size()), std::string::npos)
        << run.err;
    // The queue's own entries, not a reason picked out of it.
    EXPECT_NE(run.err.find(":error:", prefix.size()), std::string::npos) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
    // No broker request is recorded: the connection failed during the TLS handshake, before any
    // request.
    EXPECT_TRUE(peer.transcript({"\"broker-request\""}).empty());
}

// A trust store that cannot be loaded: the location, then OpenSSL's error
// queue, which holds the reason.
TEST(ConnectionTlsTest, TrustStoreThatDoesNotLoadIsNamedWithTheReason) {
    TempDirectory home;
    PeerProcess peer({"--tls", "only", "--tls-selfsigned", home.path});
    const std::string notPem = home / "not.pem";
    std::ofstream(notPem) << "no certificate here\n";
    // There are two ways a trust store fails to load: a file that does not exist, and a file that
    // holds no certificate. Each case has its own reason text.
    struct Case {
        std::string store;
        const char* reason;
    } cases[] = {
        {home / "missing.pem", "No such file or directory"},
        {notPem, "no certificate or crl found"},
    };
    // Each case runs kelsql against the same peer, with the query on standard input.
    for (const Case& c : cases) {
        const ProgramRun run =
            runProgram(KELSQL_PROGRAM,
                       {peer.connectString(), "--user", "scott", "--password", "tiger",
                        "--connection-property", "trustStore=" + c.store},
                       "select 1 from dual;\n", {{"HOME", home.path.c_str()}});
        EXPECT_EQ(run.exitCode, 1) << c.store;
        EXPECT_EQ(run.out, "") << c.store;
        const std::string prefix =
            "Connection failed: TLS: Failed to load location " + c.store + ": ";
        EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.reason, prefix.size()), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(":error:", prefix.size()), std::string::npos) << run.err;
        EXPECT_EQ(run.err.back(), '\n');
    }
    // After both cases, the peer has still seen no broker request.
    EXPECT_TRUE(peer.transcript({"\"broker-request\""}).empty());
}

TEST_F(ConnectionTest, PropertiesOverrideOptionsAndTheDefaultClientInfo) {
    // The property CLIENTINFO=tool must replace the default client info, so "kelsql" appears
    // nowhere in the request. The lower-case schema property must show up as the attribute Schema.
    const ProgramRun run = kelsql({peer.connectString(), "--user", "scott", "--password", "tiger",
                                   "--connection-property", "CLIENTINFO=tool",
                                   "--connection-property", "schema=other"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string request = brokerRequest();
    EXPECT_NE(request.find(attribute("CLIENTINFO", "tool")), std::string::npos) << request;
    EXPECT_EQ(request.find("kelsql"), std::string::npos) << request;
    EXPECT_NE(request.find(attribute("Schema", "other")), std::string::npos) << request;
}

TEST_F(ConnectionTest, DefaultConfigurationFileSuppliesTheLogin) {
    // The file uses CRLF line ends, a comment line, "name value", "name=value" and a run of
    // spaces. Only the connect string is passed, so user, password and schema must all come from
    // this file.
    std::ofstream(home / ".kelsql.config")
        << "# login\r\nuser scott\r\npassword=tiger\r\nschema  hr\r\n";
    const ProgramRun run = kelsql({peer.connectString()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(brokerRequest().find(attribute("Schema", "hr")), std::string::npos);
}

TEST_F(ConnectionTest, RefusedLoginEndsWithOne) {
    // A wrong password must end with exit code 1, a message starting "Connection failed: " and
    // nothing on standard output.
    const ProgramRun run = kelsql({peer.connectString(), "--user", "scott", "--password", "wrong"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("Connection failed: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(ConnectionTest, MissingInitOrCommandFileEndsWithFive) {
    // Both options, given a file that does not exist, must end with code 5 and name the file.
    // SCOPED_TRACE tags any failure with the option.
    for (const char* option : {"--init", "--file"}) {
        SCOPED_TRACE(option);
        const ProgramRun run = kelsql({peer.connectString(), "--user", "scott", "--password",
                                       "tiger", option, home / "missing.sql"});
        EXPECT_EQ(run.exitCode, 5);
        EXPECT_NE(run.err.find("missing.sql"), std::string::npos) << run.err;
    }
}

}  // namespace

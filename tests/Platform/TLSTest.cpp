// TLS against `openssl s_server`, with certificates that the openssl command
// makes when the tests start (nothing secret is kept in the repository).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/Exception.h"
#include "Foundation/StackStream.h"
#include "Foundation/XmlElement.h"
#include "Platform/CryptoSocket.h"
#include "Platform/StreamAccess.h"
#include "Platform/TLSContext.h"
#include "Platform/TLSTransport.h"
#include "TransformLib/TLSException.h"

// The process environment, handed to posix_spawnp so that openssl finds itself on the same PATH.
extern char** environ;

namespace {

// The temporary directory holding the certificates, set once by SetUpTestSuite and used by every
// test in the suite.
std::string directory;

// Builds a path to a file in the certificate directory.
std::string path(const char* name) {
    return directory + "/" + name;
}

// Reads a whole file into a string; a missing file gives an empty string.
std::string readFile(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `openssl s_server -rev` for one connection on a port of 127.0.0.1 that
// the system gives it, stopped (by its process id) when the test ends.
class OpenSslServer {
public:
    // Starts the server and waits for it to report its port. The port 0 in -accept lets the system
    // choose one. The -rev option makes the server send each line back reversed, which
    // connectAndEcho checks. The -naccept 1 option makes it exit after one connection. When the
    // pipe or the spawn fails, or no port shows up, ready stays false.
    OpenSslServer(const char* certificate, const char* key, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {
            "openssl", "s_server",        "-accept", "127.0.0.1:0",
            "-cert",   path(certificate), "-key",    path(key),
            "-rev",    "-naccept",        "1"};
        // Extra arguments go last, after the fixed ones.
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        int out[2];
        // Without a pipe there is no way to learn the port, so the constructor returns with ready
        // false.
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output goes into the pipe, its error output is discarded, and the
        // child does not keep the read end.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write end so that the pipe reports end of file once the child
        // exits.
        close(out[1]);
        output = out[0];
        // Ready once it says "ACCEPT 127.0.0.1:PORT" with the port it bound;
        // bounded.
        const std::string accept = "ACCEPT 127.0.0.1:";
        size_t at = std::string::npos;
        // Up to 100 polls of 100 ms each. The loop stops once the ACCEPT line is complete through
        // its line feed, or once the output has closed.
        for (int i = 0; i < 100; ++i) {
            at = seen.find(accept);
            if ((at != std::string::npos && seen.find('\n', at) != std::string::npos) ||
                readSome(100) < 0)
                break;
        }
        if (at != std::string::npos) {
            // atoi reads the digits after the prefix and stops at the line feed.
            port = std::atoi(seen.c_str() + at + accept.size());
            ready = port > 0;
        }
    }

    // Everything the server printed, once it has ended (it serves one
    // connection); bounded.
    std::string outputAfterItEnds() {
        // Drains output until end of file or about ten seconds have passed; calling it again
        // returns the same accumulated text.
        for (int i = 0; i < 100 && readSome(100) >= 0; ++i) {
        }
        return seen;
    }

    // Stops the server if it still runs and reaps the process, so each test leaves no child
    // behind.
    ~OpenSslServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (output >= 0)
            close(output);
    }

    int port = 0;
    bool ready = false;

private:
    // Appends what the server prints within the time: 1 when it printed, 0
    // when it printed nothing, -1 once it has closed its output.
    int readSome(int milliseconds) {
        // A poll time-out or error counts as "printed nothing" (0); a read of 0 or less means the
        // output has closed (-1).
        pollfd entry{output, POLLIN, 0};
        if (poll(&entry, 1, milliseconds) != 1)
            return 0;
        char chunk[256];
        const ssize_t got = read(output, chunk, sizeof chunk);
        if (got <= 0)
            return -1;
        seen.append(chunk, static_cast<size_t>(got));
        return 1;
    }

    pid_t pid = -1;
    int output = -1;
    std::string seen;  // the server's standard output so far
};

class TLSTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/kelvo-tls-XXXXXX";
        directory = mkdtemp(pattern);
        const std::string make =
            "cd " + directory +
            " && "
            "key='-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2' && "
            "openssl req -x509 $key -subj /CN=TestCA -keyout ca.key -out ca.pem && "
            "openssl req -x509 $key -subj /CN=RogueCA -keyout rogue-ca.key -out rogue-ca.pem && "
            "openssl req -x509 $key -subj /CN=localhost -CA ca.pem -CAkey ca.key "
            "  -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout server.key -out "
            "server.pem && "
            "openssl req -x509 $key -subj /CN=other.example -CA ca.pem -CAkey ca.key "
            "  -addext subjectAltName=DNS:other.example -keyout other.key -out other.pem && "
            "openssl req -x509 $key -subj /CN=localhost -CA rogue-ca.pem -CAkey rogue-ca.key "
            "  -addext subjectAltName=DNS:localhost -keyout rogue.key -out rogue.pem && "
            "mkdir store && cp ca.pem store/ && openssl rehash store";
        // The whole command chain must succeed; any failing step stops the chain through &&.
        ASSERT_EQ(system(("(" + make + ") >/dev/null 2>&1").c_str()), 0) << "certificates not made";
    }

    // Removes the directory and everything the suite made in it.
    static void TearDownTestSuite() { system(("rm -rf " + directory).c_str()); }

    // A client context that trusts only the test CA; the suite text defaults to "TLS".
    static std::unique_ptr<TLSContext> trustingContext(const char* suites = "TLS") {
        std::unique_ptr<TLSContext> context(TLSContext::createClientContext());
        context->setCipherSuites(suites);
        context->setTrustedCertificates(readFile(path("ca.pem")).c_str());
        return context;
    }

    // Connects a CryptoSocket; returns "" on success (after a round trip
    // through the server), else the error text.
    static std::string connectAndEcho(TLSContext* context, const char* verifyHost, int port) {
        // When verifyHost is null, setVerificationHost is never called, so the connection runs
        // without a host-name check.
        CryptoSocket socket(context);
        if (verifyHost)
            socket.setVerificationHost(verifyHost);
        try {
            socket.connect("localhost", port);
        } catch (const PlatformException& e) {
            return e.getMessage();
        }
        if (!socket.isTLS())
            return "not TLS";
        Transport* transport = socket.getTransport();
        // Writes straight to the transport, with no framing, because the openssl server answers
        // lines, not frames.
        if (transport->write("kelvo\n", 6) != 6)
            return "write failed";
        std::string echoed;
        char buffer[64];
        // Reads until the reversed line is complete, since it may arrive in several reads.
        while (echoed.find('\n') == std::string::npos) {
            const int64_t got = transport->read(buffer, sizeof buffer);
            if (got <= 0)
                return "read failed";
            echoed.append(buffer, static_cast<size_t>(got));
        }
        socket.close();
        // The server reverses each line, so "kelvo\n" must come back as "ovlek\n".
        return echoed == "ovlek\n" ? "" : "echo was " + echoed;
    }
};

TEST_F(TLSTest, TrustedChainConnectsFromPemStoreFileAndDirectory) {
    std::string base64;
    {
        // Base64 of the PEM file on a single line (-A), read from the openssl command's output.
        const std::string command = "openssl base64 -A -in " + path("ca.pem");
        FILE* pipe = popen(command.c_str(), "r");
        char chunk[4096];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
            base64.append(chunk, got);
        pclose(pipe);
    }
    struct Case {
        const char* label;
        std::function<void(TLSContext&)> trust;
    } cases[] = {
        {"PEM text",
         [](TLSContext& c) { c.setTrustedCertificates(readFile(path("ca.pem")).c_str()); }},
        {"base64 of PEM text", [&](TLSContext& c) { c.setTrustedCertificates(base64.c_str()); }},
        {"store file", [](TLSContext& c) { c.loadTrustStore(path("ca.pem").c_str()); }},
        {"store directory", [](TLSContext& c) { c.loadTrustStore(path("store").c_str()); }},
    };
    // Each case gets its own server, because each server serves one connection and then exits.
    for (const Case& c : cases) {
        OpenSslServer server("server.pem", "server.key");
        ASSERT_TRUE(server.ready);
        std::unique_ptr<TLSContext> context(TLSContext::createClientContext());
        context->setCipherSuites("TLS");
        c.trust(*context);
        EXPECT_EQ(connectAndEcho(context.get(), "localhost", server.port), "") << c.label;
    }
}

TEST_F(TLSTest, UntrustedChainFails) {
    OpenSslServer server("rogue.pem", "rogue.key");
    ASSERT_TRUE(server.ready);
    std::unique_ptr<TLSContext> context = trustingContext();
    TLSTransport transport(context.get());
    try {
        // Connects the TLSTransport directly, so the failure arrives as a TLSException rather than
        // through a CryptoSocket.
        transport.connect(SocketAddress::resolve("127.0.0.1", static_cast<uint16_t>(server.port)));
        FAIL() << "untrusted server accepted";
    } catch (const TLSException& e) {
        // The rfind(..., 0) == 0 checks test for a prefix: the message must start with the text.
        EXPECT_EQ(std::string(e.getMessage()).rfind("SSL_connect failed: ", 0), 0u)
            << e.getMessage();
        EXPECT_NE(std::string(e.getMessage()).find("certificate verify failed"), std::string::npos)
            << e.getMessage();
    }
    transport.close();
}

TEST_F(TLSTest, UntrustedChainFailsTheSocketWithoutSrp) {
    OpenSslServer server("rogue.pem", "rogue.key");
    ASSERT_TRUE(server.ready);
    std::unique_ptr<TLSContext> context = trustingContext();
    // Through a CryptoSocket, the same rogue chain yields only the generic connect failure text.
    // With the "TLS" suite text, the context's SRP mode is SrpNotAllowed (see CipherSuiteTexts).
    EXPECT_EQ(connectAndEcho(context.get(), "localhost", server.port),
              "Connection to localhost:" + std::to_string(server.port) + " failed");
}

TEST_F(TLSTest, HostNameMismatchFailsOnlyWithVerification) {
    {
        OpenSslServer server("other.pem", "other.key");
        ASSERT_TRUE(server.ready);
        std::unique_ptr<TLSContext> context = trustingContext();
        // other.pem is signed by the trusted CA but names only other.example, so only the host
        // check for "localhost" refuses it.
        EXPECT_EQ(connectAndEcho(context.get(), "localhost", server.port),
                  "Connection to localhost:" + std::to_string(server.port) + " failed");
    }
    {
        OpenSslServer server("other.pem", "other.key");
        ASSERT_TRUE(server.ready);
        std::unique_ptr<TLSContext> context = trustingContext();
        // The same chain passes when no verification host is set.
        EXPECT_EQ(connectAndEcho(context.get(), nullptr, server.port), "");
    }
}

// The client names no server (no server name indication): a server that
// would answer the name "localhost" with another certificate never hears
// it, and shows its first one, which host-name verification then refuses.
TEST_F(TLSTest, ServerNameIsNotSent) {
    const std::vector<std::string> byName = {"-servername", "localhost", "-cert2",
                                             path("server.pem"), "-key2", path("server.key")};
    {
        OpenSslServer server("other.pem", "other.key", byName);
        ASSERT_TRUE(server.ready);
        std::unique_ptr<TLSContext> context = trustingContext();
        EXPECT_EQ(connectAndEcho(context.get(), nullptr, server.port), "");
        // The output is read a second time only for the failure message; that second call returns
        // the same accumulated text.
        EXPECT_EQ(server.outputAfterItEnds().find("Hostname in TLS extension"), std::string::npos)
            << server.outputAfterItEnds();
    }
    {
        OpenSslServer server("other.pem", "other.key", byName);
        ASSERT_TRUE(server.ready);
        std::unique_ptr<TLSContext> context = trustingContext();
        EXPECT_EQ(connectAndEcho(context.get(), "localhost", server.port),
                  "Connection to localhost:" + std::to_string(server.port) + " failed");
    }
}

// Writing to a peer that has gone away fails by result; no SIGPIPE reaches
// the process (which would end it, failing the whole test run).
TEST_F(TLSTest, WritesToAVanishedPeerFailWithoutSignal) {
    std::unique_ptr<TLSContext> context = trustingContext();
    TLSTransport transport(context.get());
    {
        // Leaving this block destroys the server, which ends its process after the handshake, so
        // the peer is gone before any write.
        OpenSslServer server("server.pem", "server.key");
        ASSERT_TRUE(server.ready);
        transport.connect(SocketAddress::resolve("127.0.0.1", static_cast<uint16_t>(server.port)));
    }
    const std::string block(16384, 'x');
    int64_t result = 1;
    // Early writes can still be taken by local buffers, so up to 200 blocks of 16 KiB are written
    // until one reports failure (0 or less).
    for (int i = 0; i < 200 && result > 0; ++i)
        result = transport.write(block.data(), static_cast<int64_t>(block.size()));
    EXPECT_LE(result, 0);
    transport.close();
}

// Frames over TLS between our own accepting side (the engine form of the
// context) and a client socket, both ways, small and large.
TEST_F(TLSTest, FramesOverTlsWithOurAcceptingSide) {
    // The engine form takes the certificate, key and CA as PEM text, with the same suite text as
    // the client.
    TLSContext::EngineConfiguration configuration;
    configuration.engineCertificates = readFile(path("server.pem")).c_str();
    configuration.engineKey = readFile(path("server.key")).c_str();
    configuration.domainCACertificates = readFile(path("ca.pem")).c_str();
    configuration.cipherSuites = "TLS";
    std::unique_ptr<TLSContext> engine(TLSContext::createEngineContext(configuration));
    ASSERT_TRUE(engine->isTLSEnabled());
    EXPECT_FALSE(engine->isChainExpired());

    Socket listening;
    // Port 0 binds a free port; getPeerPort then reports the port that was bound.
    listening.listen(0, "127.0.0.1");
    const int port = listening.getPeerPort();
    // Echoes up to ten frames. The client sends only four and then closes, so the next read
    // throws; the catch lets the thread end instead of the exception escaping it.
    std::thread server([&] {
        std::unique_ptr<CryptoSocket> socket(CryptoSocket::accept(listening, engine.get()));
        socket->startServerTLS();
        StackStream message;
        try {
            for (int i = 0; i < 10; ++i) {
                socket->readMessageInto(message);
                socket->send(message);
                socket->flushOutput();
            }
        } catch (const PlatformException&) {
        }
    });

    std::unique_ptr<TLSContext> context = trustingContext();
    CryptoSocket client(context.get());
    client.setVerificationHost("localhost");
    // The name "localhost" is resolved for the connection and is also the name checked against
    // server.pem.
    client.connect("localhost", port);
    EXPECT_TRUE(client.isTLS());
    // Lengths range from an empty frame to 1 MiB. Payload bytes are i * 13 truncated to a char.
    for (size_t length : {size_t(0), size_t(300), size_t(40000), size_t(1 << 20)}) {
        std::string payload(length, '\0');
        for (size_t i = 0; i < length; ++i)
            payload[i] = static_cast<char>(i * 13);
        StackStream message;
        message.putSegment(payload.size(), payload.data(), true);
        client.send(message);
        client.flushOutput();
        StackStream reply;
        ASSERT_TRUE(client.readMessageInto(reply));
        std::string echoed(StreamAccess::length(reply), '\0');
        reply.getBytes(0, echoed.size(), echoed.data());
        EXPECT_EQ(echoed, payload) << length;
    }
    client.close();
    // The join waits for the server thread to end, which happens after the client's close makes
    // its read fail.
    server.join();
    listening.close();
}

TEST_F(TLSTest, EngineFormDescribesItsCertificates) {
    TLSContext::EngineConfiguration partial;
    partial.engineCertificates = readFile(path("server.pem")).c_str();
    // With only the certificate given, creation is refused with kind 13 before any TLS setup.
    try {
        std::unique_ptr<TLSContext> refused(TLSContext::createEngineContext(partial));
        FAIL();
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.getKind(), 13);
        EXPECT_STREQ(e.getMessage(),
                     "--domain-ca-cert, --engine-cert, --engine-key must all be provided");
    }

    TLSContext::EngineConfiguration configuration;
    configuration.engineCertificates = readFile(path("server.pem")).c_str();
    // The key belongs to other.pem, not to server.pem, so it does not match the engine
    // certificate.
    configuration.engineKey = readFile(path("other.key")).c_str();
    configuration.domainCACertificates = readFile(path("ca.pem")).c_str();
    configuration.cipherSuites = "TLS";
    try {
        std::unique_ptr<TLSContext> mismatched(TLSContext::createEngineContext(configuration));
        FAIL();
    } catch (const TLSException& e) {
        // OpenSSL refuses a key that does not match while taking it.
        EXPECT_EQ(std::string(e.getMessage()).rfind("TLS: Failed to use Engine Private Key", 0), 0u)
            << e.getMessage();
    }

    configuration.engineKey = readFile(path("server.key")).c_str();
    std::unique_ptr<TLSContext> engine(TLSContext::createEngineContext(configuration));
    String text;
    engine->describe(text);
    const std::string described = text.getString();
    // The description lists the domain CA as certificate #1 and the engine certificate as #2, each
    // with its CN and expiry.
    EXPECT_EQ(described.rfind(
                  "TLS Support ENABLED:\n  Domain CAs:\n    Certificate #1 CN TestCA: expires ", 0),
              0u)
        << described;
    EXPECT_NE(described.find("  No Intermediate Certificates available.\n  Engine Certificate:\n   "
                             " Certificate #2 CN localhost: expires "),
              std::string::npos)
        << described;
    EXPECT_NE(described.find("Certificate chain will expire on "), std::string::npos);

    // genState adds a TLSCertificates child to holder, with the CA under DomainCAs/DomainCA and
    // the engine certificate under EngineCertificate, each with a subjectName attribute.
    XmlElement holder("State");
    engine->genState(&holder);
    XmlElement* state = holder.findChild("TLSCertificates");
    ASSERT_TRUE(state);
    ASSERT_TRUE(state->findChild("DomainCAs"));
    XmlElement* ca = state->findChild("DomainCAs")->findChild("DomainCA");
    ASSERT_TRUE(ca);
    EXPECT_STREQ(ca->getAttribute("subjectName"), "TestCA");
    ASSERT_TRUE(state->findChild("EngineCertificate"));
    EXPECT_STREQ(state->findChild("EngineCertificate")->getAttribute("subjectName"), "localhost");
    // The value is the base64 of the PEM text, which trusts as well as the PEM.
    std::unique_ptr<TLSContext> client(TLSContext::createClientContext());
    EXPECT_NO_THROW(client->setTrustedCertificates(ca->getAttribute("value")));

    // A client context with no suites set describes itself as disabled.
    std::unique_ptr<TLSContext> disabled(TLSContext::createClientContext());
    String off;
    disabled->describe(off);
    EXPECT_STREQ(off.getString(), "TLS Support DISABLED\n");
}

TEST_F(TLSTest, CipherSuiteTexts) {
    // Each case gives the suite text, the TLS state and SRP mode it should produce, or else the
    // exact kind-13 error text. LEGACY-SRP is accepted only after TLS. A repeated entry is
    // refused. Matching is case-sensitive. Empty entries between commas are skipped.
    struct Case {
        const char* text;
        bool tls;
        int srpMode;
        const char* error;
    } cases[] = {
        {"TLS", true, TLSContext::SrpNotAllowed, nullptr},
        {"LEGACY-SRP", false, TLSContext::SrpOnly, nullptr},
        {"TLS,LEGACY-SRP", true, TLSContext::SrpFallback, nullptr},
        {",,TLS,", true, TLSContext::SrpNotAllowed, nullptr},
        {"LEGACY-SRP,TLS", false, 0,
         "Legacy SRP must be a fallback option. The provided cipher is not accepted: "
         "LEGACY-SRP,TLS"},
        {"TLS,TLS", false, 0, "No valid cipher suites provided: TLS,TLS"},
        {"tls", false, 0, "No valid cipher suites provided: tls"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TLSContext> context(TLSContext::createClientContext());
        try {
            context->setCipherSuites(c.text);
            // Reaching this line for a case that lists an error means the expected throw never
            // came.
            EXPECT_FALSE(c.error) << c.text;
            EXPECT_EQ(context->isTLSEnabled(), c.tls) << c.text;
            EXPECT_EQ(context->getSrpMode(), c.srpMode) << c.text;
        } catch (const PlatformException& e) {
            ASSERT_TRUE(c.error) << c.text << ": " << e.getMessage();
            EXPECT_EQ(e.getKind(), 13);
            EXPECT_STREQ(e.getMessage(), c.error);
        }
    }
    // The empty text changes nothing.
    std::unique_ptr<TLSContext> context(TLSContext::createClientContext());
    context->setCipherSuites("TLS");
    context->setCipherSuites("");
    EXPECT_TRUE(context->isTLSEnabled());
    // The default suite text is the fallback form, TLS first and then LEGACY-SRP.
    EXPECT_STREQ(TLSContext::getDefaultCipherSuites(), "TLS,LEGACY-SRP");
}

TEST_F(TLSTest, BadTrustInputs) {
    std::unique_ptr<TLSContext> context(TLSContext::createClientContext());
    try {
        // Text that is neither PEM nor base64 is refused with a TLSException.
        context->setTrustedCertificates("neither PEM nor base64");
        FAIL();
    } catch (const TLSException& e) {
        EXPECT_EQ(
            std::string(e.getMessage()).rfind("TLS: Failed to parse Domain CA Certificates", 0),
            0u);
    }
    try {
        // A missing trust store path is named in the error.
        context->loadTrustStore(path("missing.pem").c_str());
        FAIL();
    } catch (const TLSException& e) {
        EXPECT_EQ(std::string(e.getMessage())
                      .rfind("TLS: Failed to load location " + path("missing.pem"), 0),
                  0u);
    }
    // A TLSException made while OpenSSL's error queue is empty is the text alone.
    EXPECT_STREQ(TLSException("plain %d", 1).getMessage(), "plain 1");
}

// Puts entries on the calling thread's OpenSSL error queue, the same each time.
void queueErrors(int count) {
    // ERR_raise_data adds one entry per call, each carrying its own text, so the same count yields
    // the same queue.
    for (int i = 0; i < count; ++i)
        ERR_raise_data(ERR_LIB_SSL, ERR_R_INTERNAL_ERROR, "entry %d of %d", i + 1, count);
}

// The queue as OpenSSL prints it, which empties it.
std::string printedQueue() {
    // Prints the queue into a memory BIO and copies the bytes out before the BIO is freed.
    BIO* bio = BIO_new(BIO_s_mem());
    ERR_print_errors(bio);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(length));
    BIO_free(bio);
    return text;
}

// The message is the text, ": " and the queue as OpenSSL prints it, line
// feeds included, up to its first 1023 characters; the queue is emptied.
TEST(TLSExceptionTest, CarriesTheErrorQueueAsOpenSslPrintsIt) {
    // A single entry, and forty entries, whose printed text the message must hold or cut off at
    // 1023 characters. substr leaves a shorter text whole.
    for (int entries : {1, 40}) {
        queueErrors(entries);
        const std::string printed = printedQueue();
        ASSERT_EQ(printed.back(), '\n');
        // Printing emptied the queue, so it is filled again, the same way, for the exception to
        // take.
        queueErrors(entries);
        const TLSException e("step %d failed", 3);
        EXPECT_EQ(std::string(e.getMessage()), "step 3 failed: " + printed.substr(0, 1023))
            << entries << " entries";
        // The constructor must have emptied the queue.
        EXPECT_EQ(ERR_peek_error(), 0u);
    }
}

}  // namespace

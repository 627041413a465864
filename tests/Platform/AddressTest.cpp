// Address resolution and text forms, the transport registry, and the error
// text of socket failures.
#include <gtest/gtest.h>

#include "Foundation/Exception.h"
#include "LoopbackPeer.h"
#include "Platform/SocketAddress.h"
#include "Platform/SocketErrors.h"
#include "Platform/TcpTransport.h"
#include "Platform/TransportRegistry.h"

namespace {

TEST(SocketAddressTest, ResolveHostAndPort) {
    struct Case {
        const char* text;
        const char* address;
        int port;
    } cases[] = {
        {"localhost", "127.0.0.1", 48004},       {"localhost:0", "127.0.0.1", 48004},
        {"localhost:x", "127.0.0.1", 48004},     {"localhost:5000", "127.0.0.1", 5000},
        {"127.0.0.1:65535", "127.0.0.1", 65535}, {nullptr, "0.0.0.0", 48004},
    };
    for (const Case& c : cases) {
        const SocketAddress address = SocketAddress::resolve(c.text, 48004);
        EXPECT_STREQ(address.toString().getString(), c.address) << (c.text ? c.text : "null");
        EXPECT_EQ(address.getPort(), c.port) << (c.text ? c.text : "null");
    }
}

// The message names only the host; the ":80" port is not part of it. The error kind is expected to
// be 6.
TEST(SocketAddressTest, UnknownHostNamesTheHost) {
    // Not a valid host name: the resolver refuses it without asking anyone.
    try {
        SocketAddress::resolve("bad host name!:80", 1);
        FAIL();
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.getKind(), 6);
        EXPECT_STREQ(e.getMessage(), "invalid hostname: bad host name!");
    }
}

// A numeric loopback address reports "localhost" as its name and matches both spellings. A prefix
// such as "local" does not match.
TEST(SocketAddressTest, LoopbackNames) {
    const SocketAddress address = SocketAddress::resolve("127.0.0.1", 1);
    EXPECT_STREQ(address.getHostName().getString(), "localhost");
    EXPECT_TRUE(address.matchesHostName("127.0.0.1"));
    EXPECT_TRUE(address.matchesHostName("localhost"));
    EXPECT_FALSE(address.matchesHostName("local"));
}

// An unknown code gives empty text. The message then reads "context: text (code)", and the empty
// text leaves two spaces before the parenthesis.
TEST(SocketErrorsTest, TextsAndUnknownCodes) {
    EXPECT_STREQ(systemErrorText(ECONNREFUSED).getString(), "Connection refused");
    EXPECT_EQ(systemErrorText(99999).length(), 0u);
    try {
        raiseSocketError("read: recv failed", 99999);
        FAIL();
    } catch (const PlatformException& e) {
        EXPECT_STREQ(e.getMessage(), "read: recv failed:  (99999)");
    }
}

// The peer sends one byte, then blocks until it receives one. Once that byte is read, nothing more
// is pending, so isReadable is false.
TEST(TcpTransportTest, ReadAfterPeerCloseAndIdleReadability) {
    LoopbackPeer peer([](LoopbackPeer& p) {
        const uint8_t one = 7;
        p.sendAll(&one, 1);
        uint8_t ignored;
        p.receive(&ignored, 1);
    });
    TcpTransport transport;
    transport.connect(SocketAddress::resolve("127.0.0.1", static_cast<uint16_t>(peer.getPort())));
    EXPECT_TRUE(TransportRegistry::isRegistered(&transport));
    uint8_t byte = 0;
    EXPECT_EQ(transport.read(&byte, 1), 1);
    EXPECT_EQ(byte, 7);
    EXPECT_FALSE(transport.isReadable());
    EXPECT_EQ(transport.write(&byte, 1), 1);
    peer.finish();
    // After the peer finishes, a read returns 0 for end of stream.
    EXPECT_EQ(transport.read(&byte, 1), 0);
    // Writing to a closed peer fails by result (no SIGPIPE ends the process).
    int64_t result = 1;
    // Up to 100 writes are tried, because early writes after the close can still succeed before
    // the failure shows in a result.
    for (int i = 0; i < 100 && result > 0; ++i)
        result = transport.write(&byte, 1);
    EXPECT_LE(result, 0);
    // Closing removes the transport from the registry and resets its handle to -1.
    transport.close();
    EXPECT_FALSE(TransportRegistry::isRegistered(&transport));
    EXPECT_EQ(transport.getHandle(), -1);
}

}  // namespace

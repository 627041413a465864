// Message framing over loopback: frames echo through a raw peer, the bytes on
// the wire are the 4-byte big-endian length and the payload, and broken
// peers, refused connects and oversized lengths give clean errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <regex>

#include "Foundation/Exception.h"
#include "Foundation/ScopeGuard.h"
#include "Foundation/StackStream.h"
#include "Foundation/Stats.h"
#include "LoopbackPeer.h"
#include "Platform/Socket.h"
#include "Platform/StreamAccess.h"
#include "Platform/TransportRegistry.h"
#include "WatchedBuffer.h"

namespace {

// Fills a payload whose bytes depend on position, truncated to 8 bits. For example, byte 2 is 262
// mod 256 = 6. The i >> 8 term shifts the pattern every 256 bytes: byte 256 is 1 where byte 0 is
// 0, so a copy that is off by 256 bytes still fails to compare equal.
std::vector<uint8_t> payloadOf(size_t length) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 8));
    return bytes;
}

// Copies a stream's whole content into one vector. Each StreamAccess::pointer call returns the run
// of bytes that is contiguous from offset. The loop advances by that run until the stream's full
// length is copied, so it works however many segments the stream has.
std::vector<uint8_t> framedBytes(Stream& stream) {
    std::vector<uint8_t> bytes(StreamAccess::length(stream));
    uint64_t offset = 0;
    while (offset < bytes.size()) {
        uint64_t contiguous = 0;
        const uint8_t* data = StreamAccess::pointer(stream, offset, contiguous);
        memcpy(bytes.data() + offset, data, contiguous);
        offset += contiguous;
    }
    return bytes;
}

// Calls the non-blocking reader until a whole message is in, for at most
// about ten seconds.
bool readWithin10s(Socket& socket, Stream& reply) {
    for (int i = 0; i < 10000; ++i) {
        if (socket.readMessageInto(reply))
            return true;
        usleep(1000);
    }
    return false;
}

// Runs action and requires it to throw a PlatformException of the given kind whose whole message
// matches pattern. std::regex_match must cover the entire message, which is why callers escape the
// dots in addresses.
void expectPlatformError(const std::function<void()>& action, int kind,
                         const std::string& pattern) {
    try {
        action();
        // FAIL() records a fatal failure and returns from this helper, so the catch below is
        // skipped when nothing is thrown.
        FAIL() << "no exception; expected " << pattern;
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.getKind(), kind) << e.getMessage();
        EXPECT_TRUE(std::regex_match(e.getMessage(), std::regex(pattern))) << e.getMessage();
    }
}

TEST(FramingTest, FramesEchoThroughAPeer) {
    LoopbackPeer peer([](LoopbackPeer& p) { p.echoFrames(); });
    Socket socket;
    socket.connect("127.0.0.1", peer.getPort());
    for (size_t length :
         {size_t(0), size_t(300), size_t(40000), size_t(32768 - 4), size_t(5 << 20)}) {
        const std::vector<uint8_t> payload = payloadOf(length);
        StackStream message;
        // Several segments, as a message built piece by piece has.
        for (size_t offset = 0; offset < length; offset += 7000)
            message.putSegment(std::min<size_t>(7000, length - offset), payload.data() + offset,
                               true);
        socket.send(message);
        socket.flushOutput();

        StackStream reply;
        ASSERT_TRUE(socket.readMessageInto(reply));
        EXPECT_EQ(framedBytes(reply), payload) << length;

        // Sends the same message again so that the other reader, readMessage, is checked against
        // the same payload.
        socket.send(message);
        socket.flushOutput();
        uint8_t* block = nullptr;
        uint64_t blockLength = 0;
        socket.readMessage(&block, &blockLength);
        EXPECT_EQ(std::vector<uint8_t>(block, block + blockLength), payload) << length;
        // The block comes back from readMessage and is released here with free.
        free(block);
    }
    socket.close();
}

TEST(FramingTest, AttachedStatisticsCountTrafficBothWays) {
    LoopbackPeer peer([](LoopbackPeer& p) { p.echoFrames(); });
    Socket socket;
    socket.connect("127.0.0.1", peer.getPort());
    Stats stats;
    // Message counts go to the two slots passed here, statClientIn for reads and statClientOut for
    // sends, while byte and network counts go to their own fixed slots.
    socket.setStatistics(&stats, statClientIn, statClientOut);
    // A frame that fits the output buffer, one that goes past it, and an
    // empty one; the blocking and the non-blocking reader both count.
    uint64_t frameBytes = 0;
    const size_t lengths[] = {300, 40000, 0};
    for (size_t length : lengths) {
        const std::vector<uint8_t> payload = payloadOf(length);
        StackStream message;
        message.putSegment(payload.size(), payload.data(), true);
        socket.send(message);
        socket.flushOutput();
        StackStream reply;
        ASSERT_TRUE(socket.readMessageInto(reply));
        EXPECT_EQ(framedBytes(reply), payload);
        // Each frame adds its 4-byte header to the payload, so the three frames total 304 + 40004
        // + 4 = 40312 bytes.
        frameBytes += 4 + length;
    }
    // Switches readers mid-test so that one frame passes through the non-blocking reader, which
    // readWithin10s polls.
    socket.setNonBlocking(true);
    StackStream message;
    message.putCString("nb", true);
    socket.send(message);
    socket.flushOutput();
    // Six bytes is the 4-byte header plus the two characters that the test expects putCString to
    // write.
    frameBytes += 6;
    StackStream reply;
    ASSERT_TRUE(readWithin10s(socket, reply));
    socket.setNonBlocking(false);

    // Bytes in and out are equal because the peer echoes every frame unchanged.
    EXPECT_EQ(stats.get(statBytesOut), static_cast<int64_t>(frameBytes));
    EXPECT_EQ(stats.get(statBytesIn), static_cast<int64_t>(frameBytes));
    // The non-blocking reader counts the traffic but not the message.
    EXPECT_EQ(stats.get(statClientOut), 4);
    EXPECT_EQ(stats.get(statClientIn), 3);
    // At least one network write and one read per frame. The byte total bounds the read count from
    // above, since each read takes at least one byte.
    EXPECT_GE(stats.get(statNetOut), 4);
    EXPECT_GE(stats.get(statNetIn), 4);
    EXPECT_LE(stats.get(statNetIn), stats.get(statBytesIn));
    // With the message slots redirected to statClientIn and statClientOut, statMsgIn is never
    // bumped.
    EXPECT_EQ(stats.get(statMsgIn), 0);

    // statMax counts no messages, only the traffic; detaching counts nothing.
    socket.setStatistics(&stats, statMax, statMax);
    socket.send(message);
    socket.flushOutput();
    ASSERT_TRUE(socket.readMessageInto(reply));
    // Traffic is still counted under statMax, so bytes out rise by the 6-byte frame while both
    // message counters stay put.
    EXPECT_EQ(stats.get(statBytesOut), static_cast<int64_t>(frameBytes + 6));
    EXPECT_EQ(stats.get(statClientOut), 4);
    EXPECT_EQ(stats.get(statClientIn), 3);
    // With no Stats attached, neither the send nor the read below changes any counter.
    socket.setStatistics(nullptr, statClientIn, statClientOut);
    socket.send(message);
    socket.flushOutput();
    ASSERT_TRUE(socket.readMessageInto(reply));
    EXPECT_EQ(stats.get(statBytesOut), static_cast<int64_t>(frameBytes + 6));
    // The frame read under statMax did count its 6 bytes in; the detached read adds nothing.
    EXPECT_EQ(stats.get(statBytesIn), static_cast<int64_t>(frameBytes + 6));
    socket.close();
}

// A transport that takes at most `chunk` bytes per write.
class ChunkedWrites : public Transport {
public:
    // Wraps a socket's existing transport and owns it through a unique_ptr. Only write differs
    // from the wrapped transport: it counts its calls and caps each one at chunk bytes. Every
    // other call is passed straight through.
    ChunkedWrites(Transport* inner, int64_t chunk) : inner(inner), chunk(chunk) {}
    void close() override { inner->close(); }
    void connect(const SocketAddress& address) override { inner->connect(address); }
    bool wouldBlock() override { return inner->wouldBlock(); }
    int64_t write(const void* bytes, int64_t length) override {
        ++writes;
        // Capping the length makes the caller see a short write and loop for the rest, which is
        // what the piece-by-piece test needs.
        return inner->write(bytes, std::min(length, chunk));
    }
    int64_t read(void* buffer, int64_t size) override { return inner->read(buffer, size); }
    int64_t peek(void* buffer, int64_t size) override { return inner->peek(buffer, size); }
    void setNonBlocking(bool flag) override { inner->setNonBlocking(flag); }
    void setSendTimeout(int milliseconds) override { inner->setSendTimeout(milliseconds); }
    int64_t getHandle() override { return inner->getHandle(); }
    SocketAddress getPeerAddress() override { return inner->getPeerAddress(); }
    bool isReadable() override { return inner->isReadable(); }
    [[noreturn]] void raiseError(const char* text) override {
        inner->raiseError(text);
        // The member is declared [[noreturn]], so it must not fall off its end even if the inner
        // call returned.
        std::abort();  // the inner transport throws
    }

    int writes = 0;

private:
    std::unique_ptr<Transport> inner;
    int64_t chunk;
};

struct ChunkedSocket : Socket {
    // Swaps the connected socket's transport for a ChunkedWrites around it. The returned pointer
    // lets the test read writes and is not deleted by the test.
    ChunkedWrites* useChunks(int64_t chunk) {
        auto* chunked = new ChunkedWrites(releaseTransport(), chunk);
        setTransport(chunked);
        return chunked;
    }
};

// A flush the transport takes in pieces is still one network write.
TEST(FramingTest, StatisticsCountAWriteTakenInPiecesOnce) {
    LoopbackPeer peer([](LoopbackPeer& p) { p.recordAll(); });
    ChunkedSocket socket;
    socket.connect("127.0.0.1", peer.getPort());
    // Chunking is installed after connect, so only the frame's writes go through it.
    ChunkedWrites* transport = socket.useChunks(1000);
    Stats stats;
    socket.setStatistics(&stats, statClientIn, statClientOut);
    const std::vector<uint8_t> payload = payloadOf(5000);
    StackStream message;
    message.putSegment(payload.size(), payload.data(), true);
    socket.send(message);
    socket.flushOutput();
    // 5004 framed bytes at 1000 per write need six write calls: five full ones and one of 4 bytes.
    EXPECT_EQ(transport->writes, 6);
    // The six transport writes belong to one flush and count as a single network write.
    EXPECT_EQ(stats.get(statNetOut), 1);
    EXPECT_EQ(stats.get(statBytesOut), 5004);
    EXPECT_EQ(stats.get(statClientOut), 1);
    socket.close();
    // Joins the peer so that recorded is complete before it is read.
    peer.finish();
    EXPECT_EQ(peer.recorded.size(), 5004u);
}

TEST(FramingTest, WireBytesAreLengthThenPayload) {
    LoopbackPeer peer([](LoopbackPeer& p) { p.recordAll(); });
    Socket socket;
    socket.connect("127.0.0.1", peer.getPort());
    const std::vector<uint8_t> payload = payloadOf(300);
    StackStream empty;
    StackStream message;
    message.putSegment(payload.size(), payload.data(), true);
    // An empty stream still produces a frame: a header of four zero bytes with no payload.
    socket.send(empty);
    socket.send(message);
    socket.flushOutput();
    socket.close();
    peer.finish();

    // The empty frame's header, then 300 as a big-endian length (0x00 0x00 0x01 0x2C), then the
    // payload.
    std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0x01, 0x2C};
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ(peer.recorded, expected);
}

TEST(FramingTest, PeerClosingMidFrameBreaksTheSocket) {
    LoopbackPeer peer([](LoopbackPeer& p) {
        // The header announces 100 payload bytes, but only 10 follow before the peer closes.
        const uint8_t partial[] = {0, 0, 0, 100, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        p.sendAll(partial, sizeof partial);
        p.closeNow();
    });
    Socket socket;
    socket.connect("127.0.0.1", peer.getPort());
    const std::string closed =
        "connection closed by 127\\.0\\.0\\.1:" + std::to_string(peer.getPort());
    StackStream reply;
    expectPlatformError([&] { socket.readMessageInto(reply); }, 6, closed);
    // The ten bytes that did arrive must not appear in reply once the read has failed.
    EXPECT_EQ(StreamAccess::length(reply), 0u) << "a partial message was handed out";
    EXPECT_EQ(socket.getState(), Socket::Broken);
    StackStream message;
    message.putSegment(3, "abc", true);
    // A broken socket refuses the next send or flush with kind 6 rather than writing.
    expectPlatformError(
        [&] {
            socket.send(message);
            socket.flushOutput();
        },
        6, "socket is broken");
}

TEST(FramingTest, OversizedLengthIsRefusedBeforeAllocating) {
    // Each case pairs a length limit with a header that exceeds it by at least one, and gives the
    // exact refusal text expected.
    struct Case {
        uint64_t limit;
        uint8_t header[4];
        const char* message;
    } cases[] = {
        {Socket::defaultMaxMessageLength,
         {0xFF, 0xFF, 0xFF, 0xFF},
         "message length 4294967295 exceeds the limit of 1073741824 bytes"},
        {1000, {0, 0, 0x03, 0xE9}, "message length 1001 exceeds the limit of 1000 bytes"},
    };
    for (const Case& c : cases) {
        LoopbackPeer peer([&](LoopbackPeer& p) {
            p.sendAll(c.header, 4);
            uint8_t ignored;
            // Blocks on a read after the header so the connection stays open. The error must then
            // come from the length check, not from a closed connection.
            p.receive(&ignored, 1);
        });
        Socket socket;
        // The limit is set before connecting, and it applies to the next frame read.
        socket.setMaxMessageLength(c.limit);
        socket.connect("127.0.0.1", peer.getPort());
        StackStream reply;
        expectPlatformError([&] { socket.readMessageInto(reply); }, 6, c.message);
        EXPECT_EQ(StreamAccess::length(reply), 0u);
        EXPECT_EQ(socket.getState(), Socket::Broken);
        socket.close();
    }
}

TEST(FramingTest, FrameMemoryFollowsTheBytesThatArriveNotTheLength) {
    // 1 GiB announced (the limit), ten bytes sent, then a hang-up: the reader
    // must not have reserved the gigabyte, blocking or not.
    for (bool nonBlocking : {false, true}) {
        LoopbackPeer peer([](LoopbackPeer& p) {
            // 0x40000000 is 1 << 30, which equals the limit, so the length itself passes and only
            // the bytes that arrive should drive allocation.
            const uint8_t partial[] = {0x40, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
            p.sendAll(partial, sizeof partial);
            p.closeNow();
        });
        Socket socket;
        socket.connect("127.0.0.1", peer.getPort());
        socket.setNonBlocking(nonBlocking);
        uint64_t largest = 0;
        // WatchedBuffer stores the largest size the reply asks for in largest, which the check
        // below bounds at 1 MiB.
        Stream reply(new WatchedBuffer(&largest));
        const std::string closed =
            "connection closed by 127\\.0\\.0\\.1:" + std::to_string(peer.getPort());
        expectPlatformError(
            [&] {
                // The non-blocking reader returns false until the hang-up is seen and then throws;
                // the blocking reader throws on its first call.
                for (int i = 0; i < 10000 && !socket.readMessageInto(reply); ++i)
                    usleep(1000);
            },
            6, closed);
        EXPECT_LE(largest, uint64_t(1) << 20) << (nonBlocking ? "non-blocking" : "blocking");
    }
}

TEST(FramingTest, RefusedConnectNamesThePeerAndUnregisters) {
    // A port bound but not listening refuses connections, and no other
    // socket can take it while the probe holds it.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 makes the system pick a free port; getsockname then reads back which one
    // it picked.
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    ScopeExit closeProbe([probe] { ::close(probe); });

    Socket socket;
    expectPlatformError(
        [&] { socket.connect("127.0.0.1", port); }, 6,
        "connection to [^:]+:" + std::to_string(port) + " failed: Connection refused \\(111\\)");
    // After a refused connect, the socket's transport must be out of the registry and hold no
    // handle (-1).
    EXPECT_FALSE(TransportRegistry::isRegistered(socket.getTransport()));
    EXPECT_EQ(socket.getTransport()->getHandle(), -1);
}

TEST(FramingTest, UnopenedSocketRefusesToSendOrRead) {
    Socket socket;
    StackStream message;
    message.putSegment(3, "abc", true);
    // A socket that was never connected fails both directions with the same text as a broken one.
    expectPlatformError([&] { socket.send(message); }, 6, "socket is broken");
    expectPlatformError([&] { socket.readMessageInto(message); }, 6, "socket is broken");
}

TEST(FramingTest, NonBlockingReaderAssemblesFrames) {
    LoopbackPeer peer([](LoopbackPeer& p) { p.echoFrames(); });
    Socket socket;
    socket.connect("127.0.0.1", peer.getPort());
    // Past the first piece a frame is taken in, so it is assembled from several.
    const std::vector<uint8_t> payload = payloadOf(5 << 20);
    StackStream message;
    message.putSegment(payload.size(), payload.data(), true);
    socket.send(message);
    socket.flushOutput();
    // Non-blocking mode is set only after the send has been flushed, so only reading runs in that
    // mode.
    socket.setNonBlocking(true);
    StackStream reply;
    ASSERT_TRUE(readWithin10s(socket, reply));
    EXPECT_EQ(framedBytes(reply), payload);
    socket.setNonBlocking(false);
}

}  // namespace

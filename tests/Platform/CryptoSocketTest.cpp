// Enciphered sockets: an SRP login against an independent Python peer, then
// frames both ways under each cipher; the bytes on the wire; cipher choice.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

#include "Foundation/Exception.h"
#include "Foundation/StackStream.h"
#include "LoopbackPeer.h"
#include "Platform/CryptoSocket.h"
#include "Platform/StreamAccess.h"
#include "Platform/TLSContext.h"
#include "TransformLib/RemotePassword.h"
#include "TransformLib/StringTransform.h"

namespace {

// The client's offer, passed to setCipher. The peer's choice must be on it.
const char* const offered = "AES-256-CTR,AES-128-CTR,RC4,None,None-AES-256-CTR";

// Byte i is i*7+seed, truncated to 8 bits; with seed 1 the bytes start 1, 8, 15.
std::vector<uint8_t> pattern(size_t length, int seed) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + seed);
    return bytes;
}

// Copies the whole stream in contiguous runs. pointer reports each run's size, and offset advances
// by it until the total length is covered.
std::vector<uint8_t> contents(Stream& stream) {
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

// Sends one segment as one message. flushOutput pushes it onto the socket.
void sendBytes(Socket& socket, const std::string& bytes) {
    StackStream message;
    message.putSegment(bytes.size(), bytes.data(), true);
    socket.send(message);
    socket.flushOutput();
}

// Reads one whole message and returns its bytes as text.
std::string receiveText(Socket& socket) {
    StackStream reply;
    socket.readMessageInto(reply);
    const std::vector<uint8_t> bytes = contents(reply);
    return std::string(bytes.begin(), bytes.end());
}

// Two hex digits per byte, so "0aff" gives 0x0a, 0xff. A trailing odd digit is ignored.
String fromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return String(bytes.size(), bytes.data());
}

// The Python peer, serving one connection per cipher; it exits after the last.
class PythonPeer {
public:
    // The script prints its port as the first line of its output. If popen fails or no line
    // arrives, port stays 0 and the test's assertion stops it.
    explicit PythonPeer(const char* ciphers) {
        const std::string command = std::string(KELVO_PYTHON " ") + KELVO_SOURCE_DIR +
                                    "/tests/Platform/srp_cipher_peer.py " + ciphers;
        pipe = popen(command.c_str(), "r");
        char line[32] = {};
        if (pipe && fgets(line, sizeof line, pipe))
            port = atoi(line);
    }
    // pclose waits for the script to exit, which happens after it has served its last connection.
    ~PythonPeer() {
        if (pipe)
            pclose(pipe);
    }
    int port = 0;

private:
    FILE* pipe = nullptr;
};

// Each cipher gets a fresh context and socket, in the same order the peer was given the cipher
// names.
TEST(CryptoSocketTest, SrpLoginThenFramesBothWaysWithEachCipher) {
    const char* const ciphers[] = {"RC4", "AES-128-CTR", "AES-256-CTR", "None", "None-AES-256-CTR"};
    PythonPeer peer("RC4 AES-128-CTR AES-256-CTR None None-AES-256-CTR");
    ASSERT_GT(peer.port, 0) << "peer did not start";
    for (const char* cipher : ciphers) {
        std::unique_ptr<TLSContext> context(TLSContext::createClientContext());
        context->setCipherSuites("LEGACY-SRP");
        CryptoSocket socket(context.get());
        socket.connect("127.0.0.1", peer.port);
        EXPECT_FALSE(socket.isTLS());

        RemotePassword srp;
        const String clientKey = srp.getClientKey();
        // The login request is the user name, a newline, then the client's SRP key.
        sendBytes(socket, std::string("USER1\n") + clientKey.getString());
        const std::string reply = receiveText(socket);
        std::vector<std::string> parts;
        size_t start = 0;
        // Splits the reply at newlines. The last piece is added after the loop, so five lines
        // yield five parts.
        for (size_t end; (end = reply.find('\n', start)) != std::string::npos; start = end + 1)
            parts.push_back(reply.substr(start, end - start));
        parts.push_back(reply.substr(start));
        ASSERT_EQ(parts.size(), 5u) << reply;
        EXPECT_EQ(parts[2], cipher);

        // The first two lines feed the SRP secret and the third names the cipher. The fourth and
        // fifth are hex IVs, passed to setIVs with the fifth first.
        srp.computeClientSecret("USER1", "secret", parts[0].c_str(), parts[1].c_str());
        socket.setIVs(fromHex(parts[4]), fromHex(parts[3]));
        socket.setCipher(parts[2].c_str(), offered);
        socket.enableOutgoingEncryption(srp);
        socket.enableIncomingEncryption();

        int seed = 0;
        // The lengths include an empty frame and a 3 MiB frame (3<<20 = 3,145,728 bytes). The peer
        // answers each frame with its payload reversed.
        for (size_t length : {size_t(10), size_t(0), size_t(40000), size_t(3), size_t(3 << 20)}) {
            const std::vector<uint8_t> payload = pattern(length, ++seed);
            StackStream message;
            message.putSegment(payload.size(), payload.data(), true);
            socket.send(message);
            socket.flushOutput();
            StackStream answer;
            ASSERT_TRUE(socket.readMessageInto(answer));
            EXPECT_EQ(contents(answer), std::vector<uint8_t>(payload.rbegin(), payload.rend()))
                << cipher << " frame of " << length;
            // After the first frame, encryption is disabled. isEncrypting is still expected to
            // stay true for ciphers whose names do not start with "None", and false for those that
            // do.
            if (seed == 1) {
                socket.disableEncryption();
                EXPECT_EQ(socket.isEncrypting(), strncmp(cipher, "None", 4) != 0) << cipher;
            }
        }
        socket.close();
    }
}

// Ciphers on: the length stays in clear, the payload carries consecutive
// keystream bytes (RC4 with the RFC 6229 key 0102030405 over zeros).
TEST(CryptoSocketTest, WireCarriesClearLengthAndContinuousKeystream) {
    // The peer records every byte it receives until the socket closes.
    LoopbackPeer peer([](LoopbackPeer& p) { p.recordAll(); });
    CryptoSocket socket(nullptr);
    socket.connect("127.0.0.1", peer.getPort());
    socket.setCipher("RC4");
    const uint8_t key[] = {1, 2, 3, 4, 5};
    StringTransform keySource(sizeof key, key, false);
    socket.enableOutgoingEncryption(keySource);
    // Two frames of 10 and 16 zero bytes. Each frame's four-byte length goes out in clear:
    // 0000000a is 10 and 00000010 is 16. The keystream runs on across frames, so the second frame
    // continues at keystream byte 10.
    sendBytes(socket, std::string(10, '\0'));
    sendBytes(socket, std::string(16, '\0'));
    socket.close();
    peer.finish();

    std::string wire;
    for (uint8_t byte : peer.recorded) {
        char hex[3];
        snprintf(hex, sizeof hex, "%02x", byte);
        wire += hex;
    }
    // The first 16 payload bytes on the wire, 10 from the first frame plus 6 from the second,
    // equal the 16 bytes expected from encryptInto below. This shows the keystream does not
    // restart per frame.
    EXPECT_EQ(wire,
              "0000000a"
              "b2396305f03dc027ccc3"
              "00000010"
              "524a0a1118a8"
              "6982944f18fc82d589c4");
}

// No connection is needed to encrypt. encryptInto writes only the enciphered payload, with no
// length prefix, and returns 16 although the buffer holds 20.
TEST(CryptoSocketTest, EncryptIntoACallersBuffer) {
    CryptoSocket socket(nullptr);
    socket.setCipher("RC4");
    EXPECT_TRUE(socket.hasEncryptor());
    const uint8_t key[] = {1, 2, 3, 4, 5};
    StringTransform keySource(sizeof key, key, false);
    socket.enableOutgoingEncryption(keySource);
    StackStream message;
    message.putSegment(16, std::string(16, '\0').data(), true);
    uint8_t buffer[20] = {};
    ASSERT_EQ(socket.encryptInto(message, buffer, sizeof buffer), 16u);
    char hex[33] = {};
    for (int i = 0; i < 16; ++i)
        snprintf(hex + 2 * i, 3, "%02x", buffer[i]);
    EXPECT_STREQ(hex, "b2396305f03dc027ccc3524a0a1118a8");
    StringTransform text("abc", false);
    EXPECT_STREQ(CryptoSocket::readAll(text).getString(), "abc");
}

// Each case is checked for acceptance. Any refusal must carry kind 20 and name the cipher in its
// message.
TEST(CryptoSocketTest, CipherSelectionIsChecked) {
    struct Case {
        const char* name;
        const char* offeredList;
        bool accepted;
    } cases[] = {
        {"RC4", nullptr, true},
        {"AES-128-CTR", "AES-256-CTR,AES-128-CTR,RC4", true},
        {"None", "None,RC4", true},
        {"None-AES-128-CTR", nullptr, true},
        {"Nonesuch", nullptr, false},
        {"NO-SUCH-CIPHER", nullptr, false},
        {"None-NO-SUCH", nullptr, false},
        // The engine may not pick what the client did not offer.
        {"RC4", "AES-256-CTR,AES-128-CTR", false},
        {"None", "AES-256-CTR,AES-128-CTR,RC4", false},
        {"AES-128", "AES-128-CTR", false},
    };
    // A fresh socket for each case, so no earlier choice carries over.
    for (const Case& c : cases) {
        CryptoSocket socket(nullptr);
        try {
            socket.setCipher(c.name, c.offeredList);
            EXPECT_TRUE(c.accepted) << c.name;
        } catch (const PlatformException& e) {
            EXPECT_FALSE(c.accepted) << c.name;
            EXPECT_EQ(e.getKind(), 20);
            EXPECT_EQ(std::string(e.getMessage()),
                      std::string("Invalid cipher ") + c.name + " selected");
        }
    }
    // With an AES-128-CTR cipher, both directions get 16-byte IVs.
    CryptoSocket aes(nullptr);
    aes.setCipher("None-AES-128-CTR");
    EXPECT_EQ(aes.getOutgoingIV().length(), 16u);
    EXPECT_EQ(aes.getIncomingIV().length(), 16u);
    EXPECT_TRUE(CryptoSocket::isValidCipherName("None"));
    EXPECT_TRUE(CryptoSocket::isValidCipherName("None-RC4"));
    // "None" alone and "None-" followed by a cipher name are valid, but "None-" with nothing after
    // it is not.
    EXPECT_FALSE(CryptoSocket::isValidCipherName("None-"));
}

// The peer closes every connection as soon as it accepts it. TLS-only fails with kind 1 and a
// message naming the address and port. Allowing LEGACY-SRP instead gives an open, non-TLS
// connection.
TEST(CryptoSocketTest, TlsRefusedFallsBackOnlyWhenSrpIsAllowed) {
    // Every connection is closed at once: a TLS handshake cannot succeed, a
    // plain connection succeeds.
    LoopbackPeer peer([](LoopbackPeer&) {}, 2);
    std::unique_ptr<TLSContext> context(TLSContext::createClientContext());

    context->setCipherSuites("TLS");
    CryptoSocket strict(context.get());
    try {
        strict.connect("127.0.0.1", peer.getPort());
        FAIL() << "connected without TLS or SRP";
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.getKind(), 1);
        EXPECT_EQ(std::string(e.getMessage()),
                  "Connection to 127.0.0.1:" + std::to_string(peer.getPort()) + " failed");
    }

    context->setCipherSuites("TLS,LEGACY-SRP");
    CryptoSocket fallback(context.get());
    fallback.connect("127.0.0.1", peer.getPort());
    EXPECT_FALSE(fallback.isTLS());
    EXPECT_EQ(fallback.getState(), Socket::Open);
    fallback.close();
}

}  // namespace

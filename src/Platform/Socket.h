#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "Foundation/Stats.h"
#include "Foundation/StringClass.h"
#include "Platform/SocketAddress.h"
#include "Platform/Transport.h"

class Stream;
class TransportServer;

// Carries whole messages over a transport. Every message is one frame: a
// 4-byte big-endian length, then that many payload bytes. Output is buffered
// so that a small request leaves in one send; input is read in blocks.
class Socket {
public:
    enum State {
        Closed = 0,
        ListenRequested = 1,
        Listening = 2,
        Accepting = 3,
        Open = 4,
        Broken = 5
    };
    enum NbState { nbDisabled = 0, nbIdle = 1, nbReadingLength = 2, nbReadingPayload = 3 };

    static constexpr uint64_t bufferSize = 32768;
    // Frames announcing more than this are refused before anything is allocated.
    static constexpr uint64_t defaultMaxMessageLength = uint64_t(1) << 30;

    Socket();
    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Resolves host (a port inside the text wins over `port`) and connects.
    virtual void connect(const char* host, int port);
    // Buffers the frame; flushOutput() sends what is buffered.
    virtual void send(Stream& message);
    // A new malloc'ed block (freed by the caller with free) and its length.
    virtual void readMessage(uint8_t** buffer, uint64_t* length);
    // Clears the stream and reads the next message into it. Returns false only
    // in non-blocking mode, when the message is not complete yet.
    virtual bool readMessageInto(Stream& stream);
    virtual void decryptInPlace(uint8_t* buffer, uint64_t length);
    virtual uint64_t encryptInPlace(uint8_t* buffer, uint64_t length);
    virtual bool isEncrypting();
    virtual void destroy();

    void flushOutput();
    void close();
    void setNonBlocking(bool flag);
    void listen(int port, const char* host);
    void accept(Socket& listening);

    // The largest payload length accepted from the wire.
    void setMaxMessageLength(uint64_t bytes) { maxMessageLength = bytes; }
    uint64_t getMaxMessageLength() const { return maxMessageLength; }

    int getState() const { return state; }
    int getNbState() const { return nbState; }
    int64_t getHandle();
    SocketAddress getAddress();
    String getAddressText();
    int getPeerPort();
    static const char* getLocalHostName();
    int64_t peek(void* buffer, int64_t size);
    bool isReadable();
    bool wouldBlock();
    void setSendTimeout(int milliseconds);
    [[noreturn]] void raiseError(const char* text);
    Transport* getTransport() { return transport.get(); }
    // Counts this socket's traffic into the statistics (not owned; null
    // detaches): network reads and writes (one per raw write, whatever
    // pieces the transport took) and their bytes, and each message flushed,
    // or received by the blocking reader, under the two counter ids (statMax
    // counts none).
    void setStatistics(Stats* statistics, int32_t receivedCounter, int32_t sentCounter);
    // "low,high" or "low" (high 65535); nothing when out of range or reversed.
    static std::optional<std::pair<int, int>> parsePortRange(const char* text);

    // Waits until n incoming bytes have been copied to destination.
    void readBytes(uint64_t n, uint8_t* destination);

protected:
    void open();
    // Throws "socket is broken" for a socket that was never opened.
    void requireBuffers();
    void setTransport(Transport* replacement);
    // Hands the transport over to the caller; the socket keeps none.
    Transport* releaseTransport() { return transport.release(); }
    void writeLength(uint64_t length);
    void writeStream(Stream& message);
    // Writes out what is buffered; unlike flushOutput, counts no message.
    void writeBuffered();
    void bufferedWrite(const uint8_t* bytes, uint64_t n);
    uint64_t writeRaw(const uint8_t* bytes, uint64_t n, bool stopOnBlock);
    uint64_t readLength();
    uint64_t outputFree() const { return bufferSize - outputFill; }
    // Refuses (and breaks the socket) a length above the limit.
    void checkLength(uint64_t length);
    // The next piece of a frame's payload to reserve, after `received` of it:
    // a frame grows as its bytes arrive, so a length word alone reserves at
    // most the first piece and the rest at most doubles what has come.
    static uint64_t nextPiece(uint64_t received, uint64_t remaining) {
        return std::min(remaining, std::max(firstPiece, received));
    }
    // Appends a frame of `length` payload bytes to the stream, one piece at
    // a time, each filled by read(n, destination) before the next is taken.
    template <typename Read>
    static void appendGrowing(Stream& stream, uint64_t length, Read&& read);
    static constexpr uint64_t firstPiece = uint64_t(1) << 20;
    // A malloc'ed block of `size` bytes grown the same way (freed on failure).
    static uint8_t* readGrowingBlock(uint64_t size,
                                     const std::function<void(uint64_t, uint8_t*)>& read);

    std::unique_ptr<uint8_t[]> output;  // output buffer, allocated when open
    uint64_t outputFill = 0;            // bytes buffered for sending

private:
    bool read();
    // Raises the error of a failed receive (nothing for a would-block).
    void failRead(int64_t count);
    bool readSegment();
    bool readMessageNb(Stream& stream);
    // Counts one network read of count bytes, and one message, when attached.
    void countRead(int64_t count);
    void countMessage(int32_t counter);

    std::unique_ptr<uint8_t[]> input;         // input buffer, allocated when open
    uint64_t inputRead = 0;                   // next unread byte
    uint64_t inputEnd = 0;                    // end of the bytes last received
    uint8_t* partialTarget = nullptr;         // non-blocking read in progress: target
    uint64_t partialWanted = 0;               // ... bytes wanted
    uint64_t partialGot = 0;                  // ... bytes received so far
    uint64_t partialLeft = 0;                 // ... payload bytes after the current piece
    std::unique_ptr<TransportServer> server;  // only on a listening socket
    std::unique_ptr<Transport> transport;     // TCP, or TLS after a TLS connect
    int state = Closed;
    int nbState = nbDisabled;
    uint8_t lengthHeader[4] = {};  // frame length in the non-blocking reader
    uint64_t maxMessageLength = defaultMaxMessageLength;
    Stats* statistics = nullptr;        // optional traffic counters, not owned
    int32_t receivedCounter = statMax;  // counts received messages; statMax: none
    int32_t sentCounter = statMax;      // counts flushed messages; statMax: none
};

#include "Platform/StreamAccess.h"

template <typename Read>
void Socket::appendGrowing(Stream& stream, uint64_t length, Read&& read) {
    for (uint64_t received = 0; received < length;) {
        const uint64_t piece = nextPiece(received, length - received);
        read(piece, StreamAccess::append(stream, piece));
        received += piece;
    }
}

// Deleter for a std::unique_ptr that owns an open socket: closes it, then
// frees it the way the socket was made.
struct SocketCloser {
    void operator()(Socket* socket) const {
        socket->close();
        socket->destroy();
    }
};

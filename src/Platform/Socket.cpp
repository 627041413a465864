// Socket: whole length-prefixed messages over a transport.
#include "Platform/Socket.h"

#include <sys/socket.h>
#include <unistd.h>
#include <memory>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Foundation/Error.h"
#include "Foundation/Exception.h"
#include "Foundation/ScopeGuard.h"
#include "Platform/NetLog.h"
#include "Platform/StreamAccess.h"
#include "Platform/TcpTransport.h"
#include "Platform/TcpTransportServer.h"

namespace {

// Frames longer than this are still sent, but each one logs a warning.
constexpr uint64_t warnLength = 4000000;
// The largest value a 4-byte length word can carry, 2^32 - 1; a longer message cannot be framed
// and throws.
constexpr uint64_t maxFrameLength = 4294967295ULL;

}  // namespace

Socket::Socket() = default;

Socket::~Socket() {
    close();
}

void Socket::destroy() {
    // Owners release sockets through destroy rather than delete (SocketCloser calls it), so a
    // subclass can override how it is freed.
    delete this;
}

void Socket::open() {
    // Buffers are allocated only on the first open and reused on a reopen, while the fill and read
    // positions are reset each time.
    if (!output)
        output = std::make_unique<uint8_t[]>(bufferSize);
    if (!input)
        input = std::make_unique<uint8_t[]>(bufferSize);
    outputFill = 0;
    inputRead = inputEnd = 0;
    state = Open;
}

void Socket::setTransport(Transport* replacement) {
    // A previous transport that differs from the replacement is closed before it is freed.
    if (transport && transport.get() != replacement)
        transport->close();
    transport.reset(replacement);
}

void Socket::connect(const char* host, int port) {
    setTransport(new TcpTransport);
    const SocketAddress address = SocketAddress::resolve(host, static_cast<uint16_t>(port));
    transport->connect(address);
    // open runs only after connect returns, so a throwing resolve or connect leaves the state and
    // buffers untouched.
    open();
}

void Socket::close() {
    // A second close does nothing, so the destructor can call it after an explicit close.
    if (state == Closed)
        return;
    if (transport)
        transport->close();
    if (server)
        server->close();
    state = Closed;
}

void Socket::setNonBlocking(bool flag) {
    transport->setNonBlocking(flag);
    // Enabling non-blocking mode resets the partial-read state to idle; disabling it sends
    // readMessageInto back to the blocking path.
    nbState = flag ? nbIdle : nbDisabled;
}

void Socket::listen(int port, const char* host) {
    if (!server)
        server = std::make_unique<TcpTransportServer>();
    const SocketAddress address =
        SocketAddress::resolve(host ? host : "0.0.0.0", static_cast<uint16_t>(port));
    // If server->listen throws, the state stays ListenRequested rather than Listening.
    state = ListenRequested;
    server->listen(address);
    state = Listening;
}

void Socket::accept(Socket& listening) {
    // The accepted connection becomes this socket's transport; the listening socket keeps its
    // server and stays listening.
    if (listening.state == Closed || !listening.server)
        throw PlatformException(PlatformKind::Network, "Listening socket was closed\n");
    setTransport(listening.server->accept());
    open();
}

// Writing

void Socket::requireBuffers() {
    // A socket that was never opened has neither buffers nor a transport.
    if (!output || !input || !transport)
        throw PlatformException(PlatformKind::Network, "socket is broken");
}

void Socket::send(Stream& message) {
    requireBuffers();
    // The length word goes through the output buffer ahead of the payload, so a small frame leaves
    // in a single send.
    writeLength(StreamAccess::length(message));
    writeStream(message);
}

void Socket::writeLength(uint64_t length) {
    if (length > warnLength)
        NetLog::warn("writing buffer longer than 4m bytes: %llu\n",
                     static_cast<unsigned long long>(length));
    if (length > maxFrameLength)
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to uint32");
    // Big-endian order: a length of 0x01020304 becomes the bytes 01 02 03 04.
    const uint8_t bytes[4] = {static_cast<uint8_t>(length >> 24),
                              static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 8),
                              static_cast<uint8_t>(length)};
    bufferedWrite(bytes, 4);
}

void Socket::writeStream(Stream& message) {
    const uint64_t length = StreamAccess::length(message);
    // A payload strictly smaller than the free space is copied piece by piece, since the stream
    // may hold it in non-contiguous blocks; with 4 header bytes buffered, payloads up to 32763
    // bytes stay buffered.
    if (length < outputFree()) {
        uint64_t offset = 0;
        while (offset < length) {
            uint64_t contiguous = 0;
            const uint8_t* bytes = StreamAccess::pointer(message, offset, contiguous);
            memcpy(output.get() + outputFill, bytes, contiguous);
            outputFill += contiguous;
            offset += contiguous;
        }
        return;
    }
    // A larger payload first flushes what is buffered, including its length word, so bytes stay in
    // order, then goes out straight from the stream's blocks with no copy.
    writeBuffered();
    uint64_t offset = 0;
    while (offset < length) {
        uint64_t contiguous = 0;
        const uint8_t* bytes = StreamAccess::pointer(message, offset, contiguous);
        writeRaw(bytes, contiguous, false);
        offset += contiguous;
    }
}

void Socket::bufferedWrite(const uint8_t* bytes, uint64_t n) {
    // Using >= means a piece that would exactly fill the buffer flushes first; a piece at least as
    // large as the whole buffer bypasses it entirely.
    if (n >= outputFree()) {
        writeBuffered();
        if (n >= bufferSize) {
            writeRaw(bytes, n, false);
            return;
        }
    }
    memcpy(output.get() + outputFill, bytes, n);
    outputFill += n;
}

void Socket::setStatistics(Stats* stats, int32_t received, int32_t sent) {
    statistics = stats;
    receivedCounter = received;
    sentCounter = sent;
}

void Socket::countMessage(int32_t counter) {
    // Ids outside 0..statMax-1 are ignored, so the default of statMax disables message counting.
    if (statistics && counter >= 0 && counter < statMax)
        statistics->increment(counter);
}

void Socket::countRead(int64_t count) {
    if (statistics) {
        statistics->increment(statNetIn);
        statistics->add(statBytesIn, count);
    }
}

void Socket::flushOutput() {
    // Each call counts one sent message, even when nothing is buffered.
    countMessage(sentCounter);
    writeBuffered();
}

void Socket::writeBuffered() {
    if (outputFill) {
        const uint64_t fill = outputFill;
        // The fill is reset before writing, so the buffer is empty afterwards even if writeRaw
        // throws.
        outputFill = 0;
        writeRaw(output.get(), fill, false);
    }
}

// One call is one network write in the statistics, however many pieces the
// transport took it in.
uint64_t Socket::writeRaw(const uint8_t* bytes, uint64_t n, bool stopOnBlock) {
    uint64_t written = 0;
    while (written < n) {
        // Checked on every round, so a Broken or Closed socket throws instead of writing.
        if (state != Open)
            throw PlatformException(PlatformKind::Network, "socket is broken");
        const int64_t count = transport->write(bytes + written, static_cast<int64_t>(n - written));
        if (count > 0) {
            written += static_cast<uint64_t>(count);
            continue;
        }
        // A zero-byte write or a real error marks the socket Broken before raising; should
        // raiseError return, the state check at the loop top throws.
        if (count == 0 || !transport->wouldBlock()) {
            state = Broken;
            transport->raiseError("network send failed");
        }
        // With stopOnBlock a would-block returns the partial count; without it the loop retries
        // the write at once.
        if (stopOnBlock)
            break;
    }
    if (statistics) {
        statistics->increment(statNetOut);
        statistics->add(statBytesOut, static_cast<int64_t>(written));
    }
    return written;
}

// Reading

bool Socket::read() {
    // Refills the whole input buffer; returns false only on would-block, otherwise failRead raises
    // the close or error.
    const int64_t count = transport->read(input.get(), static_cast<int64_t>(bufferSize));
    if (count > 0) {
        inputRead = 0;
        inputEnd = static_cast<uint64_t>(count);
        countRead(count);
        return true;
    }
    if (count != 0 && transport->wouldBlock())
        return false;
    failRead(count);
    __builtin_unreachable();
}

void Socket::failRead(int64_t count) {
    if (count < 0 && transport->wouldBlock())
        return;
    // errno is saved before building the message text, which may change it, and restored just
    // before raiseError reads it.
    const int error = errno;
    // A closed socket stays Closed; any other becomes Broken.
    if (state != Closed)
        state = Broken;
    // A zero-byte receive means the peer closed the connection.
    if (count == 0)
        throw PlatformException(PlatformKind::Network, "connection closed by %s:%d",
                                getAddressText().getString(), getPeerPort());
    errno = error;
    transport->raiseError("read: recv failed");
    __builtin_unreachable();
}

void Socket::readBytes(uint64_t n, uint8_t* destination) {
    while (n > 0) {
        if (inputRead == inputEnd) {
            // A large remainder goes straight to its final place.
            if (n >= bufferSize) {
                // With the buffer empty and at least a buffer's worth still wanted, reading
                // straight into destination skips a copy.
                const int64_t count = transport->read(destination, static_cast<int64_t>(n));
                if (count > 0) {
                    countRead(count);
                    destination += count;
                    n -= static_cast<uint64_t>(count);
                    continue;
                }
                // A would-block makes failRead return, and the loop simply tries the read again.
                failRead(count);
                continue;
            }
            // A false result (would-block) is ignored; the loop finds the buffer still empty and
            // reads again.
            read();
            continue;
        }
        const uint64_t count = std::min(n, inputEnd - inputRead);
        memcpy(destination, input.get() + inputRead, count);
        inputRead += count;
        destination += count;
        n -= count;
    }
}

uint64_t Socket::readLength() {
    requireBuffers();
    uint8_t bytes[4];
    readBytes(4, bytes);
    // Decodes the big-endian length word: bytes 00 00 01 00 give 256.
    return uint64_t(bytes[0]) << 24 | uint64_t(bytes[1]) << 16 | uint64_t(bytes[2]) << 8 | bytes[3];
}

// A hostile or corrupt length must not make us reserve gigabytes.
void Socket::checkLength(uint64_t length) {
    // Runs before any allocation for the payload, so an oversized length costs no memory.
    if (length > maxMessageLength) {
        state = Broken;
        throw PlatformException(PlatformKind::Network,
                                "message length %llu exceeds the limit of %llu bytes",
                                static_cast<unsigned long long>(length),
                                static_cast<unsigned long long>(maxMessageLength));
    }
}

bool Socket::readMessageInto(Stream& stream) {
    // Only the blocking reader counts received messages.
    if (nbState != nbDisabled)
        return readMessageNb(stream);
    StreamAccess::clear(stream);
    const uint64_t length = readLength();
    checkLength(length);
    // A zero-length frame leaves the stream empty and still counts as one received message.
    if (length > 0) {
        // A message cut short leaves an empty stream, not a partial one.
        OnUnwind clear([&] { StreamAccess::clear(stream); });
        // Pieces start at 1 MiB and then at most match what has arrived, so a false length
        // reserves at most about twice the bytes received; a 5 MiB frame is read as 1, 1, 2 and 1
        // MiB.
        appendGrowing(stream, length,
                      [this](uint64_t n, uint8_t* destination) { readBytes(n, destination); });
    }
    countMessage(receivedCounter);
    return true;
}

void Socket::readMessage(uint8_t** buffer, uint64_t* length) {
    if (nbState != nbDisabled)
        Error::assertionFailed("nbState == nbDisabled", __FILE__, __LINE__);
    const uint64_t size = readLength();
    checkLength(size);
    *buffer = readGrowingBlock(
        size, [this](uint64_t n, uint8_t* destination) { readBytes(n, destination); });
    *length = size;
}

uint8_t* Socket::readGrowingBlock(uint64_t size,
                                  const std::function<void(uint64_t, uint8_t*)>& read) {
    // With MallocFree the block is freed if realloc fails or read throws midway.
    std::unique_ptr<uint8_t, MallocFree> block;
    uint64_t received = 0;
    do {
        const uint64_t piece = nextPiece(received, size - received);
        auto* grown =
            static_cast<uint8_t*>(realloc(block.get(), std::max<uint64_t>(received + piece, 1)));
        if (!grown)
            throw PlatformException(PlatformKind::Network,
                                    "out of memory reading a message of %llu bytes",
                                    static_cast<unsigned long long>(size));
        (void)block.release();  // realloc took it over
        block.reset(grown);
        read(piece, block.get() + received);
        received += piece;
    } while (received < size);
    return block.release();
}

bool Socket::readSegment() {
    // Bytes already buffered are drained first; only then does one transport read fill what
    // remains.
    while (partialGot < partialWanted && inputRead < inputEnd) {
        const uint64_t count = std::min(partialWanted - partialGot, inputEnd - inputRead);
        memcpy(partialTarget + partialGot, input.get() + inputRead, count);
        inputRead += count;
        partialGot += count;
    }
    if (partialGot == partialWanted)
        return true;
    const int64_t count = transport->read(partialTarget + partialGot,
                                          static_cast<int64_t>(partialWanted - partialGot));
    // On would-block, progress stays in partialGot and the next call resumes from there.
    if (count < 1) {
        if (count != 0 && transport->wouldBlock())
            return false;
        const int error = errno;
        state = Broken;
        if (count == 0)
            throw PlatformException(PlatformKind::Network, "connection closed by %s:%d",
                                    getAddressText().getString(), getPeerPort());
        NetLog::error("read error %s\n", strerror(error));
        errno = error;
        transport->raiseError("readSegment: recv failed");
    }
    // Only a positive count reaches here.
    countRead(count);
    partialGot += static_cast<uint64_t>(count);
    return partialGot == partialWanted;
}

bool Socket::readMessageNb(Stream& stream) {
    requireBuffers();
    // The switch resumes where the last call stopped; each state falls through to the next once
    // its part is complete.
    switch (nbState) {
    case nbDisabled:
        Error::assertionFailed("!\"using nonblock method while NB is disabled\"", __FILE__,
                               __LINE__);
    case nbIdle:
        // A new message clears the stream and aims the next reads at the 4-byte header.
        StreamAccess::clear(stream);
        partialTarget = lengthHeader;
        partialWanted = 4;
        partialGot = 0;
        nbState = nbReadingLength;
        [[fallthrough]];
    case nbReadingLength: {
        if (!readSegment())
            return false;
        const uint64_t length = uint64_t(lengthHeader[0]) << 24 | uint64_t(lengthHeader[1]) << 16 |
                                uint64_t(lengthHeader[2]) << 8 | lengthHeader[3];
        // A zero-length frame completes at once with an empty stream.
        if (length == 0) {
            nbState = nbIdle;
            return true;
        }
        checkLength(length);
        // Reserves only the first piece, at most 1 MiB; partialLeft holds the payload still to
        // reserve after it.
        partialWanted = nextPiece(0, length);
        partialLeft = length - partialWanted;
        partialTarget = StreamAccess::append(stream, partialWanted);
        partialGot = 0;
        nbState = nbReadingPayload;
        [[fallthrough]];
    }
    case nbReadingPayload:
        for (;;) {
            if (!readSegment())
                return false;
            if (partialLeft == 0)
                break;
            // The stream length is the payload received so far, so each new piece at most doubles
            // it.
            const uint64_t received = StreamAccess::length(stream);
            partialWanted = nextPiece(received, partialLeft);
            partialLeft -= partialWanted;
            partialTarget = StreamAccess::append(stream, partialWanted);
            partialGot = 0;
        }
        nbState = nbIdle;
        return true;
    }
    // Reached only for an nbState outside the four known values.
    return false;
}

// Ciphers: a plain socket has none.

void Socket::decryptInPlace(uint8_t*, uint64_t) {}

uint64_t Socket::encryptInPlace(uint8_t*, uint64_t length) {
    // The length comes back unchanged because a plain socket adds no bytes.
    return length;
}

bool Socket::isEncrypting() {
    return false;
}

// Small operations

int64_t Socket::getHandle() {
    // A listening socket reports its server's handle, and a socket with no transport reports -1.
    if (server)
        return server->getHandle();
    return transport ? transport->getHandle() : -1;
}

SocketAddress Socket::getAddress() {
    if (server)
        return server->getLocalAddress();
    return transport ? transport->getPeerAddress() : SocketAddress();
}

String Socket::getAddressText() {
    return getAddress().toString();
}

int Socket::getPeerPort() {
    return getAddress().getPort();
}

const char* Socket::getLocalHostName() {
    static char name[256];
    static std::once_flag once;
    std::call_once(once, [] {
        // The array is static and zero-filled, so passing one byte less than its size keeps a
        // terminating zero even if the name is truncated; failure gives an empty name.
        if (gethostname(name, sizeof name - 1) != 0)
            name[0] = 0;
    });
    return name;
}

int64_t Socket::peek(void* buffer, int64_t size) {
    return transport->peek(buffer, size);
}

bool Socket::isReadable() {
    // Bytes already buffered count as readable even when the transport has none pending.
    return inputRead < inputEnd || (transport && transport->isReadable());
}

bool Socket::wouldBlock() {
    return transport->wouldBlock();
}

void Socket::setSendTimeout(int milliseconds) {
    transport->setSendTimeout(milliseconds);
}

void Socket::raiseError(const char* text) {
    transport->raiseError(text);
    __builtin_unreachable();
}

std::optional<std::pair<int, int>> Socket::parsePortRange(const char* text) {
    if (!text)
        return std::nullopt;
    char* end = nullptr;
    // "1000,2000" gives (1000, 2000), "1000" gives (1000, 65535), and "2000,1000" gives nothing;
    // text that is not a number parses as 0.
    const long low = strtol(text, &end, 10);
    long high = 65535;
    if (end && *end == ',')
        high = strtol(end + 1, nullptr, 10);
    if (low < 0 || low > 65535 || high < 0 || high > 65535 || high < low)
        return std::nullopt;
    return std::make_pair(static_cast<int>(low), static_cast<int>(high));
}

// TcpTransport: a plain TCP connection.
#include "Platform/TcpTransport.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "Foundation/Exception.h"
#include "Foundation/ScopeGuard.h"
#include "Platform/SocketErrors.h"
#include "Platform/TransportRegistry.h"

namespace {

// EINPROGRESS counts as would-block too, so an unfinished non-blocking connect is reported the
// same way as a full send buffer.
bool isWouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS;
}

// Waits until the socket is writable; -1 when the wait failed, 0 when the
// time ran out, else the milliseconds left.
int waitWritable(int handle, int milliseconds) {
    // The start time is taken before poll so the result is the budget minus time actually spent:
    // with 500 ms given and the socket writable after 120 ms, 380 comes back. An interrupted poll
    // returns the whole budget unchanged, and an elapsed time at or past the budget gives 0, which
    // ends the caller's loop.
    const auto start = std::chrono::steady_clock::now();
    pollfd entry{handle, POLLOUT, 0};
    const int ready = poll(&entry, 1, milliseconds);
    if (ready < 0)
        return errno == EINTR ? milliseconds : -1;
    if (ready == 0)
        return 0;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    return elapsed >= milliseconds ? 0 : milliseconds - static_cast<int>(elapsed);
}

}  // namespace

void setNoDelay(int64_t handle) {
    const int on = 1;
    if (setsockopt(static_cast<int>(handle), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        raiseSocketError("setsockopt TCP_NODELAY failed", errno);
}

TcpTransport::TcpTransport() {
    // Only the family is set here; connect fills in the real peer address.
    peer.get().sin_family = AF_INET;
}

TcpTransport::TcpTransport(int64_t handle, const SocketAddress* peerAddress) : handle(handle) {
    if (peerAddress)
        peer = *peerAddress;
}

TcpTransport::TcpTransport(TcpTransport&& other) noexcept
    : peer(other.peer),
      handle(other.handle),
      sendTimeout(other.sendTimeout),
      nonBlocking(other.nonBlocking) {
    // The new object is a plain TCP transport, so tls is cleared whatever the source had. The
    // registry entry passes from the source to this object only when there is a socket, so the
    // list never keeps the emptied source.
    tls = false;
    other.handle = -1;
    if (handle >= 0) {
        TransportRegistry::unregisterTransport(&other);
        TransportRegistry::registerTransport(this);
    }
}

void TcpTransport::connect(const SocketAddress& address) {
    // The guard in the block below unregisters only if createTcpSocket throws. Once a socket
    // exists, a failed connect unregisters through close().
    TransportRegistry::registerTransport(this);
    {
        OnUnwind unregister([this] { TransportRegistry::unregisterTransport(this); });
        handle = createTcpSocket();
    }
    int result;
    do
        result = ::connect(static_cast<int>(handle),
                           reinterpret_cast<const sockaddr*>(&address.get()), sizeof(sockaddr_in));
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        // errno is saved before close(), whose system calls can overwrite it.
        const int error = errno;
        close();
        String host;
        // The host name is only for the message. If the lookup throws, "unknown" is used so that
        // the socket error still carries the connect errno.
        try {
            host = address.getHostName();
        } catch (...) {
            host = "unknown";
        }
        raiseSocketError(
            (String::fromFormat("connection to %s:%u failed", host.getString(), address.getPort()))
                .getString(),
            error);
    }
    setNoDelay(handle);
    // The peer is read back from the socket with getpeername, not copied from the argument.
    sockaddr_in connected{};
    socklen_t length = sizeof connected;
    if (getpeername(static_cast<int>(handle), reinterpret_cast<sockaddr*>(&connected), &length) !=
        0)
        raiseError("getpeername failed");
    peer = SocketAddress(connected);
}

void TcpTransport::close() {
    // A second close, or a close with no socket, does nothing.
    if (handle < 0)
        return;
    TransportRegistry::unregisterTransport(this);
    shutdown(static_cast<int>(handle), SHUT_RDWR);
    ::close(static_cast<int>(handle));
    handle = -1;
}

bool TcpTransport::wouldBlock() {
    return isWouldBlock(errno);
}

// Interrupted sends are retried. errorHook runs on any result of 0 or less.
int64_t TcpTransport::write(const void* bytes, int64_t length) {
    int64_t result;
    do
        result = sendWithTimeout(bytes, length, 0);
    while (result < 0 && errno == EINTR);
    if (result <= 0)
        errorHook();
    return result;
}

// With no timeout this is one plain send. Otherwise the socket is made non-blocking for the call,
// and sends repeat until every byte is gone or the budget is spent, summing partial counts. For
// example, 1000 bytes with 200 ms, where 600 go and the wait then runs out, returns 600. A hard
// error returns -1. Nothing sent, including a zero length, returns -1 with EWOULDBLOCK.
int64_t TcpTransport::sendWithTimeout(const void* bytes, int64_t length, int flags) {
    // Never SIGPIPE: a reset peer is an error result, not a signal.
    flags |= MSG_NOSIGNAL;
    const int socket = static_cast<int>(handle);
    if (sendTimeout == -1)
        return send(socket, bytes, static_cast<size_t>(length), flags);

    int remaining = sendTimeout;
    const bool switched = !nonBlocking;
    if (switched)
        setNonBlocking(true);
    int64_t result = 0;
    const char* next = static_cast<const char*>(bytes);
    while (length > 0 && remaining > 0) {
        const ssize_t sent = send(socket, next, static_cast<size_t>(length), flags);
        if (sent >= 0) {
            result += sent;
            next += sent;
            length -= sent;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (!isWouldBlock(errno)) {
            result = -1;
            break;
        }
        remaining = waitWritable(socket, remaining);
        if (remaining < 0)
            raiseError("select failed");
    }
    // errno is kept across setNonBlocking, whose fcntl calls can change it.
    const int error = errno;
    if (switched)
        setNonBlocking(false);
    if (result != 0) {
        errno = error;
        return result;
    }
    errno = EWOULDBLOCK;
    return -1;
}

int64_t TcpTransport::read(void* buffer, int64_t size) {
    ssize_t result;
    do
        result = recv(static_cast<int>(handle), buffer, static_cast<size_t>(size), 0);
    while (result < 0 && errno == EINTR);
    if (result <= 0)
        errorHook();
    return result;
}

// This works like read, but MSG_PEEK leaves the bytes in the socket for the next read.
int64_t TcpTransport::peek(void* buffer, int64_t size) {
    ssize_t result;
    do
        result = recv(static_cast<int>(handle), buffer, static_cast<size_t>(size), MSG_PEEK);
    while (result < 0 && errno == EINTR);
    if (result <= 0)
        errorHook();
    return result;
}

void TcpTransport::setNonBlocking(bool flag) {
    nonBlocking = flag;
    const int socket = static_cast<int>(handle);
    // The current flags are read first so that only O_NONBLOCK changes and every other file flag
    // is kept.
    const int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0 || fcntl(socket, F_SETFL, flag ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) != 0)
        raiseError("Failed to set non-blocking on socket");
}

void TcpTransport::setSendTimeout(int milliseconds) {
    // The timeout takes effect on the next write; -1 turns the timed path off.
    sendTimeout = milliseconds;
}

bool TcpTransport::isReadable() {
    // The zero timeout makes this a check that never waits. Hang-up and error states also make
    // poll return 1.
    pollfd entry{static_cast<int>(handle), POLLIN, 0};
    return poll(&entry, 1, 0) == 1;
}

// The error is raised with whatever errno the last failed call left.
void TcpTransport::raiseError(const char* text) {
    raiseSocketError(text, errno);
}

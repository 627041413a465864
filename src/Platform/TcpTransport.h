#pragma once

#include "Platform/Transport.h"

// A plain TCP connection. The destructor does not close the socket: owners
// call close() first.
class TcpTransport : public Transport {
public:
    TcpTransport();
    // Over an accepted socket.
    explicit TcpTransport(int64_t handle, const SocketAddress* peer = nullptr);
    // Takes over the other's socket, leaving it with none.
    TcpTransport(TcpTransport&& other) noexcept;
    TcpTransport(const TcpTransport&) = delete;
    TcpTransport& operator=(const TcpTransport&) = delete;

    void close() override;
    void connect(const SocketAddress& address) override;
    bool wouldBlock() override;
    int64_t write(const void* bytes, int64_t length) override;
    int64_t read(void* buffer, int64_t size) override;
    int64_t peek(void* buffer, int64_t size) override;
    void setNonBlocking(bool flag) override;
    void setSendTimeout(int milliseconds) override;
    int64_t getHandle() override { return handle; }
    SocketAddress getPeerAddress() override { return peer; }
    bool isReadable() override;
    [[noreturn]] void raiseError(const char* text) override;

protected:
    int64_t sendWithTimeout(const void* bytes, int64_t length, int flags);

    SocketAddress peer;    // the connected peer
    int64_t handle = -1;   // the socket; -1 when there is none
    int sendTimeout = -1;  // milliseconds; -1 means none
    bool nonBlocking = false;
};

// Sets TCP_NODELAY so that small frames leave at once.
void setNoDelay(int64_t handle);

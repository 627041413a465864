#pragma once

#include <cstdint>

#include "Platform/SocketAddress.h"

// Root of connected and listening transports.
class TransportBase {
public:
    virtual ~TransportBase() = default;
};

// A connected byte stream. Reads and writes report failure by their results:
// read gives 0 when the peer closed and a negative count on error, and
// wouldBlock tells a would-block from a real error.
class Transport : public TransportBase {
public:
    virtual void close() = 0;
    virtual void connect(const SocketAddress& address) = 0;
    virtual bool wouldBlock() = 0;
    virtual int64_t write(const void* bytes, int64_t length) = 0;
    virtual int64_t read(void* buffer, int64_t size) = 0;
    virtual int64_t peek(void* buffer, int64_t size) = 0;
    virtual void setNonBlocking(bool flag) = 0;
    virtual void setSendTimeout(int milliseconds) = 0;
    virtual int64_t getHandle() = 0;
    virtual SocketAddress getPeerAddress() = 0;
    virtual bool isReadable() = 0;
    [[noreturn]] virtual void raiseError(const char* text) = 0;

    // True for a TLS transport: the login then skips SRP.
    bool isTLS() const { return tls; }

protected:
    bool tls = false;  // set by the TLS transport's constructors
};

// A listening endpoint.
class TransportServer : public TransportBase {
public:
    virtual void close() = 0;
    virtual int64_t getHandle() = 0;
    virtual void listen(const SocketAddress& address) = 0;
    virtual SocketAddress getLocalAddress() = 0;
    // A new connected transport that the caller owns.
    virtual Transport* accept() = 0;
};

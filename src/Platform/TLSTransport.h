#pragma once

#include <openssl/ssl.h>

#include "Platform/TcpTransport.h"

class TLSContext;

// A TCP connection with a TLS session over it. Peers are always verified
// against the context's trusted certificates, and against a host name when
// one was added.
class TLSTransport : public TcpTransport {
public:
    explicit TLSTransport(TLSContext* context);
    // Takes over a connected TCP transport (the accepting side).
    TLSTransport(TcpTransport&& connected, TLSContext* context);
    ~TLSTransport() override;

    void close() override;
    void connect(const SocketAddress& address) override;
    int64_t write(const void* bytes, int64_t length) override;
    int64_t read(void* buffer, int64_t size) override;

    // The name the peer's certificate must match.
    bool addHost(const char* hostName);
    // The accepting side's handshake.
    void accept();
    void verifyPeer();

private:
    int64_t classify(int result);
    void attach(const char* failureText);

    SSL* ssl = nullptr;  // owned
};

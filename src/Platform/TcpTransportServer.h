#pragma once

#include "Platform/Transport.h"

// A listening TCP endpoint (used by test peers; the client only connects).
class TcpTransportServer : public TransportServer {
public:
    TcpTransportServer() = default;
    TcpTransportServer(const TcpTransportServer&) = delete;
    TcpTransportServer& operator=(const TcpTransportServer&) = delete;

    void close() override;
    int64_t getHandle() override { return handle; }
    void listen(const SocketAddress& address) override;
    SocketAddress getLocalAddress() override;
    Transport* accept() override;

private:
    int64_t handle = -1;  // the listening socket; -1 when there is none
};

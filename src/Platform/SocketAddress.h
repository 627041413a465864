#pragma once

#include <netinet/in.h>

#include <cstdint>

#include "Foundation/StringClass.h"

// An IPv4 socket address, held by value.
class SocketAddress {
public:
    SocketAddress();
    // Host-order address and port.
    SocketAddress(uint32_t hostAddress, uint16_t port);
    explicit SocketAddress(const sockaddr_in& address) : address(address) {}

    // "host" or "host:port"; a null text is the any-address. A port that reads
    // as 0 (absent or not a number) is the default port. The first IPv4
    // result of the resolver is taken; an unknown host throws PlatformKind::Network
    // "invalid hostname: %s".
    static SocketAddress resolve(const char* text, uint16_t defaultPort);

    String toString() const;
    // The reverse-looked-up name, or the numeric form when there is none.
    String getHostName() const;
    uint16_t getPort() const;
    bool matchesHostName(const char* name) const;
    void release() {}

    const sockaddr_in& get() const { return address; }
    sockaddr_in& get() { return address; }

private:
    sockaddr_in address;  // family AF_INET, port and address in network order
};

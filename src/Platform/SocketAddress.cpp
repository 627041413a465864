// SocketAddress: resolving, printing and matching IPv4 addresses.
#include "Platform/SocketAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Foundation/AsciiCase.h"
#include "Foundation/Exception.h"
#include "Platform/NetLog.h"
#include "Platform/SocketErrors.h"

SocketAddress::SocketAddress() {
    // Zeroing the whole struct also clears its padding; the family is always IPv4.
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
}

SocketAddress::SocketAddress(uint32_t hostAddress, uint16_t port) : SocketAddress() {
    // Host and port arrive in host byte order and are stored in network order.
    address.sin_addr.s_addr = htonl(hostAddress);
    address.sin_port = htons(port);
}

SocketAddress SocketAddress::resolve(const char* text, uint16_t defaultPort) {
    // Null text yields INADDR_ANY on the default port.
    SocketAddress result(INADDR_ANY, defaultPort);
    if (!text)
        return result;
    std::string host(text);
    const size_t colon = host.find(':');
    if (colon != std::string::npos) {
        // A port after the first colon replaces the default only when it is 1 to 65535; either way
        // the colon and what follows are cut from the host.
        const long port = atol(host.c_str() + colon + 1);
        if (port > 0 && port <= 65535)
            result.address.sin_port = htons(static_cast<uint16_t>(port));
        host.resize(colon);
    }
    addrinfo* found = nullptr;
    // A failed lookup throws; if no result is IPv4, the address stays INADDR_ANY.
    if (getaddrinfo(host.c_str(), nullptr, nullptr, &found) != 0)
        throw PlatformException(PlatformKind::Network, "invalid hostname: %s", host.c_str());
    for (addrinfo* entry = found; entry; entry = entry->ai_next)
        if (entry->ai_family == AF_INET) {
            result.address.sin_addr = reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr;
            break;
        }
    freeaddrinfo(found);
    return result;
}

String SocketAddress::toString() const {
    char text[INET_ADDRSTRLEN];
    if (!inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
        throw PlatformException(PlatformKind::Network, "inet_ntop failed: %s",
                                systemErrorText(errno).getString());
    return String(text);
}

String SocketAddress::getHostName() const {
    timeval start;
    // The start time lets a failed reverse lookup log how long it took.
    gettimeofday(&start, nullptr);
    char host[NI_MAXHOST];
    const int result = getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address,
                                   host, sizeof host, nullptr, 0, NI_NAMEREQD);
    if (result == 0)
        return String(host);
    const String numeric = toString();
    // The elapsed time is computed only when info logging is on.
    if (NetLog::infoEnabled()) {
        timeval end;
        gettimeofday(&end, nullptr);
        const double seconds = static_cast<double>((end.tv_sec - start.tv_sec) * 1000000 +
                                                   (end.tv_usec - start.tv_usec)) /
                               1000000.0;
        NetLog::info("Failed to resolve address %s to a hostname in %.3f seconds, error %d: %s\n",
                     numeric.getString(), seconds, result, gai_strerror(result));
    }
    return numeric;
}

uint16_t SocketAddress::getPort() const {
    return ntohs(address.sin_port);
}

bool SocketAddress::matchesHostName(const char* name) const {
    if (!name)
        return false;
    if (toString().equals(name))
        return true;
    const String host = getHostName();
    if (host.equals(name))
        return true;
    const size_t length = strlen(name);
    // A short name also matches a longer host name that begins with it, compared
    // case-insensitively, when a dot follows: "db" matches "DB.local" but not "dbx.local".
    return host.length() > length && AsciiCase::compare(host.getString(), name, length) == 0 &&
           host.getString()[length] == '.';
}

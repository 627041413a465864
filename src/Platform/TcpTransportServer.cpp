// TcpTransportServer: a listening TCP endpoint for test peers.
#include "Platform/TcpTransportServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "Foundation/ScopeGuard.h"
#include "Foundation/StringClass.h"
#include "Platform/SocketErrors.h"
#include "Platform/TcpTransport.h"
#include "Platform/TransportRegistry.h"

// The server is registered first so closeAllTransports can reach it. A failed bind or listen saves
// errno, then closes the socket, which also unregisters it, before raising.
void TcpTransportServer::listen(const SocketAddress& address) {
    TransportRegistry::registerTransport(this);
    handle = createTcpSocket();
    const int on = 1;
    setsockopt(static_cast<int>(handle), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(static_cast<int>(handle), reinterpret_cast<const sockaddr*>(&address.get()),
             sizeof(sockaddr_in)) != 0) {
        const int error = errno;
        close();
        raiseSocketError(
            String::fromFormat("bind failed on port %u", address.getPort()).getString(), error);
    }
    // The kernel may queue up to 100 pending connections before accept takes them.
    if (::listen(static_cast<int>(handle), 100) != 0) {
        const int error = errno;
        close();
        raiseSocketError("listen failed", error);
    }
}

// This gives the address actually bound, such as the port the kernel chose when listen was given
// port 0.
SocketAddress TcpTransportServer::getLocalAddress() {
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (getsockname(static_cast<int>(handle), reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        raiseSocketError("getsockname failed", errno);
    return SocketAddress(bound);
}

// Interrupted accepts are retried, and SOCK_CLOEXEC keeps the new socket out of exec'd children.
// The guard closes the accepted socket only if setNoDelay throws. The returned transport is
// registered and belongs to the caller.
Transport* TcpTransportServer::accept() {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int accepted;
    do
        accepted = ::accept4(static_cast<int>(handle), reinterpret_cast<sockaddr*>(&peer), &length,
                             SOCK_CLOEXEC);
    while (accepted < 0 && errno == EINTR);
    if (accepted < 0)
        raiseSocketError("accept failed", errno);
    {
        OnUnwind closeAccepted([accepted] { ::close(accepted); });
        setNoDelay(accepted);
    }
    const SocketAddress address(peer);
    auto* transport = new TcpTransport(accepted, &address);
    TransportRegistry::registerTransport(transport);
    return transport;
}

// The listening socket is just closed, with no shutdown; repeated calls do nothing.
void TcpTransportServer::close() {
    if (handle < 0)
        return;
    TransportRegistry::unregisterTransport(this);
    ::close(static_cast<int>(handle));
    handle = -1;
}

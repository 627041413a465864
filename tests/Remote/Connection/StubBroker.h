/*
 * Runs a loopback TCP server on a background thread. For each connection it reads one
 * length-prefixed request, ignores its content, and answers with the fixed payload framed the same
 * way. A frame is a 4-byte big-endian length followed by that many bytes. The constructor binds to
 * a port the system picks and starts the thread; port() tells tests where to connect. The
 * destructor shuts the listener so accept fails and the thread returns, then joins it.
 */
#pragma once
// A loopback broker that answers every request frame with a fixed payload.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>

class StubBroker {
public:
    explicit StubBroker(std::string reply) : answer(std::move(reply)) {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zero-filled address asks for port 0, so the system picks a free port; getsockname
        // reads back the one chosen.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener, 8) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("stub broker cannot listen");
        listenPort = ntohs(address.sin_port);
        server = std::thread([this] { serve(); });
    }

    ~StubBroker() {
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        server.join();
    }

    int port() const { return listenPort; }

private:
    void serve() {
        for (;;) {
            // The loop ends once accept fails, which happens after the destructor shuts down and
            // closes the listener.
            int client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                return;
            unsigned char header[4];
            if (readAll(client, header, 4)) {
                // The length is big-endian: header bytes 00 00 01 02 give 258.
                uint32_t length =
                    (uint32_t(header[0]) << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
                std::string request(length, '\0');
                if (readAll(client, request.data(), length)) {
                    // The reply header carries the payload size in the same big-endian order.
                    uint32_t n = static_cast<uint32_t>(answer.size());
                    unsigned char out[4] = {
                        static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                        static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
                    (void)!::write(client, out, 4);
                    (void)!::write(client, answer.data(), answer.size());
                }
            }
            ::close(client);
        }
    }

    // Loops over short reads. It returns false on end of stream or an error, so a client that
    // closes early is dropped without a reply.
    static bool readAll(int descriptor, void* target, size_t count) {
        auto* p = static_cast<char*>(target);
        while (count > 0) {
            ssize_t n = ::read(descriptor, p, count);
            if (n <= 0)
                return false;
            p += n;
            count -= static_cast<size_t>(n);
        }
        return true;
    }

    std::string answer;  // the payload of every reply frame
    int listener = -1;   // listening socket
    int listenPort = 0;
    std::thread server;  // accepts and answers until the listener closes
};

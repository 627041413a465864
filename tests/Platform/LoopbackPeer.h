#pragma once

// A raw POSIX peer on 127.0.0.1 for socket tests, written without the
// client's classes. It serves one connection on its own thread with a
// script of its choosing; every wait is bounded.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class LoopbackPeer {
public:
    using Script = std::function<void(LoopbackPeer&)>;

    // Serves `connections` connections one after another with the script.
    explicit LoopbackPeer(Script script, int connections = 1) {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        worker = std::thread([this, script, connections] {
            for (index = 0; index < connections; ++index) {
                pollfd entry{listener, POLLIN, 0};
                if (poll(&entry, 1, timeoutMs) != 1)
                    break;
                connection = ::accept(listener, nullptr, nullptr);
                script(*this);
                if (connection >= 0)
                    ::close(connection);
            }
        });
    }

    ~LoopbackPeer() {
        finish();
        ::close(listener);
    }

    // Waits for the script to end; its results are then safe to read.
    void finish() {
        if (worker.joinable())
            worker.join();
    }

    int getPort() const { return port; }
    // The connection being served, from 0 (for scripts).
    int getIndex() const { return index; }

    // Reads exactly n bytes; false on close, error or time-out.
    bool receive(uint8_t* into, size_t n) {
        while (n) {
            pollfd entry{connection, POLLIN, 0};
            if (poll(&entry, 1, timeoutMs) != 1)
                return false;
            const ssize_t got = recv(connection, into, n, 0);
            if (got <= 0)
                return false;
            into += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    }

    bool sendAll(const uint8_t* bytes, size_t n) {
        while (n) {
            const ssize_t sent = ::send(connection, bytes, n, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes += sent;
            n -= static_cast<size_t>(sent);
        }
        return true;
    }

    // Echoes frames (length, payload) until the client closes.
    void echoFrames() {
        for (;;) {
            uint8_t header[4];
            if (!receive(header, 4))
                return;
            const size_t length = size_t(header[0]) << 24 | size_t(header[1]) << 16 |
                                  size_t(header[2]) << 8 | header[3];
            std::vector<uint8_t> payload(length);
            if (!receive(payload.data(), length) || !sendAll(header, 4) ||
                !sendAll(payload.data(), length))
                return;
        }
    }

    // Collects every byte until the client closes.
    void recordAll() {
        uint8_t chunk[65536];
        for (;;) {
            pollfd entry{connection, POLLIN, 0};
            if (poll(&entry, 1, timeoutMs) != 1)
                return;
            const ssize_t got = recv(connection, chunk, sizeof chunk, 0);
            if (got <= 0)
                return;
            recorded.insert(recorded.end(), chunk, chunk + got);
        }
    }

    void closeNow() {
        ::close(connection);
        connection = -1;
    }

    std::vector<uint8_t> recorded;  // filled by recordAll

private:
    static constexpr int timeoutMs = 10000;
    int listener = -1;
    int connection = -1;
    int port = 0;
    int index = 0;
    std::thread worker;
};

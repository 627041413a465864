#pragma once

#include "TransformLib/Transform.h"

class Socket;

// Yields up to a set count of a socket's incoming bytes, waiting for them;
// the ciphertext source of an enciphered socket's incoming cipher.
class SocketTransform : public Transform {
public:
    explicit SocketTransform(Socket* socket) : socket(socket) {}

    void setLength(uint64_t n) { left = n; }

    uint64_t getLength() override { return left; }
    uint64_t read(uint64_t n, uint8_t* buffer) override;
    void reset() override { left = 0; }

private:
    Socket* socket;     // borrowed
    uint64_t left = 0;  // bytes of the current message still to give
};

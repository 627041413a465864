// SocketTransform: a socket's incoming bytes as a transform source.
#include "Platform/SocketTransform.h"

#include <algorithm>

#include "Platform/Socket.h"

uint64_t SocketTransform::read(uint64_t n, uint8_t* buffer) {
    const uint64_t count = std::min(n, left);
    socket->readBytes(count, buffer);
    left -= count;
    return count;
}

// Socket error texts and raisers, and the making of a TCP socket.
#include "Platform/SocketErrors.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "Foundation/Exception.h"

String systemErrorText(int code) {
    char buffer[256];
    const char* text = strerror_r(code, buffer, sizeof buffer);
    // glibc invents "Unknown error N" for numbers it has no text for.
    if (!text || strncmp(text, "Unknown error", 13) == 0)
        return String();
    size_t begin = 0;
    size_t end = strlen(text);
    auto trimmed = [](char c) { return c == '.' || c == ' ' || c == '\r' || c == '\n'; };
    while (begin < end && trimmed(text[begin]))
        ++begin;
    while (end > begin && trimmed(text[end - 1]))
        --end;
    return String(end - begin, text + begin);
}

void raiseSocketError(const char* text, int code) {
    throw PlatformException(PlatformKind::Network, "%s: %s (%d)", text,
                            systemErrorText(code).getString(), code);
}

int createTcpSocket() {
    const int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        raiseSocketError("socket failed", errno);
    return handle;
}

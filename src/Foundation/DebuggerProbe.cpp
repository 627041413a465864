// Whether a debugger (any tracer) is attached to this process.
#include "Foundation/DebuggerProbe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

bool debuggerAttached() noexcept {
    // /proc/self/status names the tracer: "TracerPid:\t0" when none.
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    buffer[n] = 0;
    const char* field = strstr(buffer, "TracerPid:");
    return field && atoi(field + strlen("TracerPid:")) != 0;
}

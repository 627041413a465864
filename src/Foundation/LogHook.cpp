// LogHook: the seam through which the foundation core reaches the Log.
#include "Foundation/LogHook.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<const LogHook::Hooks*>& installed() {
    // A function-local static is built on first use, whatever order the translation units
    // initialise in. Release in install pairs with acquire in the readers, so a pointer that a
    // reader sees shows filled-in hooks.
    static std::atomic<const LogHook::Hooks*> hooks{nullptr};
    return hooks;
}

void writeAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        // Stops on an error or a zero-length write, and drops what remains.
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

}  // namespace

namespace LogHook {

void install(const Hooks* hooks) noexcept {
    installed().store(hooks, std::memory_order_release);
}

bool hasListeners() noexcept {
    const Hooks* hooks = installed().load(std::memory_order_acquire);
    return hooks && hooks->hasListeners && hooks->hasListeners();
}

void write(uint64_t mask, const char* text) noexcept {
    const Hooks* hooks = installed().load(std::memory_order_acquire);
    if (hooks && hooks->write) {
        hooks->write(mask, text);
        return;
    }
    // Without a write hook, only error texts get out.
    if (mask & Error)
        writeAll(STDERR_FILENO, text, strlen(text));
}

}  // namespace LogHook

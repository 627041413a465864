#pragma once
// The seam through which the foundation core reaches the Log, which is built
// on top of it. Until the Log installs its hooks, debug, info and warning
// texts are dropped and error texts go to the standard error stream, as the
// Log itself does with errors that no listener takes.

#include <cstdint>

namespace LogHook {

// Priority bits of a log mask (no category bits are used here).
constexpr uint64_t Debug = 2;
constexpr uint64_t Info = 4;
constexpr uint64_t Warn = 8;
constexpr uint64_t Error = 16;

struct Hooks {
    // True when at least one log listener is registered.
    bool (*hasListeners)();
    // Sends an already formatted text with the mask to the log, which filters
    // it by its aggregate mask.
    void (*write)(uint64_t mask, const char* text);
};

// Installs the Log's hooks (kept by pointer, so they must outlive every use;
// a static object does); null restores the defaults.
void install(const Hooks* hooks) noexcept;
bool hasListeners() noexcept;
void write(uint64_t mask, const char* text) noexcept;

}  // namespace LogHook

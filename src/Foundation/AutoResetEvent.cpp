// AutoResetEvent: an event that releases exactly one wait per set.
#include "Foundation/AutoResetEvent.h"

#include <chrono>

void AutoResetEvent::set() {
    // Notify under the mutex: once the woken wait returns, its owner may
    // destroy the event, so set must not touch it after unlocking.
    std::lock_guard<std::mutex> guard(mutex);
    signalled = true;
    changed.notify_one();
}

bool AutoResetEvent::wait(uint32_t milliseconds) {
    std::unique_lock<std::mutex> guard(mutex);
    const auto isSet = [this] { return signalled; };
    if (milliseconds == Infinite) {
        changed.wait(guard, isSet);
    } else if (!changed.wait_for(guard, std::chrono::milliseconds(milliseconds), isSet)) {
        return false;
    }
    signalled = false;
    return true;
}

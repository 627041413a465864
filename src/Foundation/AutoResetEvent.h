#pragma once
// An event that releases exactly one wait per set; a set that comes before
// the wait makes that wait return at once.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class AutoResetEvent {
public:
    static constexpr uint32_t Infinite = 0xFFFFFFFF;

    // Wakes one waiter, or the next wait when nobody waits.
    void set();
    // True when the event was set, false when the time ran out.
    bool wait(uint32_t milliseconds);

private:
    std::mutex mutex;                 // guards signalled
    std::condition_variable changed;  // waiters sleep here
    bool signalled = false;           // set and not yet consumed by a wait
};

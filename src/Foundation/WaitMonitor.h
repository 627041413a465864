#pragma once
// What a reader/writer lock asks of the party that waits for it.

#include <cstdint>

namespace kelvo_boost {

class wait_monitor {
public:
    // The timeout to use in place of the caller's (capped by a thread deadline).
    virtual uint32_t adjustTimeout(uint32_t timeoutMilliseconds) = 0;
    // Called once before the first sleep; returns the stall start in microseconds.
    virtual int64_t stallBegin() = 0;
    // Called once when the wait ends, with what stallBegin returned.
    virtual void stallEnd(int64_t start) = 0;
    // True when the waiting thread already holds the same lock through another guard.
    virtual bool threadAlreadyHolds() = 0;

protected:
    ~wait_monitor() = default;
};

}  // namespace kelvo_boost

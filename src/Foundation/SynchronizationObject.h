#pragma once
// The lock interface that guards take and release.

#include <cstdint>

#include "Foundation/LockType.h"

class Sync;

class SynchronizationObject {
public:
    static constexpr uint32_t WaitForever = 0xFFFFFFFF;

    SynchronizationObject() = default;
    SynchronizationObject(const SynchronizationObject&) = delete;
    SynchronizationObject& operator=(const SynchronizationObject&) = delete;

    // Releases one level of the given mode; the guard may be null.
    virtual void unlock(Sync* sync, LockType type) = 0;
    // Returns once held; a timed request may throw TimeoutException.
    virtual void lock(Sync* sync, LockType type, uint32_t timeoutMilliseconds) = 0;
    // Turns the caller's exclusive hold into a shared one; type must be Shared.
    virtual void downGrade(LockType type) = 0;
    // Threads waiting for the lock now.
    virtual int getWaiterCount() = 0;

protected:
    ~SynchronizationObject() = default;
};

#pragma once
// Modes in which a lock is requested or held.

#include <cstdint>

enum LockType : int32_t {
    None = 0,
    Exclusive = 1,
    Shared = 2,
    Invalid = 3,  // only a sentinel for saved lock states
};

// Display name used by lock traces; "" outside the enumeration.
const char* lockTypeName(LockType type);

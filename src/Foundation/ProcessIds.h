#pragma once
// Operating-system ids of the calling process and thread.

#include <cstdint>

int32_t getCurrentProcessId();
// Cached per thread, so the lock fast paths make no system call.
int32_t getCurrentThreadId();

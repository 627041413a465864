#pragma once
// The one way our code includes {fmt}: its internal checks then report
// through the assertion facility like every other broken invariant.

#ifndef FMT_ASSERT
#define FMT_ASSERT(condition, message) \
    ((condition) ? (void)0 \
                 : ::kelvoFmtAssertionFailed("(" #condition ")", __FILE__, __LINE__, (message)))
#endif

[[noreturn]] void kelvoFmtAssertionFailed(const char* condition, const char* file, int line,
                                          const char* message);

#include <fmt/format.h>

#pragma once
// Fatal reports of the lock layer: misuse of a lock is an internal error that
// nothing recovers from, so these end the process with the usual report.

[[noreturn]] void lockAssertionFailed(const char* file, int line, const char* condition);
[[noreturn]] void lockBugcheck(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

#define KELVO_LOCK_ASSERT(file, condition) \
    do { \
        if (!(condition)) \
            lockAssertionFailed(file, __LINE__, #condition); \
    } while (false)

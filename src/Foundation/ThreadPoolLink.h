#pragma once
// What a Thread tells the pool that owns it. The pool installs these calls
// when it is built; threads outside a pool never use them.

#include <cstdint>

class Thread;
class ThreadPool;
struct Stats;

struct ThreadPoolLink {
    void (*addRef)(ThreadPool* pool);  // the thread keeps its pool
    void (*release)(ThreadPool* pool);
    void (*setActive)(ThreadPool* pool, Thread* thread);  // became idle or busy
    void (*clientStall)(ThreadPool* pool, Thread* thread);
    void (*clientUnstall)(ThreadPool* pool, Thread* thread);
    void (*threadFinished)(ThreadPool* pool, Thread* thread);  // after each task
    void (*threadExiting)(ThreadPool* pool, Thread* thread);
    bool (*isShuttingDown)(ThreadPool* pool);
    void (*countNonPoolThread)(Stats* stats, int32_t delta);  // activity of threads outside pools

    // The installed calls; null until a pool implementation installs them.
    static const ThreadPoolLink* installed();
    static void install(const ThreadPoolLink* link);
};

#pragma once
// The thread pool's multi-producer, multi-consumer queues: moodycamel's
// lock-free queue. ThreadSanitizer cannot follow the queue's standalone
// fences, so sanitized builds use a locked deque of the same shape and the
// sanitizer checks the pool's own logic.

#include <cstddef>

#if defined(__SANITIZE_THREAD__)
#define KELVO_POOL_QUEUE_LOCKED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELVO_POOL_QUEUE_LOCKED 1
#endif
#endif

#ifdef KELVO_POOL_QUEUE_LOCKED
#include <deque>
#include <mutex>

template <typename T>
class PoolQueue {
public:
    explicit PoolQueue(size_t) {}
    bool enqueue(T item) {
        std::lock_guard<std::mutex> lock(mutex);
        items.push_back(item);
        return true;
    }
    bool try_dequeue(T& item) {
        std::lock_guard<std::mutex> lock(mutex);
        if (items.empty())
            return false;
        item = items.front();
        items.pop_front();
        return true;
    }
    size_t size_approx() const {
        std::lock_guard<std::mutex> lock(mutex);
        return items.size();
    }

private:
    mutable std::mutex mutex;  // guards items
    std::deque<T> items;       // oldest first
};
#else
#include <concurrentqueue/concurrentqueue.h>

template <typename T>
using PoolQueue = moodycamel::ConcurrentQueue<T>;
#endif

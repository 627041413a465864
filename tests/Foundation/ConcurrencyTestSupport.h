#pragma once
// Helpers for tests that coordinate threads: bounded waits only, so a fault
// fails the test instead of hanging it.

#include <chrono>
#include <functional>
#include <thread>

namespace concurrency_test {

// Polls the predicate until it holds or the time runs out.
inline bool eventually(const std::function<bool()>& predicate,
                       std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace concurrency_test

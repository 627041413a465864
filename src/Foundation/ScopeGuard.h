// Cleanup bound to a scope, for work that no owning pointer expresses (a
// count to undo, a registration to drop, a member to reset). Owned objects
// belong in RefPtr or std::unique_ptr instead.
#pragma once

#include <cstdlib>
#include <exception>
#include <utility>

// Runs the action whenever the scope ends, normally or by an exception.
// The action must not throw.
template <typename Action>
class ScopeExit {
public:
    explicit ScopeExit(Action action) : action(std::move(action)) {}
    ~ScopeExit() { action(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Action action;  // the cleanup
};

// Runs the action only when the scope is left by an exception, so a failed
// step is undone and a finished one kept. The action must not throw.
template <typename Action>
class OnUnwind {
public:
    explicit OnUnwind(Action action)
        : action(std::move(action)), pending(std::uncaught_exceptions()) {}
    ~OnUnwind() {
        if (std::uncaught_exceptions() > pending)
            action();
    }
    OnUnwind(const OnUnwind&) = delete;
    OnUnwind& operator=(const OnUnwind&) = delete;

private:
    Action action;  // the undo
    int pending;    // exceptions already in flight when the guard was made
};

// Deleter for a std::unique_ptr over a block from malloc.
struct MallocFree {
    void operator()(void* block) const noexcept { std::free(block); }
};

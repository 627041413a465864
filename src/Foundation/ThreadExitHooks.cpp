// ThreadExitHooks: callbacks run when a thread finishes a batch of tasks.
#include "Foundation/ThreadExitHooks.h"

#include <cstdlib>
#include <new>

namespace {

// The innermost installed scope of this OS thread; enclosing scopes are reached through previous.
thread_local ThreadExitHooks::Scope* currentScope = nullptr;

}  // namespace

void ThreadExitHooks::install(Scope& scope) {
    // install and run must pair in nested order, because run restores the scope that was current
    // before install.
    scope.hooks = nullptr;
    scope.previous = currentScope;
    currentScope = &scope;
}

void ThreadExitHooks::run(Scope& scope) noexcept {
    // Hooks run newest first, and each is unlinked before its call. Exceptions are swallowed, so
    // every hook runs and is freed, and noexcept holds.
    while (Hook* hook = scope.hooks) {
        scope.hooks = hook->next;
        try {
            hook->function(hook->argument);
        } catch (...) {
        }
        std::free(hook);
    }
    currentScope = scope.previous;
}

bool ThreadExitHooks::registerOnce(void (*function)(void*), void* argument) {
    if (currentScope == nullptr)
        return false;
    // A function and argument pair already registered in this or any enclosing scope is not added
    // again. false is returned only when no scope is installed.
    for (Scope* scope = currentScope; scope != nullptr; scope = scope->previous)
        for (Hook* hook = scope->hooks; hook != nullptr; hook = hook->next)
            if (hook->function == function && hook->argument == argument)
                return true;
    // Allocated with malloc and built in place, to match the std::free in run.
    void* memory = std::malloc(sizeof(Hook));
    if (memory == nullptr)
        throw std::bad_alloc();
    currentScope->hooks = new (memory) Hook{currentScope->hooks, function, argument};
    return true;
}

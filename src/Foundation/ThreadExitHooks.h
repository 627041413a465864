#pragma once
// Callbacks that run when a thread finishes a batch of tasks.

class ThreadExitHooks {
public:
    struct Hook {
        Hook* next;               // the hook registered before this one
        void (*function)(void*);  // what to call
        void* argument;           // passed to function
    };
    // One open scope, on the stack of the code that installs it.
    struct Scope {
        Hook* hooks = nullptr;      // newest first
        Scope* previous = nullptr;  // the scope that was current before
    };

    static void install(Scope& scope);
    // Calls and frees every hook of the scope, newest first; never throws.
    static void run(Scope& scope) noexcept;
    // False without an open scope; true when registered now or before.
    static bool registerOnce(void (*function)(void*), void* argument);
};

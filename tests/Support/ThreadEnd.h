// Code that runs while a thread ends, as an application's would: from a
// thread_local destructor, and from a pthread key destructor in two passes.
#pragma once

#include <pthread.h>

#include <functional>
#include <utility>

// Runs `run` when destroyed. Defined thread_local by a test, it runs as the
// thread ends: after the thread's objects made later, before those made
// earlier (a thread_local is made on its thread's first use of it).
struct RunsWhenDestroyed {
    std::function<void()> run;
    ~RunsWhenDestroyed() {
        if (run)
            run();
    }
};

// Has pass(0) and pass(1) run by a key destructor as the calling thread
// ends: the first in the first round of key destructors, the second after
// every other key destructor of the thread ran once.
inline void runInKeyDestructor(std::function<void(int pass)> pass) {
    struct Passes {
        std::function<void(int)> pass;
        int done;
    };
    static const pthread_key_t key = [] {
        pthread_key_t made;
        pthread_key_create(&made, [](void* value) {
            auto* passes = static_cast<Passes*>(value);
            passes->pass(passes->done);
            if (++passes->done < 2 && pthread_setspecific(key, passes) == 0)
                return;
            delete passes;
        });
        return made;
    }();
    pthread_setspecific(key, new Passes{std::move(pass), 0});
}

#pragma once
// What a thread keeps from one call to the next (calendars, clocks, caches),
// released when the thread ends and never reached after that.
//
// A thread's kept objects hang from one pthread key. The C library runs its
// destructor after the thread's thread_local destructors, so those still
// find every object; an object first kept by another key's destructor is
// released in the next round of key destructors. Code that runs on a thread
// after its objects were released (a key destructor after ours, the exit
// handlers of a thread that ends the process) finds none and makes what it
// needs for its one call; nothing is kept again. The main thread, which ends
// the process through exit(), keeps its objects through the exit handlers
// and static destructors.

#include <memory>
#include <optional>

namespace ThreadKeeping {

// Has release(object) called when the calling thread ends, the objects kept
// last first. False when the thread cannot keep it (the library is being
// unloaded, or no memory): the caller then keeps nothing.
bool keep(void (*release)(void*), void* object) noexcept;

}  // namespace ThreadKeeping

// One T per thread, made on the thread's first use.
template <typename T>
class ThreadKept {
public:
    // The calling thread's T; null once the thread's end released it, or
    // when the thread cannot keep one.
    static T* find() {
        if (kept)
            return kept;
        return released ? nullptr : make();
    }

    // For one call: the thread's T, or else a T of the call's own.
    class Use {
    public:
        Use() : object(find()) {
            if (!object)
                object = &own.emplace();
        }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        T* operator->() const { return object; }
        T& operator*() const { return *object; }

    private:
        std::optional<T> own;  // made when the thread has none to lend
        T* object;             // the thread's or own
    };

private:
    static T* make() {
        auto made = std::make_unique<T>();
        if (!ThreadKeeping::keep(&release, made.get()))
            return nullptr;
        kept = made.release();
        return kept;
    }

    static void release(void* object) {
        // Gone before it is destroyed: nothing its destruction calls finds it.
        kept = nullptr;
        released = true;
        delete static_cast<T*>(object);
    }

    static inline thread_local T* kept = nullptr;      // the thread's, while it has one
    static inline thread_local bool released = false;  // true once the thread's end took it
};

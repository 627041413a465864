// Smart holder of one counted reference to a reference-counted object.
//
// One owner idiom across the tree:
// - a counted reference (any Kelvo:: interface, RemMessage, RefObject) is a
//   RefPtr; RefPtr::adopt takes over a reference already held;
// - an object whose scope ends with close() (a statement, a result set
//   given back to its connection) is a ClosePtr;
// - a C block is a std::unique_ptr with its free function (MallocFree);
// - any other cleanup at scope exit is a ScopeExit (Foundation/ScopeGuard.h).
// No local holder types and no catch (...) { release(); throw; }.
#pragma once

#include <memory>
#include <utility>

template <typename T>
class RefPtr {
public:
    RefPtr() noexcept = default;

    // Takes a new reference of its own on the object (null allowed).
    explicit RefPtr(T* object) noexcept : object(object) {
        if (object)
            object->addRef();
    }

    // Takes over a reference the caller already holds (null allowed).
    static RefPtr adopt(T* object) noexcept {
        RefPtr holder;
        holder.object = object;
        return holder;
    }

    RefPtr(const RefPtr& other) noexcept : RefPtr(other.object) {}
    RefPtr(RefPtr&& other) noexcept : object(std::exchange(other.object, nullptr)) {}

    RefPtr& operator=(const RefPtr& other) noexcept {
        RefPtr copy(other);
        swap(copy);
        return *this;
    }

    RefPtr& operator=(RefPtr&& other) noexcept {
        RefPtr moved(std::move(other));
        swap(moved);
        return *this;
    }

    ~RefPtr() {
        if (object)
            object->release();
    }

    void swap(RefPtr& other) noexcept { std::swap(object, other.object); }

    // Drops the held reference.
    void reset() noexcept { RefPtr().swap(*this); }

    // Gives up the held reference without releasing it.
    T* detach() noexcept { return std::exchange(object, nullptr); }

    T* get() const noexcept { return object; }
    T* operator->() const noexcept { return object; }
    T& operator*() const noexcept { return *object; }
    explicit operator bool() const noexcept { return object != nullptr; }

private:
    T* object = nullptr;  // the referenced object, or null
};

// Deleter that closes the object; closing gives it back to its owner.
struct CloseObject {
    template <typename T>
    void operator()(T* object) const {
        object->close();
    }
};

// Sole ownership of an object that is closed, not deleted, when its scope ends.
template <typename T>
using ClosePtr = std::unique_ptr<T, CloseObject>;

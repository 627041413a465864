#pragma once
// Released<T>: a unique_ptr over a reference-counted client object (statement,
// result set, blob) that gives its reference back with release().

#include <memory>

struct ReleaseObject {
    template <typename T>
    void operator()(T* object) const {
        object->release();
    }
};

template <typename T>
using Released = std::unique_ptr<T, ReleaseObject>;

#pragma once
// Intrusive reference counting for shared objects: the creator holds the
// first reference, every holder releases its own, the last release deletes.

#include <atomic>
#include <cstdint>

#include "Foundation/Error.h"

// What holders see: any shared object can be kept and released through it.
// Always a virtual base, so it reaches the most-derived object.
class Referenced {
public:
    virtual ~Referenced() = default;
    virtual int32_t release() = 0;
    virtual int32_t addRef() = 0;
};

class RefObject : public virtual Referenced {
public:
    RefObject() noexcept = default;
    RefObject(const RefObject&) = delete;
    RefObject& operator=(const RefObject&) = delete;

    int32_t addRef() override {
        const int32_t count = mCount.fetch_add(1, std::memory_order_seq_cst) + 1;
        // 0 or 1 means the object was already dead (or the count wrapped).
        if (!(count > 1))
            Error::assertionFailed("count > 1", __FILE__, __LINE__, nullptr);
        return count;
    }

    int32_t release() override {
        const int32_t count = mCount.fetch_sub(1, std::memory_order_seq_cst) - 1;
        if (!(count >= 0))
            Error::assertionFailed("count >= 0", __FILE__, __LINE__, nullptr);
        if (count == 0)
            delete this;
        return count;
    }

    int32_t referenceCount() const noexcept { return mCount.load(std::memory_order_relaxed); }

protected:
    ~RefObject() override = default;

private:
    // Number of references held; 1 for the creator.
    std::atomic<int32_t> mCount{1};
};

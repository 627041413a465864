// Stack-depth checks that stop a parse or tree search before the stack runs out.
#include "SQL/StackGuard.h"

#include <pthread.h>

#include <atomic>

#include "Foundation/Error.h"
#include "Foundation/SQLError.h"

namespace {

// Default margin of checkStackDepth(); relaxed: a stale read only shifts the limit.
std::atomic<int> defaultStackMargin{65536};

// Per-thread cache of the stack reservation.
thread_local StackBounds cachedBounds;

StackBounds computeStackBounds() {
    StackBounds bounds;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return bounds;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
        bounds.low = reinterpret_cast<uintptr_t>(low);
        bounds.size = size;
    }
    pthread_attr_destroy(&attributes);
    return bounds;
}

// The caller's real stack position; the address of a local may lie on a
// sanitizer's fake stack instead.
[[gnu::noinline]] uintptr_t currentStackAddress() noexcept {
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

}  // namespace

StackBounds getStackBounds() {
    if (cachedBounds.size == 0)
        cachedBounds = computeStackBounds();
    return cachedBounds;
}

bool stackHasRoom(int n) {
    StackBounds bounds = getStackBounds();
    if (bounds.size == 0)
        return true;  // the platform gave no bounds: nothing to check against
    uintptr_t here = currentStackAddress();
    return here > bounds.low && here - bounds.low > static_cast<uintptr_t>(n);
}

bool isAddressOnStack(const void* address) {
    StackBounds bounds = getStackBounds();
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    return a > bounds.low && a < bounds.low + bounds.size;
}

void checkStackDepth(int n) {
    if (!stackHasRoom(n))
        throw SQLEngine::SQLError(SqlCode::InvalidValue, "Memory exhausted");
}

void checkStackDepth() {
    checkStackDepth(defaultStackMargin.load(std::memory_order_relaxed));
}

void setStackMargin(int n) {
    defaultStackMargin.store(n, std::memory_order_relaxed);
}

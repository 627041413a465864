// ThreadKept: the pthread key that releases what a thread keeps when it ends.
#include "Foundation/ThreadKept.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>

namespace {

// One kept object of a thread; the thread's list is the key's value.
struct Kept {
    Kept* next;              // kept before this one
    void (*release)(void*);  // destroys object
    void* object;
};

pthread_key_t key;
pthread_once_t keyOnce = PTHREAD_ONCE_INIT;
std::atomic<bool> keyReady{false};

// The key's destructor: the C library has cleared the thread's value, so an
// object kept while these are released starts a list of its own, which the
// next round releases.
void releaseAll(void* list) {
    for (Kept* kept = static_cast<Kept*>(list); kept != nullptr;) {
        Kept* next = kept->next;
        kept->release(kept->object);
        std::free(kept);
        kept = next;
    }
}

void createKey() {
    keyReady.store(pthread_key_create(&key, releaseAll) == 0, std::memory_order_release);
}

// The library is being unloaded: threads that end later must not call into it.
__attribute__((destructor)) void deleteKey() {
    if (keyReady.exchange(false))
        pthread_key_delete(key);
}

}  // namespace

bool ThreadKeeping::keep(void (*release)(void*), void* object) noexcept {
    pthread_once(&keyOnce, createKey);
    if (!keyReady.load(std::memory_order_acquire))
        return false;
    auto* kept = static_cast<Kept*>(std::malloc(sizeof(Kept)));
    if (kept == nullptr)
        return false;
    *kept = Kept{static_cast<Kept*>(pthread_getspecific(key)), release, object};
    if (pthread_setspecific(key, kept) != 0) {
        std::free(kept);
        return false;
    }
    return true;
}

// The operating-system ids of the calling process and thread, cached per thread.
#include "Foundation/ProcessIds.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

thread_local int32_t cachedThreadId = 0;

// A child made by fork runs on a new thread id; its only thread is the one
// that forked, so forgetting that thread's cached id is enough.
void forgetIdInChild() {
    cachedThreadId = 0;
}

const int forkHandlerRegistered = ::pthread_atfork(nullptr, nullptr, forgetIdInChild);

}  // namespace

int32_t getCurrentProcessId() {
    return static_cast<int32_t>(::getpid());
}

int32_t getCurrentThreadId() {
    (void)forkHandlerRegistered;
    if (cachedThreadId == 0)
        cachedThreadId = static_cast<int32_t>(::syscall(SYS_gettid));
    return cachedThreadId;
}

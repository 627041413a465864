// ErrorContextFrame: the per-thread chain of error contexts that fatal reports print.
#include "Foundation/ErrorContextFrame.h"

#include "Foundation/Thread.h"

ErrorContextFrame::ErrorContextFrame(const ErrorContextLabel* contextLabel, const char* text)
    : ErrorContext{contextLabel, text, nullptr, Thread::getThread("ErrorContext")} {
    next = thread->errorContexts;
    thread->errorContexts = this;
}

ErrorContextFrame::~ErrorContextFrame() {
    thread->errorContexts = next;
}

namespace {

// Fatal reports find the calling thread's chain through this.
const ErrorContext* currentErrorContexts() {
    Thread* thread = Thread::findThread();
    return thread != nullptr ? thread->errorContexts : nullptr;
}

const bool contextSourceInstalled = [] {
    Error::setContextSource(currentErrorContexts);
    return true;
}();

}  // namespace

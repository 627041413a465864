#pragma once
// An error context pushed on the calling thread's chain for its lifetime;
// fatal reports print the chain as "Error Context:" lines. A thread without
// a library Thread is adopted under the name "ErrorContext".

#include "Foundation/Error.h"

class ErrorContextFrame : public ErrorContext {
public:
    ErrorContextFrame(const ErrorContextLabel* label, const char* detail);
    ~ErrorContextFrame();
    ErrorContextFrame(const ErrorContextFrame&) = delete;
    ErrorContextFrame& operator=(const ErrorContextFrame&) = delete;
};

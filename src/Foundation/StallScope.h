#pragma once
// Times a stall that happens outside a guard's own wait, charging it like a
// lock wait: to the holder's site for a shared request, else to the guard's.

#include <cstdint>

#include "Foundation/StackAllocated.h"
#include "Foundation/SyncTraceType.h"

class Sync;
class Thread;

class StallScope : public StackAllocatedNoCopy, public StackAllocated {
public:
    StallScope(Sync* sync, Thread* thread);
    ~StallScope();

private:
    Thread* thread = nullptr;                        // null: nothing to record
    SyncTrace::TraceType site = SyncTrace::NoTrace;  // site charged
    int64_t start = 0;                               // stall start, microseconds
};

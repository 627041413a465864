// Costs of the lock paths that every request takes: an uncontended guard in
// each mode, recursion, the exclusive mutex, contended handover, and a log
// message that nobody listens to.

#include <benchmark/benchmark.h>

#include "Foundation/Log.h"
#include "Foundation/Mutex.h"
#include "Foundation/Sync.h"
#include "Foundation/SyncObject.h"
#include "Foundation/Thread.h"

namespace {

void guardExclusive(benchmark::State& state) {
    SyncObject lock;
    for (auto _ : state) {
        Sync sync(&lock, SyncTrace::RemConnectionSendAndReceive);
        sync.lock(Exclusive);
    }
}
BENCHMARK(guardExclusive);

void guardShared(benchmark::State& state) {
    SyncObject lock;
    for (auto _ : state) {
        Sync sync(&lock, SyncTrace::LogLog);
        sync.lock(Shared);
    }
}
BENCHMARK(guardShared);

void guardRecursive(benchmark::State& state) {
    SyncObject lock;
    Sync outer(&lock, SyncTrace::RemConnectionOpenDatabase);
    outer.lock(Exclusive);
    for (auto _ : state) {
        Sync sync(&lock, SyncTrace::RemConnectionSendAndReceive);
        sync.lock(Shared);
    }
}
BENCHMARK(guardRecursive);

void guardMutex(benchmark::State& state) {
    Mutex mutex;
    for (auto _ : state) {
        Sync sync(&mutex, SyncTrace::TransportAdd);
        sync.lock(Exclusive);
    }
}
BENCHMARK(guardMutex);

// Several threads taking one lock exclusively in turn.
void contendedExclusive(benchmark::State& state) {
    static SyncObject lock;
    for (auto _ : state) {
        Sync sync(&lock, SyncTrace::RemConnectionSendAndReceive);
        sync.lock(Exclusive);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(contendedExclusive)->Threads(2)->Threads(4)->UseRealTime();

void findThread(benchmark::State& state) {
    Thread::getThread("bench");
    for (auto _ : state)
        benchmark::DoNotOptimize(Thread::findThread());
}
BENCHMARK(findThread);

void unheardDebugMessage(benchmark::State& state) {
    int n = 0;
    for (auto _ : state)
        Log::debug(4, "message %d nobody takes", ++n);
}
BENCHMARK(unheardDebugMessage);

}  // namespace

BENCHMARK_MAIN();

// IOProbe: a scoped watch around one blocking I/O call that reports it when slow.
#include "Foundation/IOProbe.h"

#include <mutex>

#include "Foundation/Error.h"
#include "Foundation/Thread.h"

#include "Foundation/IoSeams.h"
#include "Foundation/Stats.h"

// Statistics are kept only when a Stats object is given. Outside library threads (no Thread found)
// the probe times the call but no watchdog can see it.
IOProbe::IOProbe(Stats* statistics, int32_t code, Description describe)
    : stats(statistics),
      start(IoSeams::microseconds()),
      statCode(code),
      counting(statistics != nullptr),
      description(std::move(describe)),
      thread(IoSeams::findThread()) {
    // setProbe rejects a second active probe, so probes must not nest on one thread.
    if (thread)
        IoSeams::setProbe(thread, this);
}

IOProbe::~IOProbe() {
    // Detaching takes the thread's mutex, so once it returns check can no longer reach this probe.
    if (thread)
        IoSeams::setProbe(thread, nullptr);
    if (reported) {
        const int64_t elapsed = IoSeams::microseconds() - start;
        // A destructor must not throw, so a failed report is dropped.
        try {
            IoSeams::log(IoSeams::Error, "Slow I/O: thread %d: %s took %.3f seconds",
                         IoSeams::threadId(thread), description().getString(),
                         static_cast<double>(static_cast<float>(elapsed) / 1e6f));
        } catch (...) {
            // A report that cannot be written must not end the process.
        }
    }
    finish();
}

void IOProbe::finish() noexcept {
    // counting is cleared after the first add, so an early finish makes the destructor's call add
    // nothing.
    if (!counting)
        return;
    const int64_t elapsed = IoSeams::microseconds() - start;
    stats->add(statCode, elapsed);
    if (thread)
        IoSeams::notifyMonitor(thread, statCode, elapsed);
    counting = false;
}

void IOProbe::check(Thread* thread, int64_t now, int64_t warnAfter, int64_t fatalAfter,
                    int64_t since) {
    String description;
    int64_t started;
    {
        std::unique_lock<std::mutex> guard(thread->mutex);
        IOProbe* probe = thread->ioProbe;
        // Example: with warnAfter 5000000, a probe running 6 s is reported and one running 4 s is
        // not.
        if (!probe || !(now - probe->start > warnAfter))
            return;
        // Described under the mutex: the probe cannot end meanwhile.
        description = probe->description();
        probe->reported = true;
        started = probe->start;
    }
    const int64_t elapsed = now - started;
    const double seconds = static_cast<double>(static_cast<float>(elapsed) / 1e6f);
    // Only probes started after since can end the process; older ones are logged.
    if (elapsed > fatalAfter && started > since)
        Error::criticalExit("Slow I/O: thread %d: %s has not completed after %.3f seconds\n",
                            thread->threadId, description.getString(), seconds);
    IoSeams::log(IoSeams::Error, "Slow I/O: thread %d: %s has not completed after %.3f seconds",
                 thread->threadId, description.getString(), seconds);
}

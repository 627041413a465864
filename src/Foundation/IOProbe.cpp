#include "Foundation/IOProbe.h"

#include "Foundation/IoSeams.h"
#include "Foundation/Stats.h"

IOProbe::IOProbe(Stats* statistics, int32_t code, Description describe)
    : stats(statistics),
      start(IoSeams::microseconds()),
      statCode(code),
      counting(statistics != nullptr),
      description(std::move(describe)),
      thread(IoSeams::findThread()) {
    if (thread)
        IoSeams::setProbe(thread, this);
}

IOProbe::~IOProbe() {
    if (thread)
        IoSeams::setProbe(thread, nullptr);
    if (reported) {
        const int64_t elapsed = IoSeams::microseconds() - start;
        IoSeams::log(IoSeams::Error, "Slow I/O: thread %d: %s took %.3f seconds",
                     IoSeams::threadId(thread), description().getString(),
                     static_cast<double>(static_cast<float>(elapsed) / 1e6f));
    }
    finish();
}

void IOProbe::finish() noexcept {
    if (!counting)
        return;
    const int64_t elapsed = IoSeams::microseconds() - start;
    stats->add(statCode, elapsed);
    if (thread)
        IoSeams::notifyMonitor(thread, statCode, elapsed);
    counting = false;
}

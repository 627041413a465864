#pragma once
// IOProbe: a scoped watch around one blocking I/O call. It registers itself
// on the calling thread so that a watchdog on another thread can report the
// call when it takes too long, and adds the call's duration to a statistics
// counter when it ends. The description is built only when reported.

#include <cstdint>
#include <functional>

#include "Foundation/StringClass.h"

struct Stats;
class Thread;

class IOProbe {
public:
    using Description = std::function<String()>;

    IOProbe(Stats* stats, int32_t statCode, Description description);
    IOProbe(const IOProbe&) = delete;
    IOProbe& operator=(const IOProbe&) = delete;
    ~IOProbe();

    // The statistics part of the destructor, alone.
    void finish() noexcept;
    // Inspects the probe running on another thread (times in microseconds):
    // reports it once it runs longer than warnAfter, and ends the process
    // when it runs longer than fatalAfter and started after since.
    static void check(Thread* thread, int64_t now, int64_t warnAfter, int64_t fatalAfter,
                      int64_t since);

private:
    Stats* stats;             // statistics to feed, or null
    int64_t start;            // wall clock when the probe began, microseconds
    int32_t statCode;         // code that receives the duration
    bool counting;            // stats set and duration not added yet
    Description description;  // describes the call; used only when reported
    bool reported = false;    // an inspection reported the probe as slow
    Thread* thread;           // the probing thread, or null outside library threads
};

// Name text of every lock site, indexed by its value.

#include "Foundation/SyncTraceType.h"

namespace SyncTrace {

extern const char* const traceNames[traceTypeCount];

const char* const traceNames[traceTypeCount] = {
#define KELVO_SYNC_TRACE_NAME(name) #name,
    KELVO_SYNC_TRACE_TYPES(KELVO_SYNC_TRACE_NAME)
#undef KELVO_SYNC_TRACE_NAME
};

}  // namespace SyncTrace

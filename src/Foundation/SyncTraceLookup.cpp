// Lock-site names by value and values by name.
#include <algorithm>
#include <array>
#include <cstring>

#include "Foundation/SyncStats.h"

namespace SyncTrace {

extern const char* const traceNames[traceTypeCount];

namespace {

// Values ordered by name, for the reverse lookup; built once.
const std::array<int16_t, traceTypeCount>& valuesByName() {
    // The name-sorted table is built on the first reverse lookup. Being a function-local static,
    // it is constructed only once, even when first calls race. int16_t holds every value, since
    // there are traceTypeCount of them.
    static const std::array<int16_t, traceTypeCount> order = [] {
        std::array<int16_t, traceTypeCount> values{};
        for (int32_t i = 0; i < traceTypeCount; ++i)
            values[i] = static_cast<int16_t>(i);
        std::sort(values.begin(), values.end(), [](int16_t a, int16_t b) {
            return std::strcmp(traceNames[a], traceNames[b]) < 0;
        });
        return values;
    }();
    return order;
}

}  // namespace

const char* getName(TraceType type) {
    if (type < 0 || type >= traceTypeCount)
        return "";
    return traceNames[type];
}

TraceType getTraceType(const char* name) {
    // Returned for a null name or when no name matches exactly. It is one past the last real
    // value, so getName maps it back to "".
    const auto unknown = static_cast<TraceType>(traceTypeCount);
    if (name == nullptr)
        return unknown;
    const auto& order = valuesByName();
    // lower_bound finds the first value whose name is not less than the text. The strcmp after it
    // rejects a near miss, such as a stored name that merely starts with the text.
    const auto found = std::lower_bound(
        order.begin(), order.end(), name,
        [](int16_t value, const char* text) { return std::strcmp(traceNames[value], text) < 0; });
    if (found == order.end() || std::strcmp(traceNames[*found], name) != 0)
        return unknown;
    return static_cast<TraceType>(*found);
}

}  // namespace SyncTrace

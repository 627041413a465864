// TraceLog: a fixed ring of recent trace events, dumped as text.
#include "Foundation/TraceLog.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Foundation/Error.h"

// Each slot holds one code followed by `items` values, so `width` is `items + 1`. If the size
// overflows or `malloc` fails, `events` stays null, and `record` and `dump` then do nothing.
TraceLog::TraceLog(uint32_t slotCount, uint32_t items)
    : events(nullptr), width(items + 1), slots(slotCount), count(0) {
    size_t total;
    size_t bytes;
    // A size that overflows (the width included) asks for the largest size
    // and so fails.
    if (items == UINT32_MAX || slots == 0 ||
        __builtin_mul_overflow(static_cast<size_t>(slots), static_cast<size_t>(width), &total) ||
        __builtin_mul_overflow(total, sizeof(int32_t), &bytes))
        bytes = SIZE_MAX;
    events = bytes == SIZE_MAX ? nullptr : static_cast<int32_t*>(malloc(bytes));
    if (!events)
        return;
    memset(events, 0, bytes);
    // Every slot starts with code `traceMax` and zeroed items.
    for (uint32_t slot = 0; slot < slots; ++slot)
        events[static_cast<size_t>(slot) * width] = traceMax;
}

TraceLog::~TraceLog() {
    free(events);
}

void TraceLog::record(int32_t code, const int32_t* items, uint32_t itemCount) {
    if (!events || slots == 0)
        return;
    // The slot is picked by `count` modulo `slots`, so old events are overwritten once the ring is
    // full. For example, with 4 slots the 7th event (count 6) lands in slot 2.
    int32_t* slot = events + static_cast<size_t>(count % slots) * width;
    ++count;
    slot[0] = code;
    // Missing items are written as 0. Items past `width - 1` are dropped.
    for (uint32_t i = 1; i < width; ++i)
        slot[i] = i <= itemCount ? items[i - 1] : 0;
}

void TraceLog::addEvent(int32_t code) {
    record(code, nullptr, 0);
}

void TraceLog::addEvent(int32_t code, int32_t item1) {
    // The item must fit in the slot. A log built with zero items fails here.
    if (!(width >= 2))
        Error::assertionFailed("items >= 2", __FILE__, __LINE__);
    const int32_t items[] = {item1};
    record(code, items, 1);
}

void TraceLog::addEvent(int32_t code, int32_t item1, int32_t item2) {
    if (!(width >= 3))
        Error::assertionFailed("items >= 3", __FILE__, __LINE__);
    const int32_t items[] = {item1, item2};
    record(code, items, 2);
}

void TraceLog::addEvent(int32_t code, int32_t item1, int32_t item2, int32_t item3) {
    if (!(width >= 4))
        Error::assertionFailed("items >= 4", __FILE__, __LINE__);
    const int32_t items[] = {item1, item2, item3};
    record(code, items, 3);
}

void TraceLog::addEvent(int32_t code, int32_t item1, int32_t item2, int32_t item3, int32_t item4) {
    if (!(width >= 5))
        Error::assertionFailed("items >= 5", __FILE__, __LINE__);
    const int32_t items[] = {item1, item2, item3, item4};
    record(code, items, 4);
}

void TraceLog::dump(String& out, const char* header, int32_t key) const {
    if (!events || count == 0)
        return;
    out += header;
    // Walks from the oldest event still kept to the newest. For example, count 10 with 4 slots
    // prints events 6 to 9.
    for (uint32_t i = count < slots ? 0 : count - slots; i < count; ++i) {
        const int32_t* event = events + static_cast<size_t>(i % slots) * width;
        // Unsigned, so that a negative code fails the check too.
        if (!(static_cast<uint32_t>(*event) <= static_cast<uint32_t>(traceMax)))
            Error::assertionFailed("*event <= traceMax", __FILE__, __LINE__);
        // A key other than -1 keeps only events whose first item equals it. With no item slot,
        // nothing is printed.
        if (key != -1 && (width < 2 || event[1] != key))
            continue;
        // `i` is the running event number, not the slot index.
        out.appendFormat("\n  %u. %s: ", i, eventNames[*event]);
        for (uint32_t item = 1; item < width; ++item)
            out.appendFormat("%s%d", item == 1 ? "" : ", ", event[item]);
    }
}

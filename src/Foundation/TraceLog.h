#pragma once
// TraceLog: a fixed ring of recent trace events (an event code and a few
// integer items) that its owner dumps as text when something goes wrong.
// Not synchronised: the owner serialises access.

#include <cstdint>

#include "Foundation/StringClass.h"

class TraceLog {
public:
    // Event codes recorded by the sockets; traceMax marks an unused slot.
    static constexpr int32_t traceSend = 189;
    static constexpr int32_t traceReceive = 190;
    static constexpr int32_t traceSendEncrypted = 191;
    static constexpr int32_t traceReceiveEncrypted = 192;
    static constexpr int32_t tracePutLength = 193;
    static constexpr int32_t traceEncryptIncoming = 194;
    static constexpr int32_t traceEncryptOutgoing = 195;
    static constexpr int32_t traceMax = 424;
    static const char* const eventNames[traceMax + 1];

    TraceLog(uint32_t slots, uint32_t items);
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;
    ~TraceLog();

    void addEvent(int32_t code);
    void addEvent(int32_t code, int32_t item1);
    void addEvent(int32_t code, int32_t item1, int32_t item2);
    void addEvent(int32_t code, int32_t item1, int32_t item2, int32_t item3);
    void addEvent(int32_t code, int32_t item1, int32_t item2, int32_t item3, int32_t item4);
    // Appends the header and the recorded events, oldest first; with a key
    // other than -1 only events whose first item equals it.
    void dump(String& out, const char* header, int32_t key) const;

private:
    void record(int32_t code, const int32_t* items, uint32_t count);

    int32_t* events;  // slots x width ints; null when the allocation failed
    uint32_t width;   // ints per event: the code and the items
    uint32_t slots;   // events the ring holds
    uint32_t count;   // events recorded so far
};

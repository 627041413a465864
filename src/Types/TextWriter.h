#pragma once
// The receiver of Value::writeText: a value hands its text over in one or
// more runs, and a large object ends its runs with finish. The two
// pass-on arguments travel from the caller of writeText unchanged.
#include <cstdint>

class TextWriter {
public:
    virtual ~TextWriter() = default;
    // One run of length bytes. transient: the bytes live only for this
    // call; otherwise they stay valid while the value does.
    virtual int64_t write(uint64_t length, const char* bytes, bool transient, void* first,
                          void* second) = 0;
    // After the last run of a large object: what writeText answers for it.
    virtual int64_t finish(void* first, void* second) = 0;
};

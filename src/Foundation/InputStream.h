#pragma once
// One character source of the lexer: a counted text that is handed out once.
// Sources stack: a pushed source interrupts the current one, which resumes at
// its saved position when the pushed one ends.

#include <cstddef>
#include <cstdint>

#include "Foundation/RefObject.h"

class InputStream : public RefObject {
public:
    InputStream() noexcept { init(); }
    explicit InputStream(const char* text) noexcept;
    InputStream(size_t length, const char* text) noexcept;

    // Name for error reports; none here.
    virtual const char* getName() const { return nullptr; }
    // Called when the source ends, before its release.
    virtual void close() {}
    virtual const char* getEnd() const { return data + length; }
    // Positions count from 1 once the data has been handed out.
    virtual int64_t getPosition(const char* pointer) const { return readFlag + (pointer - data); }
    // The data on the first call, null afterwards.
    virtual const char* getData();

    int64_t length;             // bytes of data
    int32_t readFlag;           // 1 once the data was handed out
    int32_t line;               // lines counted so far, from 0
    const char* data;           // the characters, not owned
    const char* savedPosition;  // where reading stopped under a pushed source
    InputStream* enclosing;     // source to continue with afterwards

protected:
    ~InputStream() override = default;

private:
    void init() noexcept;
};

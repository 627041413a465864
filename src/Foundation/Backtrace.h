#pragma once
// Backtrace: the return addresses of the stack at the moment of capture,
// printed with symbol names for assertion reports and exceptions.

#include <cstddef>
#include <cstdint>
#include <cstdio>

class Backtrace {
public:
    // Return addresses kept per capture.
    static constexpr int MaxFrames = 16;

    // Captures the current stack.
    Backtrace() noexcept { capture(); }
    // Copies the frames of source; a null source gives an empty trace.
    explicit Backtrace(const Backtrace* source) noexcept;
    Backtrace(const Backtrace& other) noexcept = default;
    Backtrace& operator=(const Backtrace& other) noexcept = default;
    virtual ~Backtrace() = default;

    // One line per frame: "%p %s+%I64u" (address, symbol, offset) or the
    // bare address, each followed by "\n"; whole lines only, NUL-terminated.
    virtual char* print(char* buffer, size_t size, unsigned extraSkip = 0) const;
    virtual void dump(const char* path, const char* mode, unsigned extraSkip = 0) const;
    virtual void printToFile(FILE* file, unsigned extraSkip = 0) const;

    void capture() noexcept;
    int frameCount() const noexcept { return mCount; }
    uint64_t frame(int index) const noexcept { return mFrames[index]; }

private:
    // Return addresses, innermost first.
    uint64_t mFrames[MaxFrames] = {};
    // Number of mFrames filled.
    int32_t mCount = 0;
    // Frames always left out when printing (the capturing function).
    int32_t mSkip = 0;
};

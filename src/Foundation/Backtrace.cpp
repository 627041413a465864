// Backtrace: capturing the stack's return addresses and printing them with symbols.
#include "Foundation/Backtrace.h"

#include <execinfo.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Foundation/Exception.h"
#include "Foundation/LogHook.h"
#include "Foundation/StringClass.h"
#include "Foundation/SymbolLookup.h"

namespace {

// One frame as "%p %s+%I64u", or the bare address when no symbol is known.
String describeFrame(SymbolLookup& symbols, uint64_t address) {
    // The 64-bit address becomes a pointer only for the %p conversion; the symbol lookup itself
    // takes the integer.
    void* pointer = reinterpret_cast<void*>(address);
    String name;
    uint64_t offset = 0;
    if (symbols.find(address, &name, &offset))
        return String::fromFormat("%p %s+%I64u", pointer, name.getString(),
                                  static_cast<unsigned long long>(offset));
    return String::fromFormat("%p", pointer);
}

}  // namespace

// A null source keeps the member defaults: no frames, count and skip 0, so every print of this
// trace gives nothing.
Backtrace::Backtrace(const Backtrace* source) noexcept {
    if (source) {
        memcpy(mFrames, source->mFrames, sizeof mFrames);
        mCount = source->mCount;
        mSkip = source->mSkip;
    }
}

void Backtrace::capture() noexcept {
    void* frames[MaxFrames];
    // backtrace fills at most MaxFrames entries and returns how many, so deeper stacks lose their
    // outer frames; the first entry lies inside capture itself, which mSkip = 1 leaves out.
    const int count = ::backtrace(frames, MaxFrames);
    for (int i = 0; i < count; ++i)
        mFrames[i] = reinterpret_cast<uint64_t>(frames[i]);
    mCount = count;
    mSkip = 1;
}

char* Backtrace::print(char* buffer, size_t size, unsigned extraSkip) const {
    // With no room even for the NUL the buffer is left untouched.
    if (size == 0)
        return buffer;
    buffer[0] = 0;
    size_t used = 0;
    // One lookup serves every frame of this call.
    SymbolLookup symbols;
    // Counting in int64_t keeps mSkip + extraSkip from wrapping; a start at or past mCount prints
    // nothing and leaves an empty string.
    for (int64_t i = int64_t{mSkip} + extraSkip; i < mCount; ++i) {
        const String line = describeFrame(symbols, mFrames[i]);
        // The line and its newline must fit in size - 1 bytes.
        if (used + line.length() + 1 > size - 1)
            break;
        // Example: with size 10 and nothing written yet, an 8-character line uses bytes 0 to 8
        // with its newline, and the NUL lands at index 9; a 9-character line would have stopped
        // the loop, and no later frame is tried after that.
        memcpy(buffer + used, line.getString(), line.length());
        used += line.length();
        buffer[used++] = '\n';
        buffer[used] = 0;
    }
    return buffer;
}

void Backtrace::printToFile(FILE* file, unsigned extraSkip) const {
    SymbolLookup symbols;
    for (int64_t i = int64_t{mSkip} + extraSkip; i < mCount; ++i)
        fprintf(file, "%s\n", describeFrame(symbols, mFrames[i]).getString());
}

void Backtrace::dump(const char* path, const char* mode, unsigned extraSkip) const {
    FILE* file = fopen(path, mode);
    if (!file) {
        // errno is copied at once, before the logging and string calls can change it.
        const int error = errno;
        LogHook::write(LogHook::Error,
                       String::fromFormat("Backtrace::dump: %s: open: %s\n", path,
                                          FileErrorException::systemErrorText(error).getString())
                           .getString());
        return;
    }
    printToFile(file, extraSkip);
    fclose(file);
}

// Whole-file helpers: copy, read and write, throwing FileErrorException.

#include <cerrno>

#include "Foundation/Exception.h"
#include "Foundation/File.h"
#include "Foundation/StackStream.h"

namespace {

// Throws with the path and the errno that the file kept from its last failure, so it must be
// called right after the call that failed.
[[noreturn]] void raise(File& file, int operation) {
    throw FileErrorException(file.getPath(), file.getLastError(), operation,
                             FileErrorException::KindFile);
}

// Bytes moved per step, so that a large file is never held in memory whole.
constexpr int64_t CopyChunk = 1 << 20;

}  // namespace

// The destination is opened only once the source is open, so a missing source never creates or
// truncates the destination. Both Files close themselves in their destructors when anything below
// throws.
void File::copy(const char* source, const char* destination, Stats* stats, int32_t readCode,
                int32_t writeCode, int32_t code) {
    File in(source, ReadBinary, stats, code);
    if (!in.isOpen())
        raise(in, FileErrorException::OpOpen);
    File out(destination, WriteBinary, stats, code);
    if (!out.isOpen())
        raise(out, FileErrorException::OpOpen);  // in closes as the stack unwinds

    // One stream is reused for every step: readInto appends, so clearing it first leaves exactly
    // this step's bytes, at most CopyChunk (1 MiB), for the write.
    StackStream chunk;
    bool copied = true;
    for (;;) {
        chunk.clear();
        const int64_t n = in.readInto(&chunk, readCode, CopyChunk);
        if (n < 0) {
            copied = false;
            break;
        }
        // A read of 0 bytes is the end of the source, which also ends the copy of an empty file at
        // once.
        if (n == 0)
            break;
        if (out.write(&chunk, writeCode) < 0) {
            // A failed write moves the write's errno into in, so the exception below carries one
            // error whether the read or the write failed.
            in.lastError = out.lastError;
            copied = false;
            break;
        }
    }
    if (!copied) {
        const int error = in.lastError;
        throw FileErrorException(source, error, FileErrorException::OpCopy,
                                 FileErrorException::KindFile, "Failed to copy to %s: %s",
                                 destination, out.getErrorText() ? out.getErrorText() : "");
    }
    // The closes run only after a full copy; a close failure is reported as its own operation.
    if (!in.close())
        raise(in, FileErrorException::OpClose);
    if (!out.close())
        raise(out, FileErrorException::OpClose);
}

int64_t File::readFile(const char* path, Stream* stream, Stats* stats, int32_t readCode,
                       int32_t code) {
    File file(path, ReadBinary, stats, code);
    if (!file.isOpen())
        raise(file, FileErrorException::OpOpen);
    // A count below 1 makes readInto read the whole file onto the stream, whose existing contents
    // stay in front.
    const int64_t n = file.readInto(stream, readCode, 0);
    if (n < 0)
        raise(file, FileErrorException::OpRead);
    if (!file.close())
        raise(file, FileErrorException::OpClose);
    return n;
}

int64_t File::writeFile(const char* path, Stream* stream, Stats* stats, int32_t writeCode,
                        int32_t code) {
    File file(path, WriteBinary, stats, code);
    if (!file.isOpen())
        raise(file, FileErrorException::OpOpen);
    const int64_t n = file.write(stream, writeCode);
    if (n < 0)
        raise(file, FileErrorException::OpWrite);
    if (!file.close())
        raise(file, FileErrorException::OpClose);
    return n;
}

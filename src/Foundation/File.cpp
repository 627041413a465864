// File: one open descriptor, and the path helpers, every call retried and probed.
#include "Foundation/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Foundation/Error.h"
#include "Foundation/IOProbe.h"
#include "Foundation/IoSeams.h"
#include "Foundation/Stream.h"

namespace {

// Any access that is neither Read nor Write is named read/write, as open maps it to O_RDWR.
const char* accessWord(int access) {
    return access == File::Read ? "read" : access == File::Write ? "write" : "read/write";
}

// Repeats a system call while it is interrupted.
template <typename Call>
auto retry(Call call) {
    // Example: a read interrupted by a signal returns -1 with EINTR and is issued again; any other
    // result, -1 with another errno included, is returned with errno left for fail to record.
    for (;;) {
        auto result = call();
        if (!(result == -1 && errno == EINTR))
            return result;
    }
}

}  // namespace

// The descriptor is adopted: the destructor closes it unless detach is called first.
File::File(const char* filePath, int fd, Stats* statistics, int32_t code) {
    init(filePath, statistics, code);
    descriptor = fd;
}

// Only the stream's descriptor is kept; the destructor closes that descriptor and does nothing
// with the FILE.
File::File(const char* filePath, FILE* stream, Stats* statistics, int32_t code) {
    init(filePath, statistics, code);
    descriptor = fileno(stream);
}

File::File(const char* filePath, int access, int flags, Stats* statistics, int32_t code) {
    init(filePath, statistics, code);
    open(access, flags);
}

// open maps no system flag for Text, so the text and binary modes open the file the same way.
File::File(const char* filePath, Mode mode, Stats* statistics, int32_t code) {
    init(filePath, statistics, code);
    switch (mode) {
    case WriteText:
        open(Write, Create | Truncate | Text);
        break;
    case WriteBinary:
        open(Write, Create | Truncate);
        break;
    case ReadText:
        open(Read, Text);
        break;
    case ReadBinary:
        open(Read, 0);
        break;
    default:
        // An unknown mode leaves descriptor at -1 with lastError 0.
        break;  // not opened, and no error
    }
}

// Every field is set before any open, so the destructor, close and the probes see a defined state
// even if open fails.
void File::init(const char* filePath, Stats* statistics, int32_t code) {
    path = filePath;
    descriptor = -1;
    stats = statistics;
    lastError = 0;
    counterCode = code;
}

// A file may be abandoned open after a failure, also while an exception
// unwinds: it is closed here and nothing else is checked.
File::~File() {
    // A close failure is only logged, never thrown, as the destructor may run during unwinding.
    if (descriptor == -1)
        return;
    int result;
    {
        IOProbe probe(stats, counterCode,
                      [this] { return String::fromFormat("close %s", getPath()); });
        result = ::close(descriptor);
    }
    descriptor = -1;
    if (result != 0) {
        const int error = errno;
        IoSeams::log(IoSeams::Error, "%s: close: %s", getPath(), strerror(error));
    }
}

bool File::fail() {
    // errno is captured before anything else can change it; returning false lets callers write
    // "return fail();".
    lastError = errno;
    return false;
}

bool File::open(int access, int flags) {
    // The file must not already be open.
    ASSERT(!isOpen());
    int osFlags = access == Read ? O_RDONLY : access == Write ? O_WRONLY : O_RDWR;
    // O_CLOEXEC keeps the descriptor from passing to programs started by exec.
    osFlags |= O_CLOEXEC;
    if (flags & Append)
        osFlags |= O_APPEND;
    if (flags & Create)
        osFlags |= O_CREAT;
    if (flags & Exclusive)
        osFlags |= O_EXCL;
    if (flags & Truncate)
        osFlags |= O_TRUNC;
    IOProbe probe(stats, counterCode, [this, access] {
        return String::fromFormat("open %s for %s", getPath(), accessWord(access));
    });
    const int fd = retry([&] {
        // The 0666 mode is passed only with O_CREAT, and the process umask still narrows it.
        return (flags & Create) ? ::open(getPath(), osFlags, 0666) : ::open(getPath(), osFlags);
    });
    if (fd == -1)
        return fail();
    descriptor = fd;
    return true;
}

int64_t File::read(void* buffer, size_t count, int32_t code) {
    // Unlike readAt, a closed file gives -1 here without setting lastError.
    if (!isOpen())
        return -1;
    // A zero count returns 0 without a system call; otherwise the result may be short, and 0 means
    // end of file.
    if (count == 0)
        return 0;
    IOProbe probe(stats, code, [this, count] {
        return String::fromFormat("read of %Iu bytes from %s", count, getPath());
    });
    const ssize_t n = retry([&] { return ::read(descriptor, buffer, count); });
    if (n == -1) {
        fail();
        return -1;
    }
    return n;
}

namespace {
// Writes everything, continuing after short writes; false with errno set.
bool writeAll(int descriptor, const unsigned char* bytes, size_t count) {
    // Example: count 100 and a write of 60 advance bytes by 60 and leave 40 for the next turn; a 0
    // return becomes EIO so that the loop cannot spin forever.
    while (count > 0) {
        const ssize_t n = retry([&] { return ::write(descriptor, bytes, count); });
        if (n == -1)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

int64_t File::write(const void* bytes, size_t count, int32_t code) {
    if (!isOpen())
        return -1;
    if (count == 0)
        return 0;
    IOProbe probe(stats, code, [this, count] {
        return String::fromFormat("write of %Iu bytes to %s", count, getPath());
    });
    if (!writeAll(descriptor, static_cast<const unsigned char*>(bytes), count)) {
        fail();
        return -1;
    }
    // The full count is returned only once every byte has been written.
    return static_cast<int64_t>(count);
}

int64_t File::write(Stream* stream, int32_t code) {
    if (!isOpen())
        return -1;
    StreamBuffer* buffer = stream->getBuffer();
    // A stream with no buffer returns 0 without a probe.
    if (!buffer)
        return 0;
    const size_t length = stream->getLength();
    IOProbe probe(stats, code, [this, length] {
        return String::fromFormat("write of %Iu bytes to %s", length, getPath());
    });
    // Segments are written in order from head; empty ones are skipped, and the first failure stops
    // the write at -1.
    for (StreamSegment* segment = buffer->head; segment; segment = segment->next)
        if (segment->used &&
            !writeAll(descriptor, segment->data, static_cast<size_t>(segment->used))) {
            fail();
            return -1;
        }
    return static_cast<int64_t>(length);
}

int64_t File::readAt(void* buffer, size_t count, int64_t offset, int32_t code) {
    // checkOpen records EBADF when the file is closed, so getErrorText then has a reason.
    if (!checkOpen())
        return -1;
    if (count == 0)
        return 0;
    IOProbe probe(stats, code, [this, count] {
        return String::fromFormat("read of %Iu bytes from %s", count, getPath());
    });
    // pread leaves the file position alone, as a seek there and back would.
    const ssize_t n = retry([&] { return ::pread(descriptor, buffer, count, offset); });
    if (n == -1) {
        fail();
        return -1;
    }
    return n;
}

int64_t File::readInto(Stream* stream, int32_t code, int64_t count) {
    if (!isOpen())
        return -1;
    // A count below 1 means the whole file: a 4096-byte file with count 0 reads 4096; an empty
    // file returns 0, and a failed getSize returns -1.
    if (count < 1) {
        count = getSize();
        if (count < 1)
            return count;
    }
    const size_t wanted = static_cast<size_t>(count);
    // The bytes are reserved up front and filled as one contiguous block.
    unsigned char* target = stream->alloc(wanted);
    size_t total = 0;
    while (total < wanted) {
        const int64_t n = read(target + total, wanted - total, code);
        // Example: wanted 4096, a read of 1000 and then 0 take 3096 off the tail segment's used
        // and the buffer length, and 1000 is returned.
        if (n <= 0) {
            // The stream keeps only what was read.
            StreamSegment* tail = stream->getBuffer()->tail;
            tail->used -= wanted - total;
            stream->getBuffer()->length -= wanted - total;
            if (n < 0)
                return -1;
            break;
        }
        total += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(total);
}

bool File::close() {
    // On a closed file this only reports whether an error was recorded earlier.
    if (!isOpen())
        return lastError == 0;
    int result;
    {
        IOProbe probe(stats, counterCode,
                      [this] { return String::fromFormat("close %s", getPath()); });
        result = ::close(descriptor);
    }
    // The first recorded error is kept: after a failed write, close reports the write's errno
    // rather than its own.
    if (result != 0 && lastError == 0)
        lastError = errno;
    descriptor = -1;
    return lastError == 0;
}

// After detach the destructor will not close the descriptor; the caller owns it.
int File::detach() {
    const int fd = descriptor;
    descriptor = -1;
    return fd;
}

bool File::checkOpen() {
    if (isOpen())
        return true;
    // EBADF is recorded only when no earlier error is kept.
    if (lastError == 0)
        lastError = EBADF;
    return false;
}

int64_t File::getPosition() {
    if (!checkOpen())
        return -1;
    // A seek of 0 from SEEK_CUR returns the position without moving it.
    const off_t position = retry([&] { return ::lseek(descriptor, 0, SEEK_CUR); });
    if (position == -1)
        fail();
    return position;
}

int64_t File::seek(int64_t offset) {
    if (!checkOpen())
        return -1;
    // An absolute seek; it returns the new offset, or -1 with lastError set.
    const off_t position = retry([&] { return ::lseek(descriptor, offset, SEEK_SET); });
    if (position == -1)
        fail();
    return position;
}

int64_t File::getSize() {
    // A closed file gives -1 without recording EBADF.
    if (!isOpen())
        return -1;
    IOProbe probe(stats, counterCode, [this] { return String::fromFormat("fstat %s", getPath()); });
    struct stat status;
    if (retry([&] { return ::fstat(descriptor, &status); }) == -1) {
        fail();
        return -1;
    }
    return status.st_size;
}

int File::truncate(int64_t size) {
    if (!checkOpen())
        return -1;
    IOProbe probe(stats, counterCode, [this, size] {
        return String::fromFormat("ftruncate %s to %I64d bytes", getPath(), size);
    });
    if (retry([&] { return ::ftruncate(descriptor, static_cast<off_t>(size)); }) == -1) {
        fail();
        return -1;
    }
    return 0;
}

const char* File::getErrorText() const {
    // Null when no error has been recorded.
    return lastError ? strerror(lastError) : nullptr;
}

void File::formatSystemError(int errorNumber, char* buffer, size_t size) {
    // With size 0 nothing is written, not even a terminator.
    if (size == 0)
        return;
    char text[256];
    const char* message = strerror_r(errorNumber, text, sizeof text);
    size_t n = 0;
    // Copies at most size-1 characters and always terminates; newlines and carriage returns become
    // spaces so the text fits on one line. With size 1 the result is empty.
    for (; message[n] && n + 1 < size; ++n)
        buffer[n] = message[n] == '\n' || message[n] == '\r' ? ' ' : message[n];
    buffer[n] = 0;
}

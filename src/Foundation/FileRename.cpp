// Atomic replacement of a file by a temporary one.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Foundation/Exception.h"
#include "Foundation/File.h"
#include "Foundation/IOProbe.h"
#include "Foundation/IoSeams.h"

namespace {

// Flushes a file or directory to the disk; errno set on failure.
bool syncPath(const char* path, int flags) {
    // Opened only to be flushed. A directory needs O_RDONLY | O_DIRECTORY, as rename passes.
    const int fd = ::open(path, flags | O_CLOEXEC);
    if (fd == -1)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // close can overwrite errno, so fsync's error is saved and put back for the caller.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

// "a/b" gives "a", "/b" gives "/", and "b" gives "." for the current directory.
String directoryOf(const char* path) {
    const char* slash = strrchr(path, '/');
    if (!slash)
        return String(".");
    if (slash == path)
        return String("/");
    return String(static_cast<size_t>(slash - path), path);
}

// A target that is busy for a moment may be retried.
bool isRetryable(int error) {
    return error == EBUSY || error == ETXTBSY;
}

}  // namespace

bool File::rename(const char* temporary, const char* path, String* errorText, Stats* stats,
                  int32_t code, bool writeThrough) {
    IOProbe probe(stats, code, [temporary, path] {
        return String::fromFormat("rename %s to %s", temporary, path);
    });
    // The backup name appears only in the log and error texts.
    const String backup = String::fromFormat("%s.bak", path);
    const char* call = "rename";
    uint64_t retries = 0;
    int error = 0;
    for (;;) {
        // rename(2) replaces the target in one step: no backup is needed.
        if (writeThrough && !syncPath(temporary, O_RDONLY)) {
            error = errno;
            call = "fsync";
        } else if (::rename(temporary, path) == 0) {
            if (writeThrough && !syncPath(directoryOf(path).getString(), O_RDONLY | O_DIRECTORY)) {
                error = errno;
                call = "fsync";
            } else {
                if (retries && IoSeams::logEnabled(IoSeams::Warn | IoSeams::Atoms))
                    IoSeams::log(IoSeams::Warn | IoSeams::Atoms,
                                 "%s required %I64u retries (%I64ums): (%d) %s "
                                 "path: %s, tempFile: %s, backupFile: %s\n",
                                 "rename", retries, retries * 10, error, strerror(error), path,
                                 temporary, backup.getString());
                return true;
            }
        } else {
            error = errno;
            call = "rename";
        }
        // An interrupted call is repeated at once and is not counted as a retry.
        if (error == EINTR)
            continue;
        // Only EBUSY and ETXTBSY are retried. With 1000 retries 10 ms apart, a busy target is
        // given about 10 seconds.
        if (!isRetryable(error) || retries >= MaximumRenameRetries)
            break;
        ++retries;
        // A warning goes out on every 200th retry, about every 2 seconds, instead of one per
        // retry.
        if (retries % 200 == 0 && IoSeams::logEnabled(IoSeams::Warn | IoSeams::Atoms)) {
            char text[101] = {};
            formatSystemError(error, text, sizeof text);
            IoSeams::log(IoSeams::Warn | IoSeams::Atoms,
                         "%s failing: (%d) %s retries: %I64u, path: %s, tempFile: %s, "
                         "backupFile: %s\n",
                         call, error, text, retries, path, temporary, backup.getString());
        }
        // The first retry adopts the thread under this call's name before the first wait.
        if (retries == 1)
            IoSeams::adoptThread("File::rename");
        IoSeams::wait(10);
    }
    char text[101] = {};
    formatSystemError(error, text, sizeof text);
    const String message = String::fromFormat(
        "%s failed: (%d) %s retries: %I64u, path: %s, tempFile: %s, backupFile: %s", call, error,
        text, retries, path, temporary, backup.getString());
    if (errorText)
        *errorText = message;
    // The failure is logged at Error whether or not errorText is given. errno is set to the last
    // error so the caller can throw with it.
    IoSeams::log(IoSeams::Error, "%s\n", message.getString());
    errno = error;
    return false;
}

void File::renameOrThrow(const char* temporary, const char* path, const char* description,
                         Stats* stats, int32_t code) {
    // The target is cleared first: a directory as a whole tree, a file by unlink. A target that
    // does not exist is skipped.
    if (isDirectory(path, stats, code)) {
        if (!removeTree(path, true, stats, code))
            throw FileErrorException(path, errno, FileErrorException::OpRemoveDir,
                                     FileErrorException::KindDirectory, "renaming to %s: %s", path,
                                     description);
    } else if (exists(path, stats, code) && !unlink(path, stats, code)) {
        throw FileErrorException(path, errno, FileErrorException::OpRemove,
                                 FileErrorException::KindFile, "renaming to %s: %s", path,
                                 description);
    }
    String errorText;
    // The rename here never syncs; the errno it leaves is the one thrown.
    if (!rename(temporary, path, &errorText, stats, code, false))
        throw FileErrorException(temporary, errno, FileErrorException::OpRename,
                                 FileErrorException::KindDirectory, "rename to %s: %s: %s", path,
                                 description, errorText.getString());
}

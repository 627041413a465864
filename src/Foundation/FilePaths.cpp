// File's static helpers that work on paths.

#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Foundation/Exception.h"
#include "Foundation/FSDirScanner.h"
#include "Foundation/File.h"
#include "Foundation/IOProbe.h"
#include "Foundation/IoSeams.h"

namespace {

// Repeats the call only while it fails with -1 and EINTR; any other result, including other
// errors, is returned with errno as the call left it.
template <typename Call>
auto retry(Call call) {
    for (;;) {
        auto result = call();
        if (!(result == -1 && errno == EINTR))
            return result;
    }
}

// Removes one entry of a tree walked depth first; symbolic links are
// removed as links, never followed.
int removeEntry(const char* path, const struct stat*, int type, FTW*) {
    // With FTW_DEPTH a directory arrives as FTW_DP after its contents, so it is already empty when
    // rmdir runs; every other entry, links included, is unlinked. An entry that is already gone
    // counts as removed, and -1 stops the walk.
    const int result = type == FTW_DP ? ::rmdir(path) : ::unlink(path);
    return result == 0 || errno == ENOENT ? 0 : -1;
}

}  // namespace

bool File::exists(const char* path, Stats* stats, int32_t code) {
    // Adopting the thread first gives the probe below a Thread to register on, so a watchdog can
    // see this call.
    IoSeams::adoptThread("File::exists");
    IOProbe probe(stats, code, [path] { return String::fromFormat("access %s", path); });
    return retry([&] { return ::access(path, F_OK); }) == 0;
}

bool File::isDirectory(const char* path, Stats* stats, int32_t code) {
    IOProbe probe(stats, code, [path] { return String::fromFormat("stat %s directory", path); });
    struct stat status;
    return retry([&] { return ::stat(path, &status); }) == 0 && S_ISDIR(status.st_mode);
}

bool File::mkdir(const char* path, Stats* stats, int32_t code) {
    {
        IOProbe probe(stats, code,
                      [path] { return String::fromFormat("mkdir %s directory", path); });
        // The probe ends with this block, so the isDirectory check below is timed by its own
        // probe.
        if (retry([&] { return ::mkdir(path, 0777); }) == 0)
            return true;
    }
    if (errno != EEXIST)
        return false;
    // The EEXIST from mkdir is restored after isDirectory, so a caller that gets false for an
    // existing non-directory still sees EEXIST.
    const int error = errno;
    const bool directory = isDirectory(path, stats, code);
    errno = error;
    return directory;
}

bool File::mkdirParent(const char* path, Stats* stats, int32_t code) {
    // For "a/b/c" the parent is "a/b"; "c" and "/c" have no parent to make. Only that one level is
    // created: mkdir does not make its ancestors.
    const char* slash = strrchr(path, '/');
    if (!slash || slash == path)
        return true;  // no parent to create (or the root)
    const String parent(static_cast<size_t>(slash - path), path);
    return mkdir(parent.getString(), stats, code);
}

bool File::removeTree(const char* path, bool recursive, Stats* stats, int32_t code) {
    {
        IOProbe probe(stats, code,
                      [path] { return String::fromFormat("rmdir %s directory", path); });
        // A path that does not exist counts as removed. The cheap rmdir handles an empty directory
        // without walking it.
        if (retry([&] { return ::rmdir(path); }) == 0 || errno == ENOENT)
            return true;
    }
    if (!(recursive && (errno == ENOTEMPTY || errno == EEXIST)))
        return false;
    IOProbe probe(stats, code, [path] { return String::fromFormat("remove tree %s", path); });
    // FTW_PHYS keeps links from being followed. Up to 16 descriptors are held open during the
    // walk. Any failure is reported as ENOTEMPTY, not the entry's own error.
    if (nftw(path, removeEntry, 16, FTW_DEPTH | FTW_PHYS) != 0) {
        errno = ENOTEMPTY;
        return false;
    }
    return true;
}

bool File::recreateDirectory(const char* path, const char* description, Stats* stats,
                             int32_t code) {
    // Only an existing directory is removed first; a file at the path makes the mkdir below fail,
    // and that throws.
    if (isDirectory(path, stats, code) && !removeTree(path, true, stats, code))
        throw FileErrorException(path, errno, FileErrorException::OpRemoveDir,
                                 FileErrorException::KindDirectory, "%s", description);
    if (!mkdir(path, stats, code))
        throw FileErrorException(path, errno, FileErrorException::OpCreateDir,
                                 FileErrorException::KindDirectory, "%s", description);
    return true;
}

bool File::unlink(const char* path, Stats* stats, int32_t code) {
    IOProbe probe(stats, code, [path] { return String::fromFormat("unlink %s", path); });
    // A file that is already missing counts as unlinked.
    return retry([&] { return ::unlink(path); }) == 0 || errno == ENOENT;
}

bool File::isEmptyDirectory(const char* path, Stats* stats, int32_t code) {
    if (!path || !isDirectory(path, stats, code))
        return true;
    FSDirScanner scanner(path, "*", stats, code);
    bool error = false;
    // One entry is enough to tell the directory is not empty, so the scan stops after the first.
    const bool found = scanner.next(&error);
    if (error)
        throw FileErrorException(path, 0, FileErrorException::OpRead,
                                 FileErrorException::KindDirectory, "%s",
                                 scanner.getErrorText().getString());
    return !found;
}

// A unique name created exclusively: nothing that exists is touched and no
// link is followed.
bool File::checkWritableDirectory(const char* directory, Stats* stats, int32_t code) {
    String name = String::fromFormat("%s/testFile.XXXXXX", directory);
    char* temporary = name.getBuffer(name.length());
    int fd;
    {
        IOProbe probe(stats, code,
                      [directory] { return String::fromFormat("open+close %s", directory); });
        // mkostemp replaces the XXXXXX in place and creates the file exclusively, so the unlink
        // below removes only this new file.
        fd = ::mkostemp(temporary, O_CLOEXEC);
        if (fd == -1)
            return false;
    }
    const bool closed = ::close(fd) == 0;
    // The unlink's result is ignored; the answer is whether the open and close succeeded.
    unlink(temporary, stats, code);
    return closed;
}

bool File::getFileInfo(const char* path, int64_t* size, int64_t* time, Stats* stats, int32_t code) {
    IOProbe probe(stats, code, [path] { return String::fromFormat("stat %s", path); });
    struct stat status;
    if (retry([&] { return ::stat(path, &status); }) != 0)
        return false;
    *size = (static_cast<int64_t>(status.st_size) + 511) / 512 * 512;
    *time = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000 + status.st_mtim.tv_nsec / 1000;
    return true;
}

bool File::createHardLink(const char* existingPath, const char* newPath, Stats* stats,
                          int32_t code) {
    IOProbe probe(stats, code, [existingPath, newPath] {
        return String::fromFormat("link %s to %s", existingPath, newPath);
    });
    // link(2) fails on an existing name, so any file at newPath is removed first; a missing one is
    // fine.
    if (retry([&] { return ::unlink(newPath); }) != 0 && errno != ENOENT)
        return false;
    return retry([&] { return ::link(existingPath, newPath); }) == 0;
}

int File::lockFile(const char* path, Stats* stats, int32_t code) {
    IOProbe probe(stats, code, [path] { return String::fromFormat("lock %s", path); });
    // O_CREAT makes the lock file when missing; the file is left in place after unlocking.
    const int fd = retry([&] { return ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666); });
    if (fd == -1)
        return -1;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting. errno is kept across
    // the close, so the caller sees why the lock failed.
    if (retry([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

void File::unlockFile(int handle, Stats* stats, int32_t code) {
    // The lock lives as long as its descriptor, so closing it releases the lock; -1 from a failed
    // lockFile is ignored.
    if (handle == -1)
        return;
    IOProbe probe(stats, code, [] { return String("unlock"); });
    ::close(handle);
}

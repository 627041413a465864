// FSDirScanner: the entries of one directory that match a wildcard pattern.
#include "Foundation/FSDirScanner.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "Foundation/Error.h"
#include "Foundation/Exception.h"
#include "Foundation/IOProbe.h"

// Nothing is opened here: the directory is opened by the first call to next.
FSDirScanner::FSDirScanner(const char* scanDirectory, const char* scanPattern, Stats* statistics,
                           int32_t code)
    : directory(scanDirectory), pattern(scanPattern), stats(statistics), counterCode(code) {}

FSDirScanner::~FSDirScanner() {
    // search is non-null only between the first successful opendir and the end of the scan;
    // endSearch nulls it, so it is never closed twice.
    if (!first && search)
        endSearch();
}

void FSDirScanner::endSearch() {
    IOProbe probe(stats, counterCode, [] { return String("closedir"); });
    // Nulling search stops the while loop in next and keeps the destructor from closing again.
    closedir(search);
    search = nullptr;
}

bool FSDirScanner::matches(const char* matchPattern, const char* entryName) {
    // Only a zero result counts as a match; any other fnmatch result, an error included, counts as
    // no match.
    return fnmatch(matchPattern, entryName, FNM_NOESCAPE) == 0;
}

bool FSDirScanner::next(bool* error) {
    *error = false;
    // After opendir has failed once, later calls find first false and search null, and return
    // false without setting *error.
    if (first) {
        first = false;
        // searchText serves only the probe and error texts; opendir opens the directory alone, and
        // the pattern is applied to each entry.
        const String searchText =
            String::fromFormat("%s/%s", directory.getString(), pattern.getString());
        IOProbe probe(stats, counterCode, [&searchText] {
            return String::fromFormat("opendir %s", searchText.getString());
        });
        search = opendir(directory.getString());
        if (!search) {
            *error = true;
            errorText = String::fromFormat("%s opendir error %s", searchText.getString(),
                                           FileErrorException::systemErrorText(errno).getString());
            return false;
        }
    }
    while (search) {
        dirent* entry;
        {
            IOProbe probe(stats, counterCode, [] { return String("readdir"); });
            // errno is cleared so that a null entry with errno still 0 means the end of the
            // directory, while a nonzero errno means a read error.
            errno = 0;
            entry = readdir(search);
        }
        if (!entry) {
            if (errno != 0) {
                *error = true;
                errorText = String::fromFormat(
                    "readdir error %s", FileErrorException::systemErrorText(errno).getString());
            }
            // The directory is closed whether the scan ended normally or by an error, so every
            // later call returns false.
            endSearch();
            return false;
        }
        const char* entryName = entry->d_name;
        if (strcmp(entryName, ".") == 0 || strcmp(entryName, "..") == 0 ||
            !matches(pattern.getString(), entryName))
            continue;
        name = entryName;
        path = String::fromFormat("%s/%s", directory.getString(), entryName);
        // d_type answers without a system call; DT_UNKNOWN forces fstatat relative to the open
        // directory, and a failing fstatat counts as not a directory.
        bool isDir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            // Links count as what they are, not as what they point at.
            struct stat status;
            isDir = fstatat(dirfd(search), entryName, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISDIR(status.st_mode);
        }
        entryType = isDir ? EntryDirectory : EntryOther;
        return true;
    }
    return false;
}

bool FSDirScanner::isDirectory() const {
    ASSERT(!first);
    return entryType == EntryDirectory;
}

bool FSDirScanner::isDotName() const {
    ASSERT(!first);
    // "." and ".." never get here, so this is true only for other names starting with a dot.
    return name.getString()[0] == '.';
}

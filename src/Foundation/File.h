#pragma once
// File: one open descriptor, plus static helpers that work on paths. Every
// call into the file system (except the position calls) runs inside an
// IOProbe that times it. Failures are kept as errno in the object (its last
// error) and reported through results, or thrown as FileErrorException by
// the helpers that say so.

#include <cstdint>
#include <cstdio>

#include "Foundation/StringClass.h"

class Stream;
struct Stats;

class File {
public:
    // Access values.
    static constexpr int Read = 0;
    static constexpr int Write = 1;
    static constexpr int ReadWrite = 2;
    // Open flags.
    static constexpr int Append = 1;
    static constexpr int Create = 2;     // create when missing
    static constexpr int Exclusive = 4;  // with Create: fail when it exists
    static constexpr int Truncate = 8;
    static constexpr int Text = 16;  // text as it stands: no translation here
    // Open modes of the mode constructor.
    enum Mode : int { WriteText = 0, WriteBinary = 1, ReadText = 2, ReadBinary = 3 };
    // Counter code used where no statistics object is given.
    static constexpr int32_t DefaultCode = 100;

    // Over an existing descriptor or C stream (not closed by the stream).
    File(const char* path, int descriptor, Stats* stats, int32_t counterCode);
    File(const char* path, FILE* stream, Stats* stats, int32_t counterCode);
    // These open at once and never throw for a failed open: test isOpen().
    File(const char* path, int access, int flags, Stats* stats, int32_t counterCode);
    File(const char* path, Mode mode, Stats* stats, int32_t counterCode);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // Closes a file still open (only expected after a failure).
    virtual ~File();

    // Bytes read (0 at end of file) or -1; one read call.
    virtual int64_t read(void* buffer, size_t count, int32_t counterCode);
    // count or -1; short writes are continued until everything is written.
    virtual int64_t write(const void* bytes, size_t count, int32_t counterCode);
    // The stream's length or -1.
    virtual int64_t write(Stream* stream, int32_t counterCode);
    virtual bool close();
    virtual int detach();
    virtual bool isOpen() const { return descriptor != -1; }
    virtual int truncate(int64_t size);

    bool open(int access, int flags);
    int64_t readAt(void* buffer, size_t count, int64_t offset, int32_t counterCode);
    // Reads count bytes (the whole file when count < 1) onto the end of the
    // stream; the stream keeps exactly what was read. Bytes read, or -1.
    int64_t readInto(Stream* stream, int32_t counterCode, int64_t count);
    bool checkOpen();
    int64_t getPosition();
    int64_t seek(int64_t offset);
    int64_t getSize();
    const char* getErrorText() const;
    const char* getPath() const { return path.getString(); }
    int getLastError() const { return lastError; }
    int getDescriptor() const { return descriptor; }

    static bool exists(const char* path, Stats* stats = nullptr, int32_t code = DefaultCode);
    static bool isDirectory(const char* path, Stats* stats = nullptr, int32_t code = DefaultCode);
    static bool mkdir(const char* path, Stats* stats = nullptr, int32_t code = DefaultCode);
    static bool mkdirParent(const char* path, Stats* stats = nullptr, int32_t code = DefaultCode);
    static bool recreateDirectory(const char* path, const char* description, Stats* stats = nullptr,
                                  int32_t code = DefaultCode);
    static bool removeTree(const char* path, bool recursive, Stats* stats = nullptr,
                           int32_t code = DefaultCode);
    static bool unlink(const char* path, Stats* stats = nullptr, int32_t code = DefaultCode);
    // True for a null path, a path that is not a directory, or a directory
    // without entries; a directory that cannot be read throws.
    static bool isEmptyDirectory(const char* path, Stats* stats = nullptr,
                                 int32_t code = DefaultCode);
    static bool checkWritableDirectory(const char* directory, Stats* stats = nullptr,
                                       int32_t code = DefaultCode);
    // Size rounded up to 512 bytes; last-write time in microseconds since 1970.
    static bool getFileInfo(const char* path, int64_t* size, int64_t* time, Stats* stats = nullptr,
                            int32_t code = DefaultCode);
    static bool createHardLink(const char* existingPath, const char* newPath,
                               Stats* stats = nullptr, int32_t code = DefaultCode);
    // An exclusive lock held through the returned descriptor; -1 on failure.
    static int lockFile(const char* path, Stats* stats = nullptr, int32_t code = DefaultCode);
    static void unlockFile(int handle, Stats* stats = nullptr, int32_t code = DefaultCode);
    // Copies the bytes; the destination is a file of its own.
    static void copy(const char* source, const char* destination, Stats* stats = nullptr,
                     int32_t readCode = DefaultCode, int32_t writeCode = DefaultCode,
                     int32_t code = DefaultCode);
    static int64_t readFile(const char* path, Stream* stream, Stats* stats = nullptr,
                            int32_t readCode = DefaultCode, int32_t code = DefaultCode);
    static int64_t writeFile(const char* path, Stream* stream, Stats* stats = nullptr,
                             int32_t writeCode = DefaultCode, int32_t code = DefaultCode);
    // Replaces path by the temporary file atomically; false with errorText
    // (when given) set on failure. Retries a busy target a bounded number
    // of times.
    static bool rename(const char* temporary, const char* path, String* errorText,
                       Stats* stats = nullptr, int32_t code = DefaultCode,
                       bool writeThrough = false);
    static void renameOrThrow(const char* temporary, const char* path, const char* description,
                              Stats* stats = nullptr, int32_t code = DefaultCode);
    // The system's text for an error number, on one line, cut to size.
    static void formatSystemError(int errorNumber, char* buffer, size_t size);

    // Retries of rename on a busy target before it gives up (10 ms apart).
    static constexpr uint64_t MaximumRenameRetries = 1000;

private:
    void init(const char* path, Stats* stats, int32_t counterCode);
    bool fail();  // records errno as the last error; returns false

    String path;          // the path as given
    int descriptor;       // open descriptor; -1 when closed
    Stats* stats;         // where probes add their times, or null
    int lastError;        // errno of the last failure; 0 when none
    int32_t counterCode;  // statistics counter of this file's probes
};

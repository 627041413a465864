#pragma once
// FSDirScanner: the entries of one directory whose names match a wildcard
// pattern (fnmatch, case-sensitive, backslash literal), one per call, "."
// and ".." skipped. Scan errors end the scan with an error flag and text.

#include <dirent.h>

#include <cstdint>

#include "Foundation/StringClass.h"

struct Stats;

class FSDirScanner {
public:
    static constexpr int32_t EntryDirectory = 0;
    static constexpr int32_t EntryOther = 1;
    static constexpr int32_t EntryNone = 2;

    FSDirScanner(const char* directory, const char* pattern, Stats* stats, int32_t counterCode);
    FSDirScanner(const FSDirScanner&) = delete;
    FSDirScanner& operator=(const FSDirScanner&) = delete;
    virtual ~FSDirScanner();

    // True with the entry's name, path and type set; false when the scan
    // ended, with *error set when it ended by an error.
    bool next(bool* error);
    bool isDirectory() const;
    bool isDotName() const;
    static bool matches(const char* pattern, const char* name);

    const String& getName() const noexcept { return name; }
    const String& getPath() const noexcept { return path; }
    const String& getErrorText() const noexcept { return errorText; }
    int32_t getEntryType() const noexcept { return entryType; }

private:
    void endSearch();

    String directory;               // the directory to scan
    String pattern;                 // wildcard pattern for the names
    Stats* stats;                   // statistics for the probes, or null
    int32_t counterCode;            // counter the probes use
    String name;                    // the current entry's name
    String path;                    // directory, "/" and name
    int32_t entryType = EntryNone;  // EntryDirectory or EntryOther once found
    bool first = true;              // next has not been called yet
    DIR* search = nullptr;          // the open directory; null once the scan ended
    String errorText;               // text of the last scan error
};

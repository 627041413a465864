#pragma once
// Reads and writes CSVFile records through in-memory streams, so a test
// states the input text and the fields it expects.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/SQLError.h"
#include "Remote/DataTransfer/CSVFile.h"

using Field = std::optional<std::string>;
using Record = std::vector<Field>;
inline const Field null = std::nullopt;

constexpr int Trim = CSVFile::trimLeading | CSVFile::trimTrailing;

// The bytes of a code page with no character to step over (UTF-8, Latin-1),
// whatever the locale the tests run in.
inline const CodePageBytes plainCodePage{};

// Shift_JIS: a character's second byte may be '@' to '~', '\\' and '|' among
// them (the tables of the converter, see CodePageBytesTest).
inline CodePageBytes shiftJis() {
    CodePageBytes bytes;
    bytes.asciiTrails = true;
    for (int c = 0x81; c <= 0xfc; ++c)
        bytes.lead[c] = c <= 0x9f || c >= 0xe0;
    for (int c = 0x40; c <= 0xfc; ++c)
        bytes.trail[c] = c != 0x7f;
    return bytes;
}
inline const CodePageBytes shiftJisBytes = shiftJis();

// A memory stream over a copy of text, closed at destruction.
class MemoryInput {
public:
    explicit MemoryInput(const std::string& text) : bytes(text) {
        stream = bytes.empty() ? std::fopen("/dev/null", "r")
                               : fmemopen(bytes.data(), bytes.size(), "r");
    }
    ~MemoryInput() { std::fclose(stream); }
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;

    std::string bytes;
    FILE* stream = nullptr;
};

inline std::vector<Record> readAll(CSVFile& file) {
    std::vector<Record> records;
    char** fields = nullptr;
    while (int count = file.readRecord(&fields)) {
        Record record;
        for (int i = 0; i < count; ++i)
            record.push_back(fields[i] ? Field(fields[i]) : std::nullopt);
        records.push_back(record);
    }
    return records;
}

// What a reader (CSVFile or the byte-at-a-time reference) makes of an input:
// its records, the counters after each one and once the input ended, and the
// text of the error that stopped it, if any.
struct Outcome {
    std::vector<Record> records;
    std::vector<std::pair<uint64_t, int32_t>> counters;
    std::pair<uint64_t, int32_t> atEnd{};
    std::string error;
    bool operator==(const Outcome&) const = default;
};

// Reads a reader the caller made and set up to the end of its input.
template <typename Reader>
Outcome readOutcome(Reader& file) {
    Outcome outcome;
    try {
        char** fields = nullptr;
        while (int count = file.readRecord(&fields)) {
            Record record;
            for (int i = 0; i < count; ++i)
                record.push_back(fields[i] ? Field(fields[i]) : std::nullopt);
            outcome.records.push_back(record);
            outcome.counters.emplace_back(file.getByteCount(), file.getRowCount());
        }
        outcome.atEnd = {file.getByteCount(), file.getRowCount()};
    } catch (const SQLEngine::SQLError& error) {
        outcome.error = error.getText();
    }
    return outcome;
}

// Reads the text with these settings.
template <typename Reader>
Outcome readWith(const std::string& text, char separator, int flags, int skip,
                 bool onlyEmptyLinesAreNulls = false,
                 const CodePageBytes& codePage = plainCodePage) {
    MemoryInput input(text);
    Reader file(input.stream, separator, flags, codePage);
    file.skipCount = skip;
    file.onlyEmptyLinesAreNulls = onlyEmptyLinesAreNulls;
    return readOutcome(file);
}

inline std::vector<Record> readText(const std::string& text, char separator = ',', int flags = 0,
                                    int skip = 0, bool onlyEmptyLinesAreNulls = false,
                                    const CodePageBytes& codePage = plainCodePage) {
    MemoryInput input(text);
    CSVFile file(input.stream, separator, flags, codePage);
    file.skipCount = skip;
    file.onlyEmptyLinesAreNulls = onlyEmptyLinesAreNulls;
    return readAll(file);
}

// The bytes CSVFile writes for the records, after a title record when given.
inline std::string writeText(const std::vector<Record>& records, char separator = ',',
                             int flags = 0, const Record* titles = nullptr,
                             const CodePageBytes& codePage = plainCodePage) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    {
        CSVFile file(stream, separator, flags, codePage);
        if (titles) {
            for (const Field& field : *titles)
                file.writeField(field ? field->c_str() : nullptr);
            file.endRecord(true);
        }
        for (const Record& record : records) {
            for (const Field& field : record)
                file.writeField(field ? field->c_str() : nullptr);
            file.endRecord(false);
        }
        file.flush();
    }
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Random bytes through the delimited-file reader under every flag mix and a
// few separators: each input ends in records or an SQL error, never in a
// crash or an out-of-bounds access. Every record read is written back and
// must read again as the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/SQLError.h"
#include "Remote/DataTransfer/CSVFile.h"

namespace {

using Record = std::vector<std::optional<std::string>>;

std::vector<Record> readAll(const char* data, size_t size, char separator, int flags, int skip) {
    std::vector<Record> records;
    FILE* stream =
        size ? fmemopen(const_cast<char*>(data), size, "r") : std::fopen("/dev/null", "r");
    if (!stream)
        std::abort();
    try {
        CSVFile file(stream, separator, flags);
        file.skipCount = skip;
        char** fields = nullptr;
        uint64_t bytes = 0;
        while (int count = file.readRecord(&fields)) {
            Record record;
            for (int i = 0; i < count; ++i) {
                if (fields[i])
                    bytes += std::strlen(fields[i]);
                record.push_back(fields[i] ? std::optional<std::string>(fields[i]) : std::nullopt);
            }
            records.push_back(record);
        }
        // A NUL byte ends a field's text early, so only NUL-free input sums exactly.
        if ((!std::memchr(data, 0, size) && file.getByteCount() != bytes) ||
            file.getRowCount() != static_cast<int32_t>(records.size()))
            std::abort();
    } catch (const SQLEngine::SQLError& error) {
        if (!std::strstr(error.getText(), "Unterminated quoted field in record ") &&
            !std::strstr(error.getText(), "NUL byte in record "))
            std::abort();
        records.clear();
    }
    std::fclose(stream);
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const char separators[] = {',', ';', '\t', ' '};
    const int flags = data[0] & 15;
    const char separator = separators[(data[0] >> 4) & 3];
    const int skip = data[0] >> 6;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const std::vector<Record> records = readAll(text, size - 1, separator, flags, skip);

    // The writer's output reads back as the same records, unless trimming
    // takes blanks the writer left unquoted, or a field holds a NUL byte, or
    // a lone null field (an empty line) stands for the whole record.
    if (flags & CSVFile::trimLeading || flags & CSVFile::trimTrailing)
        return 0;
    char* buffer = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&buffer, &length);
    {
        CSVFile file(out, separator, flags);
        for (const Record& record : records) {
            if (record.size() == 1 && !record[0])
                continue;
            for (const auto& field : record)
                file.writeField(field ? field->c_str() : nullptr);
            file.endRecord(false);
        }
        file.flush();
    }
    std::fclose(out);
    std::vector<Record> expected;
    for (const Record& record : records)
        if (!(record.size() == 1 && !record[0]))
            expected.push_back(record);
    const std::vector<Record> again = readAll(buffer, length, separator, flags, 0);
    std::free(buffer);
    if (again != expected)
        std::abort();
    return 0;
}

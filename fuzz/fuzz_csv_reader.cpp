// Random bytes through the delimited-file reader under every flag mix and a
// few separators: each input ends in records or an SQL error, never in a
// crash or an out-of-bounds access. The reader must agree with the
// byte-at-a-time reader it replaced, its byte count must sum its fields, and
// every record read, written back and read again with the same flags, must
// give the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/SQLError.h"
#include "Remote/DataTransfer/ByteCsvReader.h"
#include "Remote/DataTransfer/CSVFile.h"

namespace {

using Record = std::vector<std::optional<std::string>>;

struct Outcome {
    std::vector<Record> records;
    std::vector<std::pair<uint64_t, int32_t>> counters;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

template <typename Reader>
Outcome readAll(const char* data, size_t size, char separator, int flags, int skip) {
    Outcome outcome;
    FILE* stream =
        size ? fmemopen(const_cast<char*>(data), size, "r") : std::fopen("/dev/null", "r");
    if (!stream)
        std::abort();
    try {
        Reader file(stream, separator, flags);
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
            outcome.records.push_back(record);
            outcome.counters.emplace_back(file.getByteCount(), file.getRowCount());
        }
        // A NUL byte is refused, so the field texts sum to the byte count.
        if (file.getByteCount() != bytes ||
            file.getRowCount() != static_cast<int32_t>(outcome.records.size()))
            std::abort();
    } catch (const SQLEngine::SQLError& error) {
        if (!std::strstr(error.getText(), "Unterminated quoted field in record ") &&
            !std::strstr(error.getText(), "NUL byte in record "))
            std::abort();
        outcome.error = error.getText();
    }
    std::fclose(stream);
    return outcome;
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
    const Outcome outcome = readAll<CSVFile>(text, size - 1, separator, flags, skip);
    if (!(outcome == readAll<ByteCsvReader>(text, size - 1, separator, flags, skip)))
        std::abort();
    if (!outcome.error.empty())
        return 0;

    // Written back, the records read again as the same fields. A lone null
    // field is an empty line, which stands for no record. Under trimming
    // every field is enclosed, so that the writer's unquoted blanks stay.
    const bool trims = flags & (CSVFile::trimLeading | CSVFile::trimTrailing);
    char* buffer = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&buffer, &length);
    std::vector<Record> expected;
    {
        CSVFile file(out, separator, flags | (trims ? CSVFile::enclose : 0));
        for (const Record& record : outcome.records) {
            if (record.size() == 1 && !record[0])
                continue;
            for (const auto& field : record)
                file.writeField(field ? field->c_str() : nullptr);
            file.endRecord(false);
            expected.push_back(record);
        }
        file.flush();
    }
    std::fclose(out);
    const Outcome again = readAll<CSVFile>(buffer, length, separator, flags, 0);
    std::free(buffer);
    if (!again.error.empty() || again.records != expected)
        std::abort();
    return 0;
}

// Random bytes through the delimited-file reader under every flag mix and a
// few separators: each input ends in records or an SQL error, never in a
// crash or an out-of-bounds access. The reader must agree with the
// byte-at-a-time reader it replaced, its byte count must sum its fields, and
// every record read, written back and read again with the same flags, must
// give the same fields. Each input is read as single-byte text and as
// Shift_JIS, where a character's second byte may be an ASCII byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Remote/DataTransfer/ByteCsvReader.h"
#include "Remote/DataTransfer/CSVFile.h"
#include "Remote/DataTransfer/CsvTestSupport.h"

namespace {

// A reader's outcome, and what must hold of any: only the three input errors
// stop a read, and as a NUL byte is refused, the field texts sum to the byte
// count.
template <typename Reader>
Outcome readChecked(const char* data, size_t size, char separator, int flags, int skip,
                    bool onlyEmptyLinesAreNulls, const CodePageBytes& codePage) {
    const Outcome outcome = readWith<Reader>(std::string(data, size), separator, flags, skip,
                                             onlyEmptyLinesAreNulls, codePage);
    if (!outcome.error.empty()) {
        if (!std::strstr(outcome.error.c_str(), "Unterminated quoted field in record ") &&
            !std::strstr(outcome.error.c_str(), "NUL byte in record ") &&
            !std::strstr(outcome.error.c_str(), "Backslash after a character ending in byte 0x5C"))
            std::abort();
        return outcome;
    }
    uint64_t bytes = 0;
    for (const Record& record : outcome.records)
        for (const Field& field : record)
            if (field)
                bytes += field->size();
    if (outcome.atEnd.first != bytes ||
        outcome.atEnd.second != static_cast<int32_t>(outcome.records.size()))
        std::abort();
    return outcome;
}

// Every lead byte of the text is followed by a byte that can end its
// character. Text that is not whole characters of the code page (a lead byte
// before an escaped tab, say) cannot be written so that the code page reads
// it back.
bool wholeCharacters(const std::vector<Record>& records, const CodePageBytes& codePage) {
    for (const Record& record : records)
        for (const Field& field : record) {
            if (!field)
                continue;
            for (size_t i = 0; i < field->size(); ++i) {
                if (!codePage.lead[static_cast<unsigned char>((*field)[i])])
                    continue;
                if (i + 1 == field->size() ||
                    !codePage.trail[static_cast<unsigned char>((*field)[i + 1])])
                    return false;
                ++i;
            }
        }
    return true;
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
    for (const CodePageBytes* codePage : {&plainCodePage, &shiftJisBytes}) {
        Outcome outcome;
        for (const bool onlyEmptyLinesAreNulls : {true, false}) {
            outcome = readChecked<CSVFile>(text, size - 1, separator, flags, skip,
                                           onlyEmptyLinesAreNulls, *codePage);
            const Outcome reference = readChecked<ByteCsvReader>(
                text, size - 1, separator, flags, skip, onlyEmptyLinesAreNulls, *codePage);
            if (outcome.records != reference.records || outcome.counters != reference.counters ||
                outcome.error != reference.error)
                std::abort();
        }
        if (!outcome.error.empty() || !wholeCharacters(outcome.records, *codePage))
            continue;

        // Written back, the records read again as the same fields. A lone
        // null field is an empty line: a record of one field (or only such
        // lines) makes the file one column, where it reads back; when the
        // first other record is wider, it is no record.
        char* buffer = nullptr;
        size_t length = 0;
        FILE* out = open_memstream(&buffer, &length);
        {
            CSVFile file(out, separator, flags, *codePage);
            for (const Record& record : outcome.records) {
                for (const auto& field : record)
                    file.writeField(field ? field->c_str() : nullptr);
                file.endRecord(false);
            }
            file.flush();
        }
        std::fclose(out);
        const Outcome again =
            readChecked<CSVFile>(buffer, length, separator, flags, 0, true, *codePage);
        std::free(buffer);
        std::vector<Record> expected = outcome.records;
        const Record loneNull = {std::nullopt};
        const auto deciding =
            std::find_if(expected.begin(), expected.end(),
                         [&](const Record& record) { return record != loneNull; });
        if (deciding != expected.end() && deciding->size() > 1)
            std::erase(expected, loneNull);
        if (!again.error.empty() || again.records != expected)
            std::abort();
    }
    return 0;
}

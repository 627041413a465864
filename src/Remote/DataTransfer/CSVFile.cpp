// CSVFile: delimited text read record by record and written field by field.
#include "Remote/DataTransfer/CSVFile.h"

#include <cerrno>
#include <cstring>

#include "Encoding/TextErrors.h"
#include "Remote/DataTransfer/DataTransferErrors.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// Writing: the byte can stand in a field without quotes.
bool isPlain(unsigned char c, char separator, bool escapes) {
    if (c < ' ' || c > '~' || c == '"' || c == static_cast<unsigned char>(separator))
        return false;
    return !(escapes && c == '\\');
}

}  // namespace

DataFile::~DataFile() = default;

CSVFile::CSVFile(FILE* stream, char separator, int32_t flags)
    : stream(stream), separator(separator), flags(flags), line(new char[InitialLine]) {
    fieldOffsets.reserve(InitialFields);
    fieldArray.reserve(InitialFields);
}

CSVFile::~CSVFile() = default;

// ---------------------------------------------------------------- reading

int32_t CSVFile::readRecord(char*** fields) {
    if (skipCount > 0) {
        // Skipped records count for neither counter.
        while (skipCount > 0) {
            --skipCount;
            readOneRecord();
        }
        byteCount = 0;
        rowCount = 0;
    }
    const int32_t count = readOneRecord();
    if (fields)
        *fields = fieldArray.data();
    return count;
}

bool CSVFile::fillReadBuffer() {
    readPosition = 0;
    readCount = static_cast<int32_t>(std::fread(readBuffer, 1, ReadPiece, stream));
    // A failing read is no end of input: the rows after it would be lost
    // without a word.
    if (readCount < ReadPiece && std::ferror(stream))
        raiseReadFailed(errno);
    // Each byte of a piece stores at most one byte more (a carried escape);
    // the end of the input may still add a backslash and a terminator.
    growLineBuffer(readCount > 0 ? 2 * static_cast<size_t>(readCount) : 4);
    return readCount > 0;
}

void CSVFile::growLineBuffer(size_t needed) {
    if (lineCapacity - linePosition >= needed)
        return;
    size_t capacity = lineCapacity;
    while (capacity - linePosition < needed)
        capacity *= 2;
    std::unique_ptr<char[]> grown(new char[capacity]);
    std::memcpy(grown.get(), line.get(), linePosition);
    line = std::move(grown);
    lineCapacity = capacity;
}

int32_t CSVFile::readOneRecord() {
    linePosition = 0;
    fieldOffsets.clear();
    fieldArray.clear();
    state = FieldState::Start;
    fieldBegin = 0;
    quoteMark = 0;
    fieldQuoted = false;
    escapePending = false;
    bool recordStarted = false;
    bool separatorPending = false;
    const bool escapes = flags & escape;

    for (;;) {
        if (readPosition == readCount && !fillReadBuffer())
            break;
        const char c = readBuffer[readPosition++];
        if (c == '\r' || (c == '\n' && !lastWasCarriageReturn))
            ++lineEnds;
        lastWasCarriageReturn = c == '\r';

        if (state == FieldState::Start) {
            // Empty lines and the second half of a CR LF pair make no record;
            // blanks skipped by trimming do not start one either.
            if (!recordStarted && isLineEnd(c))
                continue;
            if ((flags & trimLeading) && isBlank(c) && c != separator)
                continue;
            if (!recordStarted) {
                recordStarted = true;
                ++recordsBegun;
            }
        }

        if (escapePending) {
            escapePending = false;
            const char decoded = c == 'n'                ? '\n'
                                 : c == 'r'              ? '\r'
                                 : c == 't'              ? '\t'
                                 : c == '"' || c == '\\' ? c
                                                         : 0;
            if (decoded) {
                storeChar(decoded);
                continue;
            }
            storeChar('\\');
        } else if (escapes && c == '\\') {
            escapePending = true;
            if (state != FieldState::Quoted)
                state = FieldState::Unquoted;
            continue;
        }

        if (c == '"') {
            switch (state) {
            case FieldState::Start:
                state = FieldState::Quoted;
                fieldQuoted = true;
                quoteRecord = recordsBegun;
                quoteLine = lineEnds + 1;
                continue;
            case FieldState::Quoted:
                state = FieldState::AfterQuote;
                quoteMark = linePosition;
                continue;
            case FieldState::AfterQuote:
                // A doubled quote inside a quoted field.
                storeChar('"');
                state = FieldState::Quoted;
                continue;
            case FieldState::Unquoted:
                // RFC 4180 readers take a quote inside an unquoted field as text.
                storeChar('"');
                continue;
            }
        }
        if (state == FieldState::Quoted) {
            storeChar(c);
            continue;
        }
        if (c == separator) {
            addField();
            separatorPending = true;
            state = FieldState::Start;
            continue;
        }
        if (isLineEnd(c))
            break;
        storeChar(c);
        state = FieldState::Unquoted;
    }

    if (state == FieldState::Quoted)
        raiseUnterminatedQuote(quoteRecord, quoteLine);
    if (escapePending) {
        escapePending = false;
        storeChar('\\');
    }
    if (state != FieldState::Start || separatorPending)
        addField();

    const int32_t count = static_cast<int32_t>(fieldOffsets.size());
    for (int64_t offset : fieldOffsets)
        fieldArray.push_back(offset < 0 ? nullptr : line.get() + offset);
    if (count > 0)
        ++rowCount;
    return count;
}

void CSVFile::addField() {
    if (flags & trimTrailing) {
        const size_t floor = fieldQuoted ? quoteMark : fieldBegin;
        while (linePosition > floor && isBlank(line[linePosition - 1]))
            --linePosition;
    }
    const size_t length = linePosition - fieldBegin;
    if (length == 0 && !fieldQuoted) {
        fieldOffsets.push_back(-1);
    } else {
        fieldOffsets.push_back(static_cast<int64_t>(fieldBegin));
        byteCount += length;
    }
    storeChar('\0');
    fieldBegin = linePosition;
    quoteMark = linePosition;
    fieldQuoted = false;
}

// ---------------------------------------------------------------- writing

void CSVFile::writeBytes(const char* bytes, size_t length) {
    // A full disk must not pass for a finished export.
    if (length && std::fwrite(bytes, 1, length, stream) != length)
        raiseWriteFailed(errno);
}

void CSVFile::writeField(const char* text) {
    if (!firstField)
        writeBytes(&separator, 1);
    firstField = false;
    if (!text)
        return;
    const size_t length = std::strlen(text);
    if (length == 0)
        writeBytes("\"\"", 2);
    else
        encodeField(text, length);
}

void CSVFile::encodeField(const char* text, size_t length) {
    checkedInt32(length);
    byteCount += length;
    const bool escapes = flags & escape;
    size_t plain = 0;
    while (plain < length && isPlain(static_cast<unsigned char>(text[plain]), separator, escapes))
        ++plain;
    if (plain == length && !(flags & enclose)) {
        writeBytes(text, length);
        return;
    }

    const size_t needed = 2 * length + 3;
    if (lineCapacity < needed) {
        line.reset(new char[needed]);
        lineCapacity = needed;
    }
    char* out = line.get();
    *out++ = '"';
    std::memcpy(out, text, plain);
    out += plain;
    for (size_t i = plain; i < length; ++i) {
        const char c = text[i];
        if (escapes) {
            const char code = c == '\t'               ? 't'
                              : c == '\n'             ? 'n'
                              : c == '\r'             ? 'r'
                              : c == '"' || c == '\\' ? c
                                                      : 0;
            if (code) {
                *out++ = '\\';
                *out++ = code;
                continue;
            }
        } else if (c == '"') {
            *out++ = '"';
        }
        *out++ = c;
    }
    *out++ = '"';
    writeBytes(line.get(), static_cast<size_t>(out - line.get()));
}

void CSVFile::endRecord(bool header) {
    writeBytes("\n", 1);
    ++rowCount;
    firstField = true;
    if (header) {
        rowCount = 0;
        byteCount = 0;
    }
}

int CSVFile::flush() {
    if (std::fflush(stream) != 0)
        raiseWriteFailed(errno);
    return 0;
}

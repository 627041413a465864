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

CSVFile::CSVFile(FILE* stream, char separator, int32_t flags, const CodePageBytes& codePage)
    : stream(stream),
      codePage(codePage),
      separator(separator),
      flags(flags),
      line(new char[InitialLine]) {
    // Inside quotes the separator is text; line ends stop there only to be
    // counted for error messages.
    for (unsigned char c : {'"', '\n', '\r', '\0'})
        byteClass[c] = StopsInQuotes | StopsOutside;
    if (flags & escape)
        byteClass[static_cast<unsigned char>('\\')] = StopsInQuotes | StopsOutside;
    byteClass[static_cast<unsigned char>(separator)] |= StopsOutside;
    if (codePage.asciiTrails) {
        for (int c = 0; c < 256; ++c)
            if (codePage.lead[c])
                byteClass[c] |= Lead | StopsInQuotes | StopsOutside;
    }
    fieldOffsets.reserve(InitialFields);
    fieldArray.reserve(InitialFields);
}

CSVFile::~CSVFile() = default;

// ---------------------------------------------------------------- reading

int32_t CSVFile::readRecord(char*** fields) {
    if (atInputStart) {
        atInputStart = false;
        if (skipByteOrderMark)
            skipLeadingMark();
    }
    if (skipCount > 0) {
        // Skipped records are the title lines a user sees: empty lines among
        // them are no record, and they do not decide the file's shape (the
        // first record imported does). They count for neither counter;
        // skipping ends with the input.
        while (skipCount > 0) {
            --skipCount;
            if (readOneRecord() == 0)
                skipCount = 0;
        }
        emptyLinesSeen = 0;
        byteCount = 0;
        rowCount = 0;
    }
    const int32_t count = nextRecord();
    if (fields)
        *fields = currentFields;
    return count;
}

int32_t CSVFile::nextRecord() {
    if (heldNulls > 0) {
        --heldNulls;
        ++rowCount;
        currentFields = nullRecord;
        return 1;
    }
    int32_t count = static_cast<int32_t>(fieldArray.size());
    if (recordHeld) {
        recordHeld = false;
    } else {
        count = readOneRecord();
        if (shape == Shape::Unknown && (count > 0 || onlyEmptyLinesAreNulls)) {
            // The first record decides; at the end of a file of only empty
            // lines, what the reader was told does.
            shape = count == 1 || count == 0 ? Shape::OneColumn : Shape::Wider;
            if (shape == Shape::OneColumn && emptyLinesSeen > 0) {
                heldNulls = emptyLinesSeen;
                recordsBegun += emptyLinesSeen;
                recordHeld = count > 0;
                return nextRecord();
            }
        }
    }
    if (count > 0) {
        ++rowCount;
        byteCount += recordBytes;
    }
    currentFields = fieldArray.data();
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

void CSVFile::skipLeadingMark() {
    // A spreadsheet's UTF-8 save starts with the mark; a title line or the
    // first field would hold it as text. A whole piece is read unless the
    // input is shorter, so a mark is never cut in two here.
    if (fillReadBuffer() && readCount >= 3 && std::memcmp(readBuffer, "\xEF\xBB\xBF", 3) == 0)
        readPosition = 3;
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
    fieldBegin = 0;
    quoteMark = 0;
    fieldQuoted = false;
    escapePending = false;
    recordBytes = 0;
    // The last byte stored began a character of more bytes.
    bool trailPending = false;
    // The last byte stored was a character's second byte 0x5C.
    bool backslashTrail = false;
    const bool characters = codePage.asciiTrails;
    bool recordStarted = false;
    bool fieldStarted = false;
    bool separatorPending = false;
    bool emptyLine = false;
    bool inQuotes = false;
    int quoteRun = 0;
    const bool escapes = flags & escape;

    for (;;) {
        if (readPosition == readCount && !fillReadBuffer())
            break;
        if (fieldStarted && !escapePending && !trailPending) {
            // A run of bytes that no rule looks at is copied at once.
            // (The line buffer holds a whole piece, see fillReadBuffer.)
            const uint8_t stops = inQuotes ? StopsInQuotes : StopsOutside;
            const char* run = readBuffer + readPosition;
            const char* end = readBuffer + readCount;
            const char* next = run;
            char* out = line.get() + linePosition;
            while (next < end && !(byteClass[static_cast<unsigned char>(*next)] & stops))
                *out++ = *next++;
            if (next != run) {
                const size_t length = static_cast<size_t>(next - run);
                linePosition += length;
                readPosition += static_cast<int32_t>(length);
                quoteRun = 0;
                backslashTrail = false;
                lastWasCarriageReturn = false;
                if (next == end)
                    continue;
            }
        }
        const char c = readBuffer[readPosition++];
        const bool pairsWithCarriageReturn = c == '\n' && lastWasCarriageReturn;
        if (isLineEnd(c) && !pairsWithCarriageReturn)
            ++lineEnds;
        lastWasCarriageReturn = c == '\r';
        const bool afterBackslashTrail = backslashTrail;
        backslashTrail = false;

        // The second byte of a character is text, whatever byte it is.
        if (trailPending) {
            trailPending = false;
            if (codePage.trail[static_cast<unsigned char>(c)]) {
                storeChar(c);
                quoteRun = 0;
                backslashTrail = c == '\\';
                continue;
            }
        }

        if (!fieldStarted) {
            // Empty lines (one null field in a one-column file, see the
            // header) and the second half of a CR LF pair make no record;
            // blanks skipped by trimming do not start one either.
            if (!recordStarted && isLineEnd(c)) {
                if (pairsWithCarriageReturn || shape == Shape::Wider)
                    continue;
                if (shape == Shape::Unknown) {
                    ++emptyLinesSeen;
                    continue;
                }
                ++recordsBegun;
                emptyLine = true;
                break;
            }
            if ((flags & trimLeading) && isBlank(c) && c != separator)
                continue;
            if (!recordStarted) {
                recordStarted = true;
                ++recordsBegun;
            }
            fieldStarted = true;
        }

        if (escapePending) {
            escapePending = false;
            const char decoded = c == 'n'                ? '\n'
                                 : c == 'r'              ? '\r'
                                 : c == 't'              ? '\t'
                                 : c == '"' || c == '\\' ? c
                                                         : 0;
            if (decoded) {
                // A character stands here now: a quote after it is no
                // quote right after a closing one.
                storeChar(decoded);
                quoteRun = 0;
                continue;
            }
            storeChar('\\');
        } else if (escapes && c == '\\') {
            // Earlier writers doubled a second byte 0x5C, which reads the
            // same as an escape after the character: refuse to guess.
            if (afterBackslashTrail)
                raiseBackslashAfterCharacter(recordsBegun, lineEnds + 1);
            escapePending = true;
            continue;
        }

        if (c == '"') {
            ++quoteRun;
            if (inQuotes) {
                inQuotes = false;
                quoteMark = linePosition;
                continue;
            }
            // A quote outside quotes opens them wherever it stands in the
            // field; right after a closing quote it also stands for itself.
            inQuotes = true;
            fieldQuoted = true;
            quoteRecord = recordsBegun;
            quoteLine = lineEnds + 1;
            if (quoteRun >= 2) {
                storeChar('"');
                quoteMark = fieldBegin;
            }
            continue;
        }
        quoteRun = 0;
        if (c == '\0')
            raiseNulByte(recordsBegun, lineEnds + 1);
        if (characters && (byteClass[static_cast<unsigned char>(c)] & Lead)) {
            storeChar(c);
            trailPending = true;
            continue;
        }
        if (inQuotes) {
            storeChar(c);
            continue;
        }
        if (c == separator) {
            addField();
            separatorPending = true;
            // Only leading blanks to trim need the next field's start.
            fieldStarted = !(flags & trimLeading);
            continue;
        }
        if (isLineEnd(c))
            break;
        storeChar(c);
    }

    if (inQuotes)
        raiseUnterminatedQuote(quoteRecord, quoteLine);
    if (escapePending) {
        escapePending = false;
        storeChar('\\');
    }
    // A field of only "" is an empty text, so it makes a record too.
    if (linePosition > fieldBegin || fieldQuoted || separatorPending || emptyLine)
        addField();

    const int32_t count = static_cast<int32_t>(fieldOffsets.size());
    for (int64_t offset : fieldOffsets)
        fieldArray.push_back(offset < 0 ? nullptr : line.get() + offset);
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
        recordBytes += length;
    }
    storeChar('\0');
    fieldBegin = linePosition;
    quoteMark = linePosition;
    fieldQuoted = false;
}

// ---------------------------------------------------------------- writing

void CSVFile::writeField(const char* text) {
    writeField(text, text ? std::strlen(text) : 0);
}

void CSVFile::writeField(const char* text, size_t length) {
    if (!firstField)
        record.push_back(separator);
    firstField = false;
    if (!text)
        return;
    if (length == 0)
        record.append("\"\"", 2);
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
    // Blanks at either end are quoted too: an import that trims would lose them.
    const bool blankEdge = text[0] == ' ' || text[length - 1] == ' ';
    if (plain == length && !blankEdge && !(flags & enclose)) {
        record.append(text, length);
        return;
    }

    // Room for the worst case (every byte doubled or escaped), cut back after.
    const size_t start = record.size();
    record.resize(start + 2 * length + 2);
    char* out = record.data() + start;
    *out++ = '"';
    std::memcpy(out, text, plain);
    out += plain;
    // The last bytes copied were a character whose second byte is 0x5C.
    bool backslashTrail = false;
    for (size_t i = plain; i < length; ++i) {
        const char c = text[i];
        const bool afterBackslashTrail = backslashTrail;
        backslashTrail = false;
        // A character's second byte is copied as it stands: it is no quote,
        // backslash or separator of the file.
        if (codePage.lead[static_cast<unsigned char>(c)] && i + 1 < length &&
            codePage.trail[static_cast<unsigned char>(text[i + 1])]) {
            *out++ = c;
            *out++ = text[++i];
            backslashTrail = text[i] == '\\';
            continue;
        }
        if (escapes) {
            const char code = c == '\t'               ? 't'
                              : c == '\n'             ? 'n'
                              : c == '\r'             ? 'r'
                              : c == '"' || c == '\\' ? c
                                                      : 0;
            // Right after such a character a backslash would read as the
            // doubled byte of earlier writers. A quote is doubled there and
            // a line end or tab stands as it is, inside the quotes; a
            // backslash is escaped between closed quotes, which open again
            // after it (four bytes for one, after a pair copied as two).
            if (code && afterBackslashTrail && c != '\\') {
                if (c == '"')
                    *out++ = '"';
            } else if (code) {
                const bool outside = afterBackslashTrail;
                if (outside)
                    *out++ = '"';
                *out++ = '\\';
                *out++ = code;
                if (outside)
                    *out++ = '"';
                continue;
            }
        } else if (c == '"') {
            *out++ = '"';
        }
        *out++ = c;
    }
    *out++ = '"';
    record.resize(static_cast<size_t>(out - record.data()));
}

void CSVFile::endRecord(bool header) {
    record.push_back('\n');
    // One write per record; a full disk must not pass for a finished export.
    if (std::fwrite(record.data(), 1, record.size(), stream) != record.size())
        raiseWriteFailed(errno);
    record.clear();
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

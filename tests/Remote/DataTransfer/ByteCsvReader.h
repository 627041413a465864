/*
 * Reads delimited records from a FILE stream one byte per loop step. Each record is an array of
 * pointers into one line buffer, with null for a field that has no text. The stream is read in
 * 1024-byte pieces. readOneRecord passes each byte through the rules in a fixed order: trail byte,
 * leading blank, escape, quote, NUL, lead byte, separator, line end; addField closes each field.
 * nextRecord sits on top and decides what empty lines become: they are tallied until the first
 * real record fixes the column count, and a one-column file turns them into records of one null
 * field.
 */
#pragma once
// ByteCsvReader: the delimited-file reader as it was before CSVFile learned
// to move over runs of ordinary bytes at once: one byte per step through the
// whole rule chain. Kept only as the reference of differential tests, the
// fuzz target and the reading benchmark; it reads exactly as CSVFile does.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Foundation/CodePageBytes.h"
#include "Remote/DataTransfer/DataTransferErrors.h"

class ByteCsvReader {
public:
    ByteCsvReader(FILE* stream, char separator, int32_t flags,
                  const CodePageBytes& codePage = CodePageBytes::local())
        : stream(stream),
          codePage(codePage),
          separator(separator),
          flags(flags),
          line(new char[2048]) {}

    // Skipping calls readOneRecord directly, bypassing nextRecord, so columns stays unknown. The
    // empty lines tallied while skipping are then cleared along with the counters.
    int32_t readRecord(char*** fields) {
        if (skipCount > 0) {
            // Skipped records are non-empty lines; they decide nothing.
            while (skipCount > 0) {
                --skipCount;
                readOneRecord();
            }
            emptyLines = 0;
            byteCount = 0;
            rowCount = 0;
        }
        const int32_t count = nextRecord();
        if (fields)
            *fields = current;
        return count;
    }
    uint64_t getByteCount() const { return byteCount; }
    int32_t getRowCount() const { return rowCount; }

    int32_t skipCount = 0;
    bool onlyEmptyLinesAreNulls = false;

private:
    static constexpr int32_t ReadPiece = 1024;
    static constexpr int32_t TrimLeading = 1, TrimTrailing = 2, Escape = 4;

    static bool isBlank(char c) { return c == ' ' || c == '\t'; }
    static bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

    bool fillReadBuffer() {
        readPosition = 0;
        readCount = static_cast<int32_t>(std::fread(readBuffer, 1, ReadPiece, stream));
        // A short read with ferror set is a failure, raised with errno; a short read without it is
        // the end of input.
        if (readCount < ReadPiece && std::ferror(stream))
            raiseReadFailed(errno);
        // No input byte adds more than two bytes to the line: a backslash followed by an ordinary
        // byte stores both, and a separator stores only a terminator. Twice the piece, or 4 at the
        // end of input for a final backslash and terminator, lets storeChar skip any capacity
        // check.
        growLineBuffer(readCount > 0 ? 2 * static_cast<size_t>(readCount) : 4);
        return readCount > 0;
    }

    void growLineBuffer(size_t needed) {
        if (lineCapacity - linePosition >= needed)
            return;
        size_t capacity = lineCapacity;
        // Capacity doubles until the room is enough: at 2048 with linePosition 1500 and 2048
        // needed, it becomes 4096. Fields are held as offsets, so the move breaks nothing.
        while (capacity - linePosition < needed)
            capacity *= 2;
        std::unique_ptr<char[]> grown(new char[capacity]);
        std::memcpy(grown.get(), line.get(), linePosition);
        line = std::move(grown);
        lineCapacity = capacity;
    }

    void storeChar(char c) { line[linePosition++] = c; }

    // Empty lines before the first record that is not one wait for it: a
    // record of one field makes them records of one null field.
    int32_t nextRecord() {
        if (pendingNulls > 0) {
            // Pending nulls come out first, one per call: each counts as a row but adds no bytes.
            --pendingNulls;
            ++rowCount;
            current = nulls;
            return 1;
        }
        if (pendingNulls == 0 && waiting) {
            // After the nulls comes the held-back record that fixed the one-column shape; its
            // bytes are counted now.
            waiting = false;
            ++rowCount;
            byteCount += recordBytes;
            current = fieldArray.data();
            return static_cast<int32_t>(fieldArray.size());
        }
        const int32_t count = readOneRecord();
        // The shape is fixed by the first record with fields, or by the end of input when
        // onlyEmptyLinesAreNulls is set: 1 for one field, 2 for more. For "\n\r\n\n" with that
        // flag, emptyLines is 3 (the CR LF pair counts once), giving three null records.
        if (columns == 0 && (count > 0 || onlyEmptyLinesAreNulls)) {
            columns = count > 1 ? 2 : 1;
            if (columns == 1 && emptyLines > 0) {
                pendingNulls = static_cast<int64_t>(emptyLines);
                // recordsBegun takes in the empty lines, so record numbers in later errors count
                // them.
                recordsBegun += emptyLines;
                waiting = count > 0;
                return nextRecord();
            }
        }
        if (count > 0) {
            ++rowCount;
            byteCount += recordBytes;
        }
        current = fieldArray.data();
        return count;
    }

    int32_t readOneRecord() {
        linePosition = 0;
        fieldOffsets.clear();
        fieldArray.clear();
        fieldBegin = 0;
        quoteMark = 0;
        fieldQuoted = false;
        bool escapePending = false;
        bool trailPending = false;
        bool backslashTrail = false;
        recordBytes = 0;
        bool recordStarted = false;
        bool fieldStarted = false;
        bool separatorPending = false;
        bool emptyLine = false;
        bool inQuotes = false;
        int quoteRun = 0;
        const bool escapes = flags & Escape;

        for (;;) {
            if (readPosition == readCount && !fillReadBuffer())
                break;
            const char c = readBuffer[readPosition++];
            // The LF of a CR LF pair adds no line end and is skipped on an empty line.
            // lastWasCarriageReturn outlives the record, so a pair split by a record end still
            // pairs.
            const bool pairsWithCarriageReturn = c == '\n' && lastWasCarriageReturn;
            if (c == '\r' || (c == '\n' && !lastWasCarriageReturn))
                ++lineEnds;
            lastWasCarriageReturn = c == '\r';
            const bool afterBackslashTrail = backslashTrail;
            backslashTrail = false;

            if (trailPending) {
                trailPending = false;
                // The byte after a lead byte is stored as text if it is a valid trail byte, so a
                // trail equal to the separator, a quote or a backslash does nothing. Otherwise it
                // falls through to the ordinary rules.
                if (codePage.trail[static_cast<unsigned char>(c)]) {
                    storeChar(c);
                    quoteRun = 0;
                    backslashTrail = c == '\\';
                    continue;
                }
            }

            if (!fieldStarted) {
                // A line end before any field: skipped as the LF of a pair or in a wider file,
                // tallied while the shape is unknown, and a record of its own in a one-column
                // file.
                if (!recordStarted && isLineEnd(c)) {
                    if (pairsWithCarriageReturn || columns == 2)
                        continue;
                    if (columns == 0) {
                        ++emptyLines;
                        continue;
                    }
                    ++recordsBegun;
                    emptyLine = true;
                    break;
                }
                // A leading blank is dropped unless it is the separator itself, so a tab separator
                // is never eaten.
                if ((flags & TrimLeading) && isBlank(c) && c != separator)
                    continue;
                if (!recordStarted) {
                    recordStarted = true;
                    ++recordsBegun;
                }
                fieldStarted = true;
            }

            if (escapePending) {
                escapePending = false;
                // Known escape letters decode to one byte. Any other byte keeps the backslash and
                // then passes through the ordinary rules, so a backslash before the separator
                // stores the backslash and ends the field.
                const char decoded = c == 'n'                ? '\n'
                                     : c == 'r'              ? '\r'
                                     : c == 't'              ? '\t'
                                     : c == '"' || c == '\\' ? c
                                                             : 0;
                if (decoded) {
                    storeChar(decoded);
                    quoteRun = 0;
                    continue;
                }
                storeChar('\\');
            } else if (escapes && c == '\\') {
                // A backslash right after a trail byte 0x5C is refused when escapes are on; the
                // line number is lineEnds + 1, counted from 1.
                if (afterBackslashTrail)
                    raiseBackslashAfterCharacter(recordsBegun, lineEnds + 1);
                escapePending = true;
                continue;
            }

            // Each quote toggles quoting. A quote that closes and at once reopens (quoteRun 2)
            // stores one literal quote, so "a""b" reads as a"b. quoteMark marks where a trailing
            // trim must stop.
            if (c == '"') {
                ++quoteRun;
                if (inQuotes) {
                    inQuotes = false;
                    quoteMark = linePosition;
                    continue;
                }
                inQuotes = true;
                fieldQuoted = true;
                // Where the quotes opened is kept for the unterminated-quote error.
                quoteRecord = recordsBegun;
                quoteLine = lineEnds + 1;
                if (quoteRun >= 2) {
                    storeChar('"');
                    quoteMark = fieldBegin;
                }
                continue;
            }
            quoteRun = 0;
            // A NUL is refused anywhere, in quotes and after an escape included.
            if (c == '\0')
                raiseNulByte(recordsBegun, lineEnds + 1);
            // A lead byte is stored even in quotes, and the next byte is then taken as text.
            if (codePage.lead[static_cast<unsigned char>(c)]) {
                storeChar(c);
                trailPending = true;
                continue;
            }
            if (inQuotes) {
                storeChar(c);
                continue;
            }
            // separatorPending makes sure a final empty field is still added at the line end: "a,"
            // gives "a" and null.
            if (c == separator) {
                addField();
                separatorPending = true;
                fieldStarted = false;
                continue;
            }
            if (isLineEnd(c))
                break;
            storeChar(c);
        }

        if (inQuotes)
            raiseUnterminatedQuote(quoteRecord, quoteLine);
        if (escapePending)
            storeChar('\\');
        // A last field is added when it holds text, was quoted, follows a separator, or the line
        // is an empty one-column record. Otherwise zero fields come back, meaning end of input.
        if (linePosition > fieldBegin || fieldQuoted || separatorPending || emptyLine)
            addField();

        const int32_t count = static_cast<int32_t>(fieldOffsets.size());
        // Offsets become pointers only now, when the line buffer no longer moves; -1 becomes null.
        for (int64_t offset : fieldOffsets)
            fieldArray.push_back(offset < 0 ? nullptr : line.get() + offset);
        return count;
    }

    void addField() {
        if (flags & TrimTrailing) {
            // Trailing trim never reaches before the last closing quote, so blanks inside quotes
            // survive: ` " a " ` keeps " a ".
            const size_t floor = fieldQuoted ? quoteMark : fieldBegin;
            while (linePosition > floor && isBlank(line[linePosition - 1]))
                --linePosition;
        }
        const size_t length = linePosition - fieldBegin;
        // An empty unquoted field is null; an empty quoted one is "". recordBytes counts the
        // decoded, trimmed bytes, without the terminator.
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

    FILE* stream;
    const CodePageBytes& codePage;
    char separator;
    int32_t flags;
    char readBuffer[ReadPiece];
    int32_t readCount = 0;
    int32_t readPosition = 0;
    std::unique_ptr<char[]> line;
    size_t lineCapacity = 2048;
    size_t linePosition = 0;
    std::vector<int64_t> fieldOffsets;
    std::vector<char*> fieldArray;
    size_t fieldBegin = 0;
    size_t quoteMark = 0;
    bool fieldQuoted = false;
    // Records started, counted from 1 with skipped and empty-line records included; error messages
    // use it.
    uint64_t recordsBegun = 0;
    uint64_t lineEnds = 0;
    bool lastWasCarriageReturn = false;
    uint64_t quoteRecord = 0;
    uint64_t quoteLine = 0;
    // Columns of the file: 0 not known yet, 1, or 2 for two or more.
    int columns = 0;
    // Empty lines seen while the shape is unknown; readRecord clears them after skipping.
    uint64_t emptyLines = 0;
    int64_t pendingNulls = 0;
    bool waiting = false;
    // The one-element array returned for a record of one null field.
    char* nulls[1] = {nullptr};
    char** current = nullptr;
    uint64_t recordBytes = 0;
    uint64_t byteCount = 0;
    int32_t rowCount = 0;
};

#pragma once
// CSVFile: delimited text read record by record and written field by field,
// with a configurable separator, optional trimming, optional backslash
// escapes and optional enclosing of every field. Reading, a quote opens
// quotes wherever it stands in a field and the next quote closes them; a
// quote right after a closing quote stands for one quote. So "a""b" reads
// a"b, and a""b (an empty quoted part inside the field) reads ab. Writing,
// a text that begins or ends with a blank is quoted, so that a reader that
// trims blanks keeps them.
//
// Empty lines: the writer writes a record of one null field as an empty
// line, so in a file of one column an empty line is that record; in a file
// whose records have two or more fields it is no record. The first record
// read after the skipped ones that is not an empty line decides which file
// it is; empty lines before it wait for it. Skipped records are the title
// lines a user counts: empty lines among them are no record. A file of only
// empty lines holds no record unless onlyEmptyLinesAreNulls says it is one
// column.
//
// In a code page where the second byte of a character can be an ASCII byte
// (Shift_JIS, GBK, Big5), the separator, quotes and escapes are characters:
// such a second byte is text, read and written as it stands. With escape, a
// backslash right after a character whose second byte is 0x5C is refused:
// earlier writers doubled that byte, so it cannot be told from an escape.
// The writer never puts one there: it doubles a quote there, leaves a line
// end or tab as it stands inside the quotes, and escapes a backslash between
// closed quotes, which open again after it.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/CodePageBytes.h"
#include "Remote/DataTransfer/DataFile.h"

class CSVFile : public DataFile {
public:
    // Bits of the flags argument.
    enum Flag : int32_t {
        // Reading: spaces and tabs before a field are skipped.
        trimLeading = 1,
        // Reading: spaces and tabs after a field's last closing quote are removed.
        trimTrailing = 2,
        // Reading: backslash escapes are decoded. Writing: fields that need
        // quoting escape with backslashes instead of doubled quotes.
        escape = 4,
        // Writing: every non-empty field is enclosed in quotes.
        enclose = 8,
    };

    // The stream is not owned and stays open after destruction. The file's
    // text is in the code page whose bytes are given (the local one by
    // default); they must outlive the file.
    CSVFile(FILE* stream, char separator, int32_t flags,
            const CodePageBytes& codePage = CodePageBytes::local());
    ~CSVFile() override;
    CSVFile(const CSVFile&) = delete;
    CSVFile& operator=(const CSVFile&) = delete;

    int32_t readRecord(char*** fields) override;
    void writeField(const char* text) override;
    void writeField(const char* text, size_t length) override;
    void endRecord(bool header) override;
    int flush() override;
    uint64_t getByteCount() override { return byteCount; }
    int32_t getRowCount() override { return rowCount; }

    // Bytes read from the stream per piece.
    static constexpr int32_t ReadPiece = 1024;
    // First size of the line buffer.
    static constexpr int32_t InitialLine = 2048;
    // First size of the field array.
    static constexpr int32_t InitialFields = 16;

    // Reading: a file of only empty lines holds that many records of one null
    // field (a one-column export of NULL rows) instead of none. Set when the
    // importing statement takes one column.
    bool onlyEmptyLinesAreNulls = false;
    // Reading: a UTF-8 byte order mark (EF BB BF) at the very start of the
    // input is no text. Set where the file's code page is UTF-8.
    bool skipByteOrderMark = false;

private:
    // What the file's first record that is not an empty line said.
    enum class Shape : uint8_t { Unknown, OneColumn, Wider };

    // The next record, held empty lines and the record behind them first.
    int32_t nextRecord();
    // Reads one record from the stream.
    int32_t readOneRecord();
    // Refills the read buffer; false at the end of the input.
    bool fillReadBuffer();
    // Steps over a byte order mark at the start of the input.
    void skipLeadingMark();
    // Makes room for a whole piece (each byte stores at most one more).
    void growLineBuffer(size_t needed);
    void storeChar(char c) { line[linePosition++] = c; }
    void addField();
    // Encodes one non-empty text into the record.
    void encodeField(const char* text, size_t length);

    // The file; not owned.
    FILE* stream;
    // The lead and trail bytes of the file's code page; not owned.
    const CodePageBytes& codePage;
    // Field separator.
    char separator;
    // Flag bits.
    int32_t flags;
    // Writing: no separator is due before the next field.
    bool firstField = true;
    // Writing: the encoded fields of the current record, written by endRecord.
    std::string record;

    // The last piece read from the stream, the bytes in it and the next to use.
    char readBuffer[ReadPiece];
    int32_t readCount = 0;
    int32_t readPosition = 0;

    // A record's decoded fields.
    std::unique_ptr<char[]> line;
    size_t lineCapacity = InitialLine;
    size_t linePosition = 0;

    // Reading: each field's start in the line buffer, or -1 for a null field;
    // turned into pointers once the record is complete.
    std::vector<int64_t> fieldOffsets;
    // The field array handed to the caller.
    std::vector<char*> fieldArray;

    // Line-buffer position of the current field's start.
    size_t fieldBegin = 0;
    // Trailing trim never removes at or before this position (a closing quote).
    size_t quoteMark = 0;
    bool fieldQuoted = false;
    bool escapePending = false;

    // Reading: the bytes that end a run of plain text, outside quotes and
    // inside them; every other byte is stored as it is. A lead byte begins a
    // character whose next byte is text whatever it is.
    enum ByteClass : uint8_t { StopsOutside = 1, StopsInQuotes = 2, Lead = 4 };
    uint8_t byteClass[256] = {};

    // Records begun so far, skipped ones included, and line ends consumed:
    // they name the place of an unterminated quote.
    uint64_t recordsBegun = 0;
    uint64_t lineEnds = 0;
    bool lastWasCarriageReturn = false;
    uint64_t quoteRecord = 0;
    uint64_t quoteLine = 0;

    // Reading: nothing has been read from the stream yet.
    bool atInputStart = true;
    // Reading: what the file is, the empty lines seen while that is not
    // known, the records of one null field still to hand out, and whether the
    // record in the line buffer waits behind them.
    Shape shape = Shape::Unknown;
    uint64_t emptyLinesSeen = 0;
    uint64_t heldNulls = 0;
    bool recordHeld = false;
    // The field array of a record of one null field.
    char* nullRecord[1] = {nullptr};
    // Bytes of field text in the record read last, and its field array.
    uint64_t recordBytes = 0;
    char** currentFields = nullptr;

    // Bytes of field text read or written.
    uint64_t byteCount = 0;
    // Records read or written.
    int32_t rowCount = 0;
};

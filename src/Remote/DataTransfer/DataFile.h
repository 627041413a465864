#pragma once
// DataFile: the row-oriented file a data transfer reads records from and
// writes rows to. CSVFile is the delimited-text implementation.

#include <cstddef>
#include <cstdint>

class DataFile {
public:
    virtual ~DataFile();

    // Reads one record and returns its number of fields (0 at the end of the
    // input). When fields is not null it receives the field array: terminated
    // texts, or null for a null field, valid until the next read.
    virtual int32_t readRecord(char*** fields) = 0;
    // Writes one field of the current record; a null text is a null field.
    virtual void writeField(const char* text) = 0;
    // The same for a text of length bytes, which may hold NULs.
    virtual void writeField(const char* text, size_t length) = 0;
    // Ends the current record; a header record counts for no counter.
    virtual void endRecord(bool header) = 0;
    // Flushes the stream; throws when it cannot.
    virtual int flush() = 0;
    // Bytes of field text read or written (see the implementation).
    virtual uint64_t getByteCount() = 0;
    // Records read or written.
    virtual int32_t getRowCount() = 0;

    // Leading records the next read discards.
    int32_t skipCount = 0;
};

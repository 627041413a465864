/*
 * Declares the abstract cursor that the client hands out and that ResultSetMapper wraps. Every
 * member is pure virtual, so this header fixes only the shape of the calls. Lifetime is counted
 * through addRef and release, separately from close. Each typed getter returns the value itself,
 * and wasNull is asked afterwards. Binary columns come back as a Bytes pair that borrows the
 * cursor's memory.
 */
#pragma once
// A forward-only, read-only cursor over the rows of one result set. Columns
// are numbered from 1; each getter comes in a by-name and a by-number form.

#include <cstdint>

#include "Kelvo/Export.h"

namespace Kelvo {

// These are only declared, because this header uses them solely through pointers. Temporal.h and
// ResultSetMetaData.h hold their definitions.
class ResultSetMetaData;
class Date;
class Time;
class Timestamp;
class Blob;
class Clob;

// Bytes of a column, valid until the row changes.
struct Bytes {
    // An unsigned 32-bit count, so one Bytes can describe at most 4294967295 bytes.
    uint32_t length;
    // Borrowed, not owned: the struct has no destructor, so copying a Bytes copies only the
    // pointer.
    const void* data;
};

// Each virtual is a vtable slot of an exported class. Adding, removing or reordering one shifts
// every later slot, so code built against the old layout would call the wrong member.
// ResultSetMapper overrides each one and must change in step.
class KELVO_EXPORT ResultSet {
public:
    virtual ~ResultSet();
    // Returns nothing, so the count is seen only through the result of release.
    virtual void addRef() = 0;
    // Drops one reference; at zero the result set is deleted.
    virtual int32_t release() = 0;
    virtual void close() = 0;
    virtual bool next() = 0;
    // Takes no column, so it can only report on a getter already called on the current row.
    virtual bool wasNull() = 0;
    // The text of the column; length, when asked for, receives its length.
    virtual const char* getString(int index, int32_t* length) = 0;
    virtual const char* getString(const char* name) = 0;
    virtual const char* getString(int index) = 0;
    virtual bool getBoolean(const char* name) = 0;
    virtual bool getBoolean(int index) = 0;
    virtual int8_t getByte(const char* name) = 0;
    virtual int8_t getByte(int index) = 0;
    virtual int16_t getShort(const char* name) = 0;
    virtual int16_t getShort(int index) = 0;
    virtual int32_t getInt(const char* name) = 0;
    virtual int32_t getInt(int index) = 0;
    virtual int64_t getLong(const char* name) = 0;
    virtual int64_t getLong(int index) = 0;
    virtual float getFloat(const char* name) = 0;
    virtual float getFloat(int index) = 0;
    virtual double getDouble(const char* name) = 0;
    virtual double getDouble(int index) = 0;
    // The untyped result is the same kind of decimal pointer that PreparedStatement::setBigDecimal
    // and updateBigDecimal take as const void*.
    virtual void* getBigDecimal(const char* name, int scale) = 0;
    virtual void* getBigDecimal(int index, int scale) = 0;
    virtual void* getBigDecimal(const char* name) = 0;
    virtual void* getBigDecimal(int index) = 0;
    virtual Bytes getBytes(const char* name) = 0;
    virtual Bytes getBytes(int index) = 0;
    virtual Date* getDate(const char* name) = 0;
    virtual Date* getDate(int index) = 0;
    virtual Time* getTime(const char* name) = 0;
    virtual Time* getTime(int index) = 0;
    virtual Timestamp* getTimestamp(const char* name) = 0;
    virtual Timestamp* getTimestamp(int index) = 0;
    virtual void* getWarnings() = 0;
    virtual void clearWarnings() = 0;
    virtual const char* getCursorName() = 0;
    virtual ResultSetMetaData* getMetaData() = 0;
    // Turns a name into the number that the int overloads expect; ResultSetMapper resolves a
    // GetMapper's column the same way.
    virtual int findColumn(const char* name) = 0;
    virtual bool isBeforeFirst() = 0;
    virtual bool isAfterLast() = 0;
    virtual bool isFirst() = 0;
    virtual bool isLast() = 0;
    virtual void beforeFirst() = 0;
    virtual void afterLast() = 0;
    virtual bool first() = 0;
    virtual bool last() = 0;
    virtual int getRow() = 0;
    virtual bool absolute(int row) = 0;
    virtual bool relative(int rows) = 0;
    virtual bool previous() = 0;
    virtual void setFetchDirection(int direction) = 0;
    virtual int getFetchDirection() = 0;
    virtual void setFetchSize(int rows) = 0;
    virtual int getFetchSize() = 0;
    virtual int getType() = 0;
    virtual int getConcurrency() = 0;
    virtual bool rowUpdated() = 0;
    virtual bool rowInserted() = 0;
    virtual bool rowDeleted() = 0;
    virtual void updateNull(const char* name) = 0;
    virtual void updateNull(int index) = 0;
    virtual void updateBoolean(const char* name, bool value) = 0;
    virtual void updateBoolean(int index, bool value) = 0;
    virtual void updateByte(const char* name, int8_t value) = 0;
    virtual void updateByte(int index, int8_t value) = 0;
    virtual void updateShort(const char* name, int16_t value) = 0;
    virtual void updateShort(int index, int16_t value) = 0;
    virtual void updateInt(const char* name, int32_t value) = 0;
    virtual void updateInt(int index, int32_t value) = 0;
    virtual void updateLong(const char* name, int64_t value) = 0;
    virtual void updateLong(int index, int64_t value) = 0;
    virtual void updateFloat(const char* name, float value) = 0;
    virtual void updateFloat(int index, float value) = 0;
    virtual void updateDouble(const char* name, double value) = 0;
    virtual void updateDouble(int index, double value) = 0;
    // Both decimal updates exist only in the by-number form.
    virtual void updateBigDecimal(int index, const void* value) = 0;
    virtual void updateDecimal(int index, const void* value) = 0;
    virtual void updateString(const char* name, const char* value) = 0;
    virtual void updateString(int index, const char* value) = 0;
    virtual void updateBytes(const char* name, int32_t length, const void* value) = 0;
    virtual void updateBytes(int index, int32_t length, const void* value) = 0;
    virtual void updateDate(const char* name, Date* value) = 0;
    virtual void updateDate(int index, Date* value) = 0;
    virtual void updateTime(const char* name, Time* value) = 0;
    virtual void updateTime(int index, Time* value) = 0;
    virtual void updateTimestamp(const char* name, Timestamp* value) = 0;
    virtual void updateTimestamp(int index, Timestamp* value) = 0;
    virtual void insertRow() = 0;
    virtual void updateRow() = 0;
    virtual void deleteRow() = 0;
    virtual void refreshRow() = 0;
    virtual void cancelRowUpdates() = 0;
    virtual void moveToInsertRow() = 0;
    virtual void moveToCurrentRow() = 0;
    virtual void* getStatement() = 0;
    virtual Blob* getBlob(const char* name) = 0;
    virtual Blob* getBlob(int index) = 0;
    virtual Clob* getClob(const char* name) = 0;
    virtual Clob* getClob(int index) = 0;
    virtual void updateBlob(const char* name, Blob* value) = 0;
    virtual void updateBlob(int index, Blob* value) = 0;
    virtual void updateClob(const char* name, Clob* value) = 0;
    virtual void updateClob(int index, Clob* value) = 0;
    // Row identifiers travel as untyped pointers in both directions; this header fixes neither
    // their layout nor their owner.
    virtual void* getRowId(const char* name) = 0;
    virtual void* getRowId(int index) = 0;
    virtual void updateRowId(const char* name, const void* value) = 0;
    virtual void updateRowId(int index, const void* value) = 0;
    virtual int getHoldability() = 0;
    virtual bool isClosed() = 0;
    virtual bool isRemote() = 0;
};

}  // namespace Kelvo

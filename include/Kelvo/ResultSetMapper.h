#pragma once
// A view over a result set that rewrites the values of chosen columns and
// skips rows. Each rewritten column has a GetMapper, whose mapping operations
// each return their argument unchanged unless overridden; a RowFilter decides
// which rows of the base the view shows. Nothing in the library makes these:
// an application builds them over a result set it holds.
//
//   struct Doubled : GetMapper {
//       Doubled() : GetMapper("price") {}
//       double mapDouble(double value) override { return 2 * value; }
//   };
//   Kelvo::ResultSet* view = new ResultSetMapper(rows, new Doubled, nullptr);
//   ...
//   view->release();   // destroys the mapper and gives back the view's reference to rows

#include <cstdint>

#include "Kelvo/Export.h"
#include "Kelvo/ResultSet.h"

class KELVO_EXPORT GetMapper {
public:
    // The column (by name, found as the base's findColumn finds it) it rewrites.
    explicit GetMapper(const char* columnName);
    virtual ~GetMapper();
    GetMapper(const GetMapper&) = delete;
    GetMapper& operator=(const GetMapper&) = delete;

    virtual const char* mapString(const char* value);
    virtual int8_t mapByte(int8_t value);
    virtual bool mapBoolean(bool value);
    virtual int16_t mapShort(int16_t value);
    virtual int32_t mapInt(int32_t value);
    virtual int64_t mapLong(int64_t value);
    virtual float mapFloat(float value);
    virtual double mapDouble(double value);
    virtual Kelvo::Blob* mapBlob(Kelvo::Blob* value);
    virtual Kelvo::Clob* mapClob(Kelvo::Clob* value);
    virtual Kelvo::Bytes mapBytes(Kelvo::Bytes value);
    virtual Kelvo::Date* mapDate(Kelvo::Date* value);
    virtual Kelvo::Time* mapTime(Kelvo::Time* value);
    virtual Kelvo::Timestamp* mapTimestamp(Kelvo::Timestamp* value);
    virtual void* mapDecimal(void* value);

    // The column name given at construction; empty when none was.
    const char* getColumnName() const noexcept;

private:
    char* columnName;  // own copy, NUL-terminated
};

class KELVO_EXPORT RowFilter {
public:
    virtual ~RowFilter();
    // Whether the base's current row is shown.
    virtual bool accept(Kelvo::ResultSet* base) = 0;
};

class KELVO_EXPORT ResultSetMapper : public Kelvo::ResultSet {
public:
    // Takes a reference to base and ownership of mapper and filter (either
    // may be null). A mapper naming no column of base fails with SQL error
    // -5; the mapper and the filter then stay the caller's.
    ResultSetMapper(Kelvo::ResultSet* base, GetMapper* mapper, RowFilter* filter);
    ~ResultSetMapper() override;
    ResultSetMapper(const ResultSetMapper&) = delete;
    ResultSetMapper& operator=(const ResultSetMapper&) = delete;

    // Installs mapper for the column it names, destroying that column's
    // previous mapper; SQL error -5 (mapper still the caller's) when no
    // column has the name.
    void setMapper(GetMapper* mapper);

    void addRef() override;
    int32_t release() override;
    void close() override;
    bool next() override;
    bool wasNull() override;
    const char* getString(int index, int32_t* length) override;
    const char* getString(const char* name) override;
    const char* getString(int index) override;
    bool getBoolean(const char* name) override;
    bool getBoolean(int index) override;
    int8_t getByte(const char* name) override;
    int8_t getByte(int index) override;
    int16_t getShort(const char* name) override;
    int16_t getShort(int index) override;
    int32_t getInt(const char* name) override;
    int32_t getInt(int index) override;
    int64_t getLong(const char* name) override;
    int64_t getLong(int index) override;
    float getFloat(const char* name) override;
    float getFloat(int index) override;
    double getDouble(const char* name) override;
    double getDouble(int index) override;
    void* getBigDecimal(const char* name, int scale) override;
    void* getBigDecimal(int index, int scale) override;
    void* getBigDecimal(const char* name) override;
    void* getBigDecimal(int index) override;
    Kelvo::Bytes getBytes(const char* name) override;
    Kelvo::Bytes getBytes(int index) override;
    Kelvo::Date* getDate(const char* name) override;
    Kelvo::Date* getDate(int index) override;
    Kelvo::Time* getTime(const char* name) override;
    Kelvo::Time* getTime(int index) override;
    Kelvo::Timestamp* getTimestamp(const char* name) override;
    Kelvo::Timestamp* getTimestamp(int index) override;
    void* getWarnings() override;
    void clearWarnings() override;
    const char* getCursorName() override;
    Kelvo::ResultSetMetaData* getMetaData() override;
    int findColumn(const char* name) override;
    bool isBeforeFirst() override;
    bool isAfterLast() override;
    bool isFirst() override;
    bool isLast() override;
    void beforeFirst() override;
    void afterLast() override;
    bool first() override;
    bool last() override;
    int getRow() override;
    bool absolute(int row) override;
    bool relative(int rows) override;
    bool previous() override;
    void setFetchDirection(int direction) override;
    int getFetchDirection() override;
    void setFetchSize(int rows) override;
    int getFetchSize() override;
    int getType() override;
    int getConcurrency() override;
    bool rowUpdated() override;
    bool rowInserted() override;
    bool rowDeleted() override;
    void updateNull(const char* name) override;
    void updateNull(int index) override;
    void updateBoolean(const char* name, bool value) override;
    void updateBoolean(int index, bool value) override;
    void updateByte(const char* name, int8_t value) override;
    void updateByte(int index, int8_t value) override;
    void updateShort(const char* name, int16_t value) override;
    void updateShort(int index, int16_t value) override;
    void updateInt(const char* name, int32_t value) override;
    void updateInt(int index, int32_t value) override;
    void updateLong(const char* name, int64_t value) override;
    void updateLong(int index, int64_t value) override;
    void updateFloat(const char* name, float value) override;
    void updateFloat(int index, float value) override;
    void updateDouble(const char* name, double value) override;
    void updateDouble(int index, double value) override;
    void updateBigDecimal(int index, const void* value) override;
    void updateDecimal(int index, const void* value) override;
    void updateString(const char* name, const char* value) override;
    void updateString(int index, const char* value) override;
    void updateBytes(const char* name, int32_t length, const void* value) override;
    void updateBytes(int index, int32_t length, const void* value) override;
    void updateDate(const char* name, Kelvo::Date* value) override;
    void updateDate(int index, Kelvo::Date* value) override;
    void updateTime(const char* name, Kelvo::Time* value) override;
    void updateTime(int index, Kelvo::Time* value) override;
    void updateTimestamp(const char* name, Kelvo::Timestamp* value) override;
    void updateTimestamp(int index, Kelvo::Timestamp* value) override;
    void insertRow() override;
    void updateRow() override;
    void deleteRow() override;
    void refreshRow() override;
    void cancelRowUpdates() override;
    void moveToInsertRow() override;
    void moveToCurrentRow() override;
    void* getStatement() override;
    Kelvo::Blob* getBlob(const char* name) override;
    Kelvo::Blob* getBlob(int index) override;
    Kelvo::Clob* getClob(const char* name) override;
    Kelvo::Clob* getClob(int index) override;
    void updateBlob(const char* name, Kelvo::Blob* value) override;
    void updateBlob(int index, Kelvo::Blob* value) override;
    void updateClob(const char* name, Kelvo::Clob* value) override;
    void updateClob(int index, Kelvo::Clob* value) override;
    void* getRowId(const char* name) override;
    void* getRowId(int index) override;
    void updateRowId(const char* name, const void* value) override;
    void updateRowId(int index, const void* value) override;
    int getHoldability() override;
    bool isClosed() override;
    bool isRemote() override;

private:
    // The mapper of a column number; null when out of range or not rewritten.
    GetMapper* mapperFor(int index) const;

    Kelvo::ResultSet* base;          // the result set viewed; one counted reference
    int32_t columnCount = 0;         // the base's, taken at construction
    int32_t referenceCount = 1;      // the view is deleted at 0
    GetMapper** mappers = nullptr;   // one per column, null where not rewritten; owned
    RowFilter* rowFilter = nullptr;  // owned; null shows every row
};

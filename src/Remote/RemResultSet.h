#pragma once
// A forward-only cursor over a result set the engine holds open: the rows
// that fit come with the reply that made it, further rows are fetched one
// reply at a time, and the current row is decoded into one Value per column.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Foundation/StringClass.h"
#include "Foundation/SyncObject.h"
#include "Kelvo/ResultSet.h"

class BlobImpl;
class ClobImpl;
class RemConnection;
class RemMessage;
class RemResultSetMetaData;
class SQLContext;
class Value;

class RemResultSet : public Kelvo::ResultSet {
public:
    // Reads the column count (and names when expected) from the reply, which
    // the result set keeps a reference to; null reply: an empty result set.
    RemResultSet(RemConnection* connection, int32_t handle, int32_t statementHandle,
                 RemMessage* reply, bool namesExpected);
    ~RemResultSet() override;
    RemResultSet(const RemResultSet&) = delete;
    RemResultSet& operator=(const RemResultSet&) = delete;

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

    int32_t getHandle() const noexcept { return handle; }
    int32_t getStatementHandle() const noexcept { return statementHandle; }
    int32_t getColumnCount() const noexcept { return columnCount; }
    // Names by 0-based column, for a statement that caches them across executions.
    const String& getColumnName(int32_t column) const {
        return columnNames[static_cast<size_t>(column)];
    }
    void setColumnName(int32_t column, const String& name) {
        columnNames[static_cast<size_t>(column)] = name;
    }
    // Sets wasNull and gives the column's value; SqlCode::InvalidValue for a number out of range.
    const Value& locateColumn(int index);
    // The connection has gone away: the result set is closed without a request.
    void detach() noexcept;

private:
    void checkIndex(int index) const;
    void releaseLobs() noexcept;
    // The connection's date context; null once closed.
    SQLContext* context() const;
    [[noreturn]] static void notImplemented(const char* name);

    int32_t columnCount = 0;                // 0 for an empty result set
    std::unique_ptr<String[]> columnNames;  // as the block carried them; null name: empty
    RemConnection* connection;              // not reference-counted; null once detached
    bool holdsConnection =
        false;                   // close took a counted reference on it, given back at destruction
    int32_t handle;              // engine handle; 0 once closed
    int32_t referenceCount = 1;  // deleted at 0
    bool destroying = false;     // release reached 0; the close inside must not delete again
    bool lastWasNull = false;    // the column located last was null
    std::unique_ptr<Value[]> values;  // the current row; Null before the first
    // getString's text of one column: valid while row is the current row.
    struct CachedText {
        uint64_t row = 0;  // 0: none (rows count from 1)
        const char* text = nullptr;
        int32_t length = 0;  // as getString answers it: UTF-16 units for converted text
    };
    // Terminated copies of the current row's texts, in blocks that stay in
    // place while the row lasts; emptied, not freed, by next.
    class TextArena {
    public:
        const char* copy(const char* bytes, size_t length);
        void clear() noexcept { block = used = 0; }

    private:
        std::vector<std::unique_ptr<char[]>> blocks;
        std::vector<size_t> sizes;  // of each block
        size_t block = 0;           // the block being filled
        size_t used = 0;            // bytes used in it
    };
    uint64_t rowNumber = 0;                    // rows read so far; stamps the cached texts
    std::unique_ptr<CachedText[]> textCache;   // per column
    std::unique_ptr<String[]> formattedTexts;  // converted and formatted texts per column
    TextArena textArena;                       // character values of the row, terminated
    RemMessage* reply = nullptr;               // holds the unread rows; counted reference
    RemMessage* rowReply = nullptr;            // the reply the current values point into; counted
    std::unique_ptr<RemResultSetMetaData> metaData;           // made by the first getMetaData
    std::vector<std::pair<int, BlobImpl*>> blobs;             // handed out for the current row
    std::vector<std::pair<int, ClobImpl*>> clobs;             // handed out for the current row
    SyncObject lock{SyncTrace::PlatformTableSlotsAvailable};  // only close takes it
    int32_t statementHandle;  // the statement that made it; -1 for catalogs
};

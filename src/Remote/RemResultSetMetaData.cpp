// RemResultSetMetaData: a result set's column descriptions.
#include "Remote/RemResultSetMetaData.h"

#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Remote/RemMessage.h"
#include "Remote/RemResultSet.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"

using SQLEngine::SQLError;

Kelvo::ResultSetMetaData::~ResultSetMetaData() = default;

// Reads each column description in the reply's fixed order: a count, then seven strings and five
// integers per column. The twelve-byte floor bounds the count, so a reply with 100 bytes left
// accepts at most 100 / 12 = 8 descriptions, and a count of 9 throws MalformedData before the
// array exists.
RemResultSetMetaData::RemResultSetMetaData(RemResultSet* owner, RemMessage& reply)
    : resultSet(owner) {
    // Read at full width, so that no wide count passes as a small one.
    int64_t wireCount = reply.getLong();
    // Each description takes at least twelve one-byte items; a count the
    // reply cannot hold is refused before anything is allocated.
    if (wireCount < 0 || static_cast<uint64_t>(wireCount) > reply.remaining() / 12)
        throw PlatformException(
            PlatformKind::MalformedData,
            "Invalid data stream: %lld column descriptions in a reply of %llu bytes",
            static_cast<long long>(wireCount), static_cast<unsigned long long>(reply.remaining()));
    int32_t count = static_cast<int32_t>(wireCount);
    columns = std::make_unique<Column[]>(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        Column& c = columns[static_cast<size_t>(i)];
        // The list follows the reply's order. Reordering it would shift every name into the wrong
        // field, because the strings carry no tags.
        for (String* text : {&c.catalogName, &c.schemaName, &c.tableName, &c.columnName,
                             &c.columnLabel, &c.sixthItem, &c.columnTypeName})
            *text = reply.getString();
        // The five integers come after the strings, with flags last; the bit tests in flag depend
        // on that slot.
        c.columnType = reply.getInt();
        c.displaySize = reply.getInt();
        c.precision = reply.getInt();
        c.scale = reply.getInt();
        c.flags = reply.getInt();
    }
    // This is set only after every description has been read, so a read that throws never leaves a
    // count larger than what was filled.
    columnCount = count;
}

// With columnCount 0 and no array, getColumnCount answers 0 and every indexed getter throws
// InvalidValue through column.
RemResultSetMetaData::RemResultSetMetaData(RemResultSet* owner) : resultSet(owner) {}

RemResultSetMetaData::~RemResultSetMetaData() = default;

// Takes a 1-based index: index 3 answers columns[2], and 0 or anything past columnCount throws
// InvalidValue before the array is touched.
const RemResultSetMetaData::Column& RemResultSetMetaData::column(int index) const {
    if (index < 1 || index > columnCount)
        throw SQLError(SqlCode::InvalidValue, "invalid column number (%d) for ResultSetMetaData",
                       index);
    return columns[static_cast<size_t>(index - 1)];
}

const char* RemResultSetMetaData::getTableName(int index) {
    return column(index).tableName.getString();
}
const char* RemResultSetMetaData::getColumnName(int index) {
    return column(index).columnName.getString();
}
int RemResultSetMetaData::getColumnDisplaySize(int index) {
    return column(index).displaySize;
}
int RemResultSetMetaData::getColumnType(int index) {
    return column(index).columnType;
}
const char* RemResultSetMetaData::getColumnTypeName(int index) {
    return column(index).columnTypeName.getString();
}
// This is not checked through column, so it answers 0 instead of throwing for a description made
// without a reply.
int RemResultSetMetaData::getColumnCount() {
    return columnCount;
}
int RemResultSetMetaData::getPrecision(int index) {
    return column(index).precision;
}
int RemResultSetMetaData::getScale(int index) {
    return column(index).scale;
}
bool RemResultSetMetaData::isNullable(int index) {
    // Each boolean getter tests one bit of the column's flags. With flags 0x200, bit 9 is set, so
    // isNullable is true and every other test here is false.
    return flag(index, 9);
}
bool RemResultSetMetaData::hasColumnInfo() {
    return true;
}
const char* RemResultSetMetaData::getColumnLabel(int index) {
    return column(index).columnLabel.getString();
}
bool RemResultSetMetaData::isSigned(int index) {
    return flag(index, 8);
}
bool RemResultSetMetaData::isReadOnly(int index) {
    return flag(index, 7);
}
bool RemResultSetMetaData::isWritable(int index) {
    return flag(index, 6);
}
bool RemResultSetMetaData::isDefinitelyWritable(int index) {
    return flag(index, 5);
}
bool RemResultSetMetaData::isCurrency(int index) {
    return flag(index, 4);
}
bool RemResultSetMetaData::isCaseSensitive(int index) {
    return flag(index, 3);
}
bool RemResultSetMetaData::isAutoIncrement(int index) {
    return flag(index, 2);
}
bool RemResultSetMetaData::isSearchable(int index) {
    return flag(index, 1);
}
const char* RemResultSetMetaData::getSchemaName(int index) {
    return column(index).schemaName.getString();
}
const char* RemResultSetMetaData::getCatalogName(int index) {
    return column(index).catalogName.getString();
}

// Starts from the described display size and widens it to the current row's actual length for
// variable-length types. With a described size of 10, a value of length 25 gives 25, and a value
// of length 5 gives 10. Calling locateColumn also sets the result set's wasNull and throws for a
// bad index.
int RemResultSetMetaData::getDisplaySize(int index) {
    int size = getColumnDisplaySize(index);
    // The row is consulted only when there is an owner whose handle is still above 0. The owner is
    // null for a prepare reply, and a closed result set has handle 0.
    if (resultSet && resultSet->getHandle() > 0) {
        const Value& value = resultSet->locateColumn(index);
        if (TypeUtil::isVariableLength(value.getType())) {
            uint64_t length = value.getStringLength();
            // The upper bound keeps the cast to int from wrapping for a length above INT32_MAX.
            if (length >= static_cast<uint64_t>(size) && length <= INT32_MAX)
                return static_cast<int>(length);
        }
    }
    return size;
}

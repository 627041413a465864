#pragma once
// The column descriptions of a result set, read once from a reply and then
// answered locally.

#include <cstdint>
#include <memory>

#include "Foundation/StringClass.h"
#include "Kelvo/ResultSetMetaData.h"

class RemMessage;
class RemResultSet;

class RemResultSetMetaData : public Kelvo::ResultSetMetaData {
public:
    // Reads the column descriptions that follow in the reply.
    RemResultSetMetaData(RemResultSet* resultSet, RemMessage& reply);
    // No columns: the description of a closed or empty result set.
    explicit RemResultSetMetaData(RemResultSet* resultSet);
    ~RemResultSetMetaData() override;

    const char* getTableName(int index) override;
    const char* getColumnName(int index) override;
    int getColumnDisplaySize(int index) override;
    int getColumnType(int index) override;
    const char* getColumnTypeName(int index) override;
    int getColumnCount() override;
    int getPrecision(int index) override;
    int getScale(int index) override;
    bool isNullable(int index) override;
    bool hasColumnInfo() override;
    const char* getColumnLabel(int index) override;
    bool isSigned(int index) override;
    bool isReadOnly(int index) override;
    bool isWritable(int index) override;
    bool isDefinitelyWritable(int index) override;
    bool isCurrency(int index) override;
    bool isCaseSensitive(int index) override;
    bool isAutoIncrement(int index) override;
    bool isSearchable(int index) override;
    const char* getSchemaName(int index) override;
    const char* getCatalogName(int index) override;
    int getDisplaySize(int index) override;

private:
    struct Column {
        String catalogName;
        String schemaName;
        String tableName;
        String columnName;
        String columnLabel;
        String sixthItem;  // carried by the reply, answered by nothing
        String columnTypeName;
        int32_t columnType = 0;  // the engine's type code, passed through
        int32_t displaySize = 0;
        int32_t precision = 0;
        int32_t scale = 0;
        int32_t flags = 0;  // bit 1 searchable ... bit 9 nullable
    };

    const Column& column(int index) const;
    bool flag(int index, int bit) const { return (column(index).flags >> bit) & 1; }

    RemResultSet* resultSet;            // owner; null for the descriptions of a prepare reply
    int32_t columnCount = 0;            // 0 when made without a reply
    std::unique_ptr<Column[]> columns;  // in column order
};

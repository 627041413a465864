#pragma once
// Questions about a Type answered from the fixed type table, the JDBC code
// translations, column type texts, and the type-information rows.
#include <cstdint>
#include <map>

#include "Foundation/StringClass.h"
#include "Types/Type.h"

struct TypeMetadata {
    const char* name;        // the type's own name
    const char* sqlName;     // the SQL spelling, used in every message
    int32_t jdbcType;        // JDBC type code
    int32_t variableLength;  // 1: values have a per-value length
    int32_t displaySize;     // default display width
    int32_t byteSize;        // default storage size in bytes
};

// One row of a JDBC type-information result.
struct TypeInfoRow {
    const char* typeName;  // null ends the table
    int32_t dataType;
    int32_t precision;
    const char* literalPrefix;
    const char* literalSuffix;
    const char* createParams;
    int32_t nullable;
    int32_t caseSensitive;
    int32_t searchable;
    uint8_t unsignedAttribute;
    uint8_t fixedPrecScale;
    uint8_t autoIncrement;
    const char* localTypeName;
    int32_t minimumScale;
    int32_t maximumScale;
    int32_t sqlDataType;
    int32_t sqlDatetimeSub;
    int32_t numPrecRadix;
};

namespace TypeUtil {

// Forms 1-13 give the row's name, any other its SQL name.
const char* getName(Type type, int form = 0);
int32_t getJdbcType(Type type);
int32_t getDisplaySize(Type type);
// The length when not 0 (the type is then not checked), else the row's size.
int32_t getByteSize(Type type, int32_t length);
bool isVariableLength(Type type);
// The first row with the code; SqlCode::ConversionError "unsupported JDBC type %d".
Type findJdbcType(int32_t jdbcCode);
// Through the JDBC map; SqlCode::ConversionError "Unsupported JDBC type %d".
Type fromJdbcType(int32_t jdbcCode);
const std::map<int32_t, Type>& getJdbcTypeMap();
String formatTypeName(Type type, const String& name, int32_t precision, int32_t scale,
                      int32_t displaySize);
const TypeInfoRow* getTypeInfoTable();
const TypeMetadata& getMetadata(Type type);

}  // namespace TypeUtil

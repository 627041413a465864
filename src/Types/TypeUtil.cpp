// TypeUtil: questions about a Type answered from the fixed type table.
#include "Types/TypeUtil.h"

#include <sys/types.h>

#include "Foundation/Error.h"
#include "Foundation/SQLError.h"

namespace {

// Rows are indexed by the Type number, so their order must match the enum. BlobObject repeats the
// Blob row, and WideTimestamp repeats the timestamp code with a larger byte size. Columns follow
// TypeMetadata: name, SQL name, JDBC code, variable-length flag, display size and byte size.
const TypeMetadata typeMetadata[] = {
    {"<null>", "<null>", 0, 0, 6, 0},
    {"string", "string", 12, 1, 40, 100},
    {"char", "char", 1, 0, 0, 0},
    {"varchar", "varchar", 12, 1, 0, 0},
    {"smallint", "smallint", 5, 0, 5, 2},
    {"integer", "integer", 4, 0, 11, 4},
    {"bigint", "bigint", -5, 0, 21, 8},
    {"float", "float", 6, 0, 8, 4},
    {"double", "double", 8, 0, 16, 8},
    {"date", "date", 91, 0, 16, 8},
    {"timestamp", "timestamp", 93, 0, 16, 12},
    {"time", "time", 92, 0, 16, 8},
    {"clob", "clob", 2005, 1, 40, 8},
    {"blob", "blob", 2004, 1, 40, 8},
    {"blob", "blob", 2004, 1, 40, 8},
    {"timestamp", "timestamp", 93, 0, 16, 16},
    {"clob", "clob", 2005, 1, 40, 8},
    {"numeric", "numeric", 2, 0, 21, 32},
    {"number", "number", 3, 0, 11, 8},
    {"bytes", "bytes", 2004, 1, 40, 100},
    {"binarystring", "binary", 2004, 0, 0, 0},
    {"binaryvaryingstring", "binary varying", 2004, 1, 0, 0},
    {"boolean", "boolean", 16, 0, 5, 2},
    {"", "array", 2003, 0, 0, 0},
    {"numeric", "numeric", 2, 0, 5, 0},
};
// Fails the build if a type is added or removed without its row.
static_assert(sizeof(typeMetadata) / sizeof(typeMetadata[0]) == TypeCount);

// Each row differs only in name, code, precision and one flag; every other column is the same
// constant in all rows.
#define KELVO_TYPE_INFO(name, code, precision, numeric) \
    { name, code, precision, "", "", "", 2, 0, 3, 0, 0, numeric, "", 0, 0, 0, 0, 10 }

// The all-null row ends the table, since callers of getTypeInfoTable walk until typeName is null.
const TypeInfoRow typeInfoTable[] = {
    KELVO_TYPE_INFO("BIGINT", -5, 0, 1),
    KELVO_TYPE_INFO("VARBINARY", -3, 2147483647, 0),
    KELVO_TYPE_INFO("BINARY", -2, 2147483647, 0),
    KELVO_TYPE_INFO("CHAR", 1, 2147483647, 0),
    KELVO_TYPE_INFO("NUMERIC", 2, 0, 1),
    KELVO_TYPE_INFO("NUMBER", 2, 0, 1),
    KELVO_TYPE_INFO("DECIMAL", 3, 0, 1),
    KELVO_TYPE_INFO("INTEGER", 4, 0, 1),
    KELVO_TYPE_INFO("SMALLINT", 5, 0, 1),
    KELVO_TYPE_INFO("DOUBLE", 8, 0, 1),
    KELVO_TYPE_INFO("STRING", 12, 0, 0),
    KELVO_TYPE_INFO("VARCHAR", 12, 2147483647, 0),
    KELVO_TYPE_INFO("TEXT", 12, 0, 0),
    KELVO_TYPE_INFO("NCHAR", 12, 2147483647, 0),
    KELVO_TYPE_INFO("BOOLEAN", 16, 0, 0),
    KELVO_TYPE_INFO("DATE", 91, 0, 0),
    KELVO_TYPE_INFO("TIME", 92, 2147483647, 0),
    KELVO_TYPE_INFO("TIMESTAMP", 93, 2147483647, 0),
    KELVO_TYPE_INFO("BLOB", 2004, 2147483647, 0),
    KELVO_TYPE_INFO("CLOB", 2005, 2147483647, 0),
    KELVO_TYPE_INFO("NCLOB", 2005, 2147483647, 0),
    {nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0},
};

#undef KELVO_TYPE_INFO

}  // namespace

namespace TypeUtil {

const TypeMetadata& getMetadata(Type type) {
    // The condition text is part of the error message: keep it as written.
    // clang-format off
    PRECONDITION((uint)type < sizeof(typeMetadata)/sizeof(typeMetadata[0]));
    // clang-format on
    return typeMetadata[static_cast<uint32_t>(type)];
}

const char* getName(Type type, int form) {
    const TypeMetadata& row = getMetadata(type);
    // For example, BinaryString gives "binarystring" for form 1 but "binary" for form 0. Array's
    // own name is empty.
    return form >= 1 && form <= 13 ? row.name : row.sqlName;
}

int32_t getJdbcType(Type type) {
    return getMetadata(type).jdbcType;
}

int32_t getDisplaySize(Type type) {
    return getMetadata(type).displaySize;
}

int32_t getByteSize(Type type, int32_t length) {
    // A nonzero length is returned as it stands; only 0 falls back to the table.
    return length != 0 ? length : getMetadata(type).byteSize;
}

bool isVariableLength(Type type) {
    return getMetadata(type).variableLength != 0;
}

Type findJdbcType(int32_t jdbcCode) {
    // Scans in type order and returns the first match. So 93 gives Timestamp, not WideTimestamp,
    // and 2004 gives Blob, not BlobObject or Bytes.
    for (int32_t n = 0; n < TypeCount; ++n)
        if (typeMetadata[n].jdbcType == jdbcCode)
            return static_cast<Type>(n);
    throw SQLEngine::SQLError(SqlCode::ConversionError, "unsupported JDBC type %d", jdbcCode);
}

const std::map<int32_t, Type>& getJdbcTypeMap() {
    // This map differs from the table scan. Here 2004 and 2005 give the client-side object types,
    // and several codes fold together: 7 and 6 both give Float, and -2, -3 and -4 all give
    // BinaryString.
    static const std::map<int32_t, Type> map = {
        {0, Type::Null},          {12, Type::String},       {1, Type::Char},
        {5, Type::SmallInt},      {4, Type::Integer},       {-5, Type::BigInt},
        {6, Type::Float},         {8, Type::Double},        {91, Type::Date},
        {92, Type::Time},         {2005, Type::ClobObject}, {2004, Type::BlobObject},
        {93, Type::Timestamp},    {2, Type::Numeric},       {3, Type::Number},
        {16, Type::Boolean},      {7, Type::Float},         {-1, Type::String},
        {-2, Type::BinaryString}, {-3, Type::BinaryString}, {-4, Type::BinaryString},
    };
    return map;
}

Type fromJdbcType(int32_t jdbcCode) {
    const auto& map = getJdbcTypeMap();
    const auto found = map.find(jdbcCode);
    if (found == map.end())
        throw SQLEngine::SQLError(SqlCode::ConversionError, "Unsupported JDBC type %d", jdbcCode);
    return found->second;
}

String formatTypeName(Type type, const String& name, int32_t precision, int32_t scale,
                      int32_t displaySize) {
    // A precision of zero or less means none was declared, so the bare name is used.
    if (precision <= 0)
        return name;
    switch (type) {
    case Type::Char:
    case Type::VarChar:
    case Type::BinaryString:
    case Type::BinaryVaryingString:
        return String::fromFormat("%s(%d)", name.getString(), precision);
    default:
        break;
    }
    // Other non-exact types, such as double, date or boolean, never show a precision.
    if (!isExactNumericType(type))
        return name;
    // For example, numeric with precision 10 and scale 2 gives "numeric(10,2)".
    if (scale != 0)
        return String::fromFormat("%s(%d,%d)", name.getString(), precision, scale);
    // Integer types at their default precision and display width print bare: integer with 10 and
    // 11 gives "integer", but precision 9 gives "integer(9)". ScaledNumeric keeps defaults of 0,
    // and precision is positive by now, so it always prints "name(p)".
    int32_t defaultPrecision = 0;
    int32_t defaultDisplay = 0;
    switch (type) {
    case Type::SmallInt:
        defaultPrecision = 5;
        defaultDisplay = 6;
        break;
    case Type::Integer:
        defaultPrecision = 10;
        defaultDisplay = 11;
        break;
    case Type::BigInt:
        defaultPrecision = 19;
        defaultDisplay = 21;
        break;
    case Type::ScaledNumeric:
        break;
    default:  // Numeric
        return String::fromFormat("%s(%d)", name.getString(), precision);
    }
    if (precision == defaultPrecision && displaySize == defaultDisplay)
        return String::fromFormat("%s", name.getString());
    return String::fromFormat("%s(%d)", name.getString(), precision);
}

const TypeInfoRow* getTypeInfoTable() {
    return typeInfoTable;
}

}  // namespace TypeUtil

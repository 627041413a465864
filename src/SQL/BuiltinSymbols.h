// The 163 built-in names: the empty name and 162 upper-case names of built-in
// functions, system tables, pseudo-columns and a few reserved words. Each is
// one process-wide category 0 Symbol over constant text.
#pragma once

#include <cstdint>

#include "SQL/Symbol.h"

// X(identifier, text) for the 162 named constants, in byte order of the text.
#define KELVO_BUILTIN_NAMES(X) \
    X(Abs, "ABS") \
    X(Acos, "ACOS") \
    X(Active, "ACTIVE") \
    X(Administrator, "ADMINISTRATOR") \
    X(Allsystemfields, "ALLSYSTEMFIELDS") \
    X(Allsystemtables, "ALLSYSTEMTABLES") \
    X(Asin, "ASIN") \
    X(Atan, "ATAN") \
    X(Atan2, "ATAN2") \
    X(Avg, "AVG") \
    X(BitLength, "BIT_LENGTH") \
    X(Blobref, "BLOBREF") \
    X(Ceil, "CEIL") \
    X(Ceiling, "CEILING") \
    X(Char, "CHAR") \
    X(CharacterLength, "CHARACTER_LENGTH") \
    X(CharLength, "CHAR_LENGTH") \
    X(Coalesce, "COALESCE") \
    X(Concat, "CONCAT") \
    X(ConvertTz, "CONVERT_TZ") \
    X(Cos, "COS") \
    X(Cot, "COT") \
    X(Count, "COUNT") \
    X(Creator, "CREATOR") \
    X(CurrentDate, "CURRENT_DATE") \
    X(CurrentResult, "CURRENT_RESULT") \
    X(CurrentSchema, "CURRENT_SCHEMA") \
    X(CurrentTime, "CURRENT_TIME") \
    X(CurrentTimestamp, "CURRENT_TIMESTAMP") \
    X(CurrentUser, "CURRENT_USER") \
    X(Database, "DATABASE") \
    X(Date, "DATE") \
    X(Datediff, "DATEDIFF") \
    X(Dateinterval, "DATEINTERVAL") \
    X(DateAdd, "DATE_ADD") \
    X(DateFromStr, "DATE_FROM_STR") \
    X(DateSub, "DATE_SUB") \
    X(DateToStr, "DATE_TO_STR") \
    X(Day, "DAY") \
    X(Dayofweek, "DAYOFWEEK") \
    X(Dayofyear, "DAYOFYEAR") \
    X(Dba, "DBA") \
    X(Degrees, "DEGREES") \
    X(Dependencies, "DEPENDENCIES") \
    X(Dual, "DUAL") \
    X(Era, "ERA") \
    X(Extract, "EXTRACT") \
    X(FetchStatus, "FETCH_STATUS") \
    X(Field, "FIELD") \
    X(Fields, "FIELDS") \
    X(Floor, "FLOOR") \
    X(Functions, "FUNCTIONS") \
    X(Getcommitprotocol, "GETCOMMITPROTOCOL") \
    X(Getconnectionid, "GETCONNECTIONID") \
    X(Getcontextid, "GETCONTEXTID") \
    X(Geteffectiveplatformversion, "GETEFFECTIVEPLATFORMVERSION") \
    X(Getmaxplatformversion, "GETMAXPLATFORMVERSION") \
    X(Getnodeid, "GETNODEID") \
    X(Getreleaseversion, "GETRELEASEVERSION") \
    X(Gettransactionendevent, "GETTRANSACTIONENDEVENT") \
    X(Gettransactionid, "GETTRANSACTIONID") \
    X(Gettransactionisolationlevel, "GETTRANSACTIONISOLATIONLEVEL") \
    X(Gettransactionstartevent, "GETTRANSACTIONSTARTEVENT") \
    X(Getupdatecount, "GETUPDATECOUNT") \
    X(Greatest, "GREATEST") \
    X(Hour, "HOUR") \
    X(Ifnull, "IFNULL") \
    X(Indexes, "INDEXES") \
    X(Indexname, "INDEXNAME") \
    X(IsMember, "IS_MEMBER") \
    X(Javaclasses, "JAVACLASSES") \
    X(LastInsertId, "LAST_INSERT_ID") \
    X(Lcase, "LCASE") \
    X(Least, "LEAST") \
    X(Left, "LEFT") \
    X(Length, "LENGTH") \
    X(Listagg, "LISTAGG") \
    X(Locate, "LOCATE") \
    X(Lower, "LOWER") \
    X(Ltrim, "LTRIM") \
    X(Max, "MAX") \
    X(Maxvalue, "MAXVALUE") \
    X(Millisecond, "MILLISECOND") \
    X(Min, "MIN") \
    X(Minute, "MINUTE") \
    X(Mod, "MOD") \
    X(Month, "MONTH") \
    X(Msleep, "MSLEEP") \
    X(New, "NEW") \
    X(Now, "NOW") \
    X(Nullif, "NULLIF") \
    X(ObjectPrivileges, "OBJECT_PRIVILEGES") \
    X(OctetLength, "OCTET_LENGTH") \
    X(Off, "OFF") \
    X(Old, "OLD") \
    X(On, "ON") \
    X(Partitioncriteria, "PARTITIONCRITERIA") \
    X(Partitionedtables, "PARTITIONEDTABLES") \
    X(Partitionids, "PARTITIONIDS") \
    X(Pi, "PI") \
    X(Position, "POSITION") \
    X(Pow, "POW") \
    X(Power, "POWER") \
    X(Privileges, "PRIVILEGES") \
    X(Procedurecolumns, "PROCEDURECOLUMNS") \
    X(Procedures, "PROCEDURES") \
    X(Properties, "PROPERTIES") \
    X(Public, "PUBLIC") \
    X(Quarter, "QUARTER") \
    X(Quotename, "QUOTENAME") \
    X(Radians, "RADIANS") \
    X(Rand, "RAND") \
    X(RecordNumber, "RECORD_NUMBER") \
    X(Replace, "REPLACE") \
    X(Replicate, "REPLICATE") \
    X(Reverse, "REVERSE") \
    X(Right, "RIGHT") \
    X(Round, "ROUND") \
    X(Rownum, "ROWNUM") \
    X(RowNumber, "ROW_NUMBER") \
    X(Rtrim, "RTRIM") \
    X(Schema, "SCHEMA") \
    X(Schemas, "SCHEMAS") \
    X(ScopeIdentity, "SCOPE_IDENTITY") \
    X(Second, "SECOND") \
    X(Sequences, "SEQUENCES") \
    X(Sin, "SIN") \
    X(Sqrt, "SQRT") \
    X(Substr, "SUBSTR") \
    X(Substring, "SUBSTRING") \
    X(SubstringIndex, "SUBSTRING_INDEX") \
    X(SubstrIndex, "SUBSTR_INDEX") \
    X(Sum, "SUM") \
    X(Sysdate, "SYSDATE") \
    X(System, "SYSTEM") \
    X(Tableconstraints, "TABLECONSTRAINTS") \
    X(Tablename, "TABLENAME") \
    X(Tables, "TABLES") \
    X(Tan, "TAN") \
    X(Traceschema, "TRACESCHEMA") \
    X(Tracetable, "TRACETABLE") \
    X(Triggers, "TRIGGERS") \
    X(TriggerType, "TRIGGER_TYPE") \
    X(Trim, "TRIM") \
    X(Typeof, "TYPEOF") \
    X(Ucase, "UCASE") \
    X(Unicode, "UNICODE") \
    X(Unique, "UNIQUE") \
    X(Unknown, "UNKNOWN") \
    X(Upper, "UPPER") \
    X(User, "USER") \
    X(Userroles, "USERROLES") \
    X(Users, "USERS") \
    X(Values, "VALUES") \
    X(Version, "VERSION") \
    X(Week, "WEEK") \
    X(Weekofmonth, "WEEKOFMONTH") \
    X(Weekofyear, "WEEKOFYEAR") \
    X(Year, "YEAR") \
    X(RecordId, "_RECORD_ID") \
    X(RecordSequence, "_RECORD_SEQUENCE") \
    X(RecordTransactionid, "_RECORD_TRANSACTIONID")

// Each name's value is its index into both the built-in text list and the symbol storage in
// BuiltinSymbols.cpp, and builtinSymbol turns it into that index with a plain cast to int32_t. The
// underlying type is int32_t so that this cast is exact.
enum class BuiltinName : int32_t {
    // Its text is the empty string, the first element of the text list. resolveTableReference uses
    // it as the schema when a hint names a table alone.
    Empty = 0,  // the empty name: stands for an absent schema
// The X-macro expands each entry to its identifier followed by a comma, so the enumerators follow
// Empty in list order: Abs is 1, Acos is 2, and the last entry is builtinNameCount - 1. The same
// list also expands to the texts, so a name's value and its text always share an index. Inserting
// a name in the middle of the list renumbers every name after it.
#define KELVO_BUILTIN_ENUM(identifier, text) identifier,
    // Byte order means plain unsigned comparison of the texts, not alphabetic order by word.
    // CHARACTER_LENGTH comes before CHAR_LENGTH because 'A' (0x41) sorts below '_' (0x5F), and the
    // three names that start with an underscore come last.
    KELVO_BUILTIN_NAMES(KELVO_BUILTIN_ENUM)
#undef KELVO_BUILTIN_ENUM
};

// This count is written by hand, not derived from the list, and must equal one (for Empty) plus
// the number of X entries. It sizes both the text array and the symbol storage in
// BuiltinSymbols.cpp, whose constructor builds one Symbol for each index from 0 up to this count,
// so the text array must supply a text for every one of those indexes. A list longer than the
// count does not compile there.
inline constexpr int32_t builtinNameCount = 163;

// The constant; code takes a counted reference (RefPtr) when it keeps it.
// Built on first use and never destroyed, so no start-up order matters.
Symbol& builtinSymbol(BuiltinName name) noexcept;

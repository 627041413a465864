// Members of the result-set interface that this library does not offer: a
// cursor here only moves forward and never changes rows.
#include "Foundation/SQLError.h"
#include "Remote/RemResultSet.h"

// Being [[noreturn]], this lets every non-void stub below end without a return. Each one throws
// NotImplemented with its own member name in the message, whatever state the result set is in,
// even after close.
void RemResultSet::notImplemented(const char* name) {
    throw SQLEngine::SQLError(SqlCode::NotImplemented, "ResultSet::%s is not implemented", name);
}

// The scale argument is ignored, and the name overloads never call findColumn, so no lookup or
// index check happens before the throw. All four overloads give the same message.
void* RemResultSet::getBigDecimal(const char*, int) {
    notImplemented("getBigDecimal");
}
void* RemResultSet::getBigDecimal(int, int) {
    notImplemented("getBigDecimal");
}
void* RemResultSet::getBigDecimal(const char*) {
    notImplemented("getBigDecimal");
}
void* RemResultSet::getBigDecimal(int) {
    notImplemented("getBigDecimal");
}
// There is no warning list to read or clear, so both members throw instead of answering empty.
void* RemResultSet::getWarnings() {
    notImplemented("getWarnings");
}
void RemResultSet::clearWarnings() {
    notImplemented("clearWarnings");
}
const char* RemResultSet::getCursorName() {
    notImplemented("getCursorName");
}
// The position queries throw rather than answer; a caller can follow the cursor only through
// next's return value.
bool RemResultSet::isBeforeFirst() {
    notImplemented("isBeforeFirst");
}
bool RemResultSet::isAfterLast() {
    notImplemented("isAfterLast");
}
bool RemResultSet::isFirst() {
    notImplemented("isFirst");
}
bool RemResultSet::isLast() {
    notImplemented("isLast");
}
// Every repositioning member throws, since the cursor moves only forward, one row per next.
void RemResultSet::beforeFirst() {
    notImplemented("beforeFirst");
}
void RemResultSet::afterLast() {
    notImplemented("afterLast");
}
bool RemResultSet::first() {
    notImplemented("first");
}
bool RemResultSet::last() {
    notImplemented("last");
}
int RemResultSet::getRow() {
    notImplemented("getRow");
}
bool RemResultSet::absolute(int) {
    notImplemented("absolute");
}
bool RemResultSet::relative(int) {
    notImplemented("relative");
}
bool RemResultSet::previous() {
    notImplemented("previous");
}
// Direction and fetch size cannot be set or read: how many rows arrive per reply is decided by the
// reply, not by this object.
void RemResultSet::setFetchDirection(int) {
    notImplemented("setFetchDirection");
}
int RemResultSet::getFetchDirection() {
    notImplemented("getFetchDirection");
}
void RemResultSet::setFetchSize(int) {
    notImplemented("setFetchSize");
}
int RemResultSet::getFetchSize() {
    notImplemented("getFetchSize");
}
// Type and concurrency are not reported even though the cursor is forward-only and read-only.
int RemResultSet::getType() {
    notImplemented("getType");
}
int RemResultSet::getConcurrency() {
    notImplemented("getConcurrency");
}
// Rows never change through this cursor, so these queries have nothing to report and throw.
bool RemResultSet::rowUpdated() {
    notImplemented("rowUpdated");
}
bool RemResultSet::rowInserted() {
    notImplemented("rowInserted");
}
bool RemResultSet::rowDeleted() {
    notImplemented("rowDeleted");
}
// Each update member, by name or by index, throws before looking at its arguments, so a null name
// or pointer raises the same error.
void RemResultSet::updateNull(const char*) {
    notImplemented("updateNull");
}
void RemResultSet::updateNull(int) {
    notImplemented("updateNull");
}
void RemResultSet::updateBoolean(const char*, bool) {
    notImplemented("updateBoolean");
}
void RemResultSet::updateBoolean(int, bool) {
    notImplemented("updateBoolean");
}
void RemResultSet::updateByte(const char*, int8_t) {
    notImplemented("updateByte");
}
void RemResultSet::updateByte(int, int8_t) {
    notImplemented("updateByte");
}
void RemResultSet::updateShort(const char*, int16_t) {
    notImplemented("updateShort");
}
void RemResultSet::updateShort(int, int16_t) {
    notImplemented("updateShort");
}
void RemResultSet::updateInt(const char*, int32_t) {
    notImplemented("updateInt");
}
void RemResultSet::updateInt(int, int32_t) {
    notImplemented("updateInt");
}
void RemResultSet::updateLong(const char*, int64_t) {
    notImplemented("updateLong");
}
void RemResultSet::updateLong(int, int64_t) {
    notImplemented("updateLong");
}
void RemResultSet::updateFloat(const char*, float) {
    notImplemented("updateFloat");
}
void RemResultSet::updateFloat(int, float) {
    notImplemented("updateFloat");
}
void RemResultSet::updateDouble(const char*, double) {
    notImplemented("updateDouble");
}
void RemResultSet::updateDouble(int, double) {
    notImplemented("updateDouble");
}
void RemResultSet::updateBigDecimal(int, const void*) {
    notImplemented("updateBigDecimal");
}
void RemResultSet::updateDecimal(int, const void*) {
    notImplemented("updateDecimal");
}
void RemResultSet::updateString(const char*, const char*) {
    notImplemented("updateString");
}
void RemResultSet::updateString(int, const char*) {
    notImplemented("updateString");
}
void RemResultSet::updateBytes(const char*, int32_t, const void*) {
    notImplemented("updateBytes");
}
void RemResultSet::updateBytes(int, int32_t, const void*) {
    notImplemented("updateBytes");
}
void RemResultSet::updateDate(const char*, Kelvo::Date*) {
    notImplemented("updateDate");
}
void RemResultSet::updateDate(int, Kelvo::Date*) {
    notImplemented("updateDate");
}
void RemResultSet::updateTime(const char*, Kelvo::Time*) {
    notImplemented("updateTime");
}
void RemResultSet::updateTime(int, Kelvo::Time*) {
    notImplemented("updateTime");
}
void RemResultSet::updateTimestamp(const char*, Kelvo::Timestamp*) {
    notImplemented("updateTimestamp");
}
void RemResultSet::updateTimestamp(int, Kelvo::Timestamp*) {
    notImplemented("updateTimestamp");
}
// The row-changing and insert-row members throw alike, and no state is altered first.
void RemResultSet::insertRow() {
    notImplemented("insertRow");
}
void RemResultSet::updateRow() {
    notImplemented("updateRow");
}
void RemResultSet::deleteRow() {
    notImplemented("deleteRow");
}
void RemResultSet::refreshRow() {
    notImplemented("refreshRow");
}
void RemResultSet::cancelRowUpdates() {
    notImplemented("cancelRowUpdates");
}
void RemResultSet::moveToInsertRow() {
    notImplemented("moveToInsertRow");
}
void RemResultSet::moveToCurrentRow() {
    notImplemented("moveToCurrentRow");
}
// The statement is not handed out; its handle is available through getStatementHandle, which is -1
// for catalog results.
void* RemResultSet::getStatement() {
    notImplemented("getStatement");
}
// Large objects are read-only here: getBlob and getClob hand them out, but these updates throw.
void RemResultSet::updateBlob(const char*, Kelvo::Blob*) {
    notImplemented("updateBlob");
}
void RemResultSet::updateBlob(int, Kelvo::Blob*) {
    notImplemented("updateBlob");
}
void RemResultSet::updateClob(const char*, Kelvo::Clob*) {
    notImplemented("updateClob");
}
void RemResultSet::updateClob(int, Kelvo::Clob*) {
    notImplemented("updateClob");
}
// Row identifiers are neither read nor written.
void* RemResultSet::getRowId(const char*) {
    notImplemented("getRowId");
}
void* RemResultSet::getRowId(int) {
    notImplemented("getRowId");
}
void RemResultSet::updateRowId(const char*, const void*) {
    notImplemented("updateRowId");
}
void RemResultSet::updateRowId(int, const void*) {
    notImplemented("updateRowId");
}
// Holdability is not reported either.
int RemResultSet::getHoldability() {
    notImplemented("getHoldability");
}
// This throws as well, at any point in the result set's life, so whether the set is closed cannot
// be asked through this member.
bool RemResultSet::isClosed() {
    notImplemented("isClosed");
}

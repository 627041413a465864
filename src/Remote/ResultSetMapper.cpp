// ResultSetMapper: a view over a result set with per-column mappers and a row filter.
#include "Kelvo/ResultSetMapper.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "Foundation/Error.h"
#include "Foundation/RefPtr.h"
#include "Kelvo/ResultSetMetaData.h"

using Kelvo::Blob;
using Kelvo::Bytes;
using Kelvo::Clob;
using Kelvo::Date;
using Kelvo::ResultSet;
using Kelvo::ResultSetMetaData;
using Kelvo::Time;
using Kelvo::Timestamp;

namespace {

// The mapper's operation applied to the base's answer, or the answer itself
// for a column that is not rewritten.
template <typename Value, typename Read>
Value mapped(GetMapper* mapper, Value (GetMapper::*map)(Value), Read read) {
    // The base is always read first, so its wasNull state describes this column whether or not a
    // mapper rewrites the value; a null mapper leaves the value untouched.
    Value value = read();
    return mapper ? (mapper->*map)(value) : value;
}

}  // namespace

// A null name is stored as an empty string; the copy includes the terminator, and a failed
// allocation throws std::bad_alloc.
GetMapper::GetMapper(const char* name) {
    const char* text = name ? name : "";
    size_t size = std::strlen(text) + 1;
    columnName = static_cast<char*>(std::malloc(size));
    if (!columnName)
        throw std::bad_alloc();
    std::memcpy(columnName, text, size);
}

GetMapper::~GetMapper() {
    // Frees with free because the name was allocated with malloc.
    std::free(columnName);
}

const char* GetMapper::getColumnName() const noexcept {
    return columnName;
}

// Every default returns its input unchanged, so a mapper that rewrites none of these leaves its
// column reading as the base does.
const char* GetMapper::mapString(const char* value) {
    return value;
}
int8_t GetMapper::mapByte(int8_t value) {
    return value;
}
bool GetMapper::mapBoolean(bool value) {
    return value;
}
int16_t GetMapper::mapShort(int16_t value) {
    return value;
}
int32_t GetMapper::mapInt(int32_t value) {
    return value;
}
int64_t GetMapper::mapLong(int64_t value) {
    return value;
}
float GetMapper::mapFloat(float value) {
    return value;
}
double GetMapper::mapDouble(double value) {
    return value;
}
Blob* GetMapper::mapBlob(Blob* value) {
    return value;
}
Clob* GetMapper::mapClob(Clob* value) {
    return value;
}
Bytes GetMapper::mapBytes(Bytes value) {
    return value;
}
Date* GetMapper::mapDate(Date* value) {
    return value;
}
Time* GetMapper::mapTime(Time* value) {
    return value;
}
Timestamp* GetMapper::mapTimestamp(Timestamp* value) {
    return value;
}
void* GetMapper::mapDecimal(void* value) {
    return value;
}

// Filters are deleted through a RowFilter pointer by the view's destructor.
RowFilter::~RowFilter() = default;

// The destructor releases base exactly once, so the view must hold one reference on it for its
// whole life.
ResultSetMapper::ResultSetMapper(ResultSet* resultSet, GetMapper* mapper, RowFilter* filter)
    : base(resultSet) {
    ASSERT(base);
    // The view's reference on the base. Until the view is whole, a failure
    // gives it back, and the array; the mapper and the filter stay the caller's.
    RefPtr<ResultSet> heldBase(base);
    // The mapper array is sized from the base's metadata, and columnCount bounds every later index
    // check.
    columnCount = base->getMetaData()->getColumnCount();
    // The trailing () value-initializes every slot to null, so columns without a mapper pass
    // straight through mapped.
    std::unique_ptr<GetMapper*[]> heldMappers(new GetMapper*[static_cast<size_t>(columnCount)]());
    mappers = heldMappers.get();
    // The first mapper goes into the slot of the column its name finds through the base.
    if (mapper)
        setMapper(mapper);
    rowFilter = filter;
    // Nothing below can throw, so both guards give up their hold and the view now owns the array
    // and the base reference.
    heldMappers.release();
    heldBase.detach();
}

// Deletes every column's mapper and the filter, so each must come from new and belong to this view
// alone; the base's reference is released last.
ResultSetMapper::~ResultSetMapper() {
    for (int32_t i = 0; i < columnCount; ++i)
        delete mappers[i];
    delete[] mappers;
    delete rowFilter;
    base->release();
}

// Finds the slot by the mapper's own column name through the base. A mapper already in that slot
// is deleted and replaced; setting the same pointer again keeps it alive. Example: a mapper named
// for the third column lands in mappers[2].
void ResultSetMapper::setMapper(GetMapper* mapper) {
    int index = findColumn(mapper->getColumnName());
    ASSERT_MSG(index >= 1 && index <= columnCount, "findColumn answered a column of the base");
    GetMapper*& slot = mappers[index - 1];
    if (slot != mapper)
        delete slot;
    slot = mapper;
}

// Indexes are 1-based; outside 1 to columnCount the answer is null, so the get goes to the base
// unmapped and the base deals with the bad index.
GetMapper* ResultSetMapper::mapperFor(int index) const {
    ASSERT(base);
    return index >= 1 && index <= columnCount ? mappers[index - 1] : nullptr;
}

void ResultSetMapper::addRef() {
    ++referenceCount;
}

int32_t ResultSetMapper::release() {
    // The destructor does the base release, so the view's last release also drops its base
    // reference.
    if (--referenceCount > 0)
        return referenceCount;
    delete this;
    return 0;
}

void ResultSetMapper::close() {
    // Only the base closes; mappers and the filter live until the view's last release.
    base->close();
}

bool ResultSetMapper::next() {
    // Rows the filter rejects are skipped until one is accepted or the base runs out. The filter
    // is handed the base, so it reads unmapped values. Example: base rows 1 to 5 and a filter
    // accepting even rows; the first call stops on row 2, the second on row 4, the third returns
    // false.
    bool found = base->next();
    while (found && rowFilter && !rowFilter->accept(base))
        found = base->next();
    return found;
}

bool ResultSetMapper::wasNull() {
    // Reports the base's null state for the raw value, not whether a mapper returned null.
    return base->wasNull();
}
const char* ResultSetMapper::getString(int index, int32_t* length) {
    // The form with a length bypasses the mapper.
    return base->getString(index, length);
}
const char* ResultSetMapper::getString(const char* name) {
    // Named getters resolve the name through the base and then take the index path, so a mapper
    // applies whether the column is named or numbered.
    return getString(base->findColumn(name));
}
const char* ResultSetMapper::getString(int index) {
    return mapped(mapperFor(index), &GetMapper::mapString, [&] { return base->getString(index); });
}
bool ResultSetMapper::getBoolean(const char* name) {
    return getBoolean(base->findColumn(name));
}
bool ResultSetMapper::getBoolean(int index) {
    return mapped(mapperFor(index), &GetMapper::mapBoolean,
                  [&] { return base->getBoolean(index); });
}
int8_t ResultSetMapper::getByte(const char* name) {
    return getByte(base->findColumn(name));
}
int8_t ResultSetMapper::getByte(int index) {
    return mapped(mapperFor(index), &GetMapper::mapByte, [&] { return base->getByte(index); });
}
int16_t ResultSetMapper::getShort(const char* name) {
    return getShort(base->findColumn(name));
}
int16_t ResultSetMapper::getShort(int index) {
    return mapped(mapperFor(index), &GetMapper::mapShort, [&] { return base->getShort(index); });
}
int32_t ResultSetMapper::getInt(const char* name) {
    return getInt(base->findColumn(name));
}
int32_t ResultSetMapper::getInt(int index) {
    return mapped(mapperFor(index), &GetMapper::mapInt, [&] { return base->getInt(index); });
}
int64_t ResultSetMapper::getLong(const char* name) {
    return getLong(base->findColumn(name));
}
int64_t ResultSetMapper::getLong(int index) {
    return mapped(mapperFor(index), &GetMapper::mapLong, [&] { return base->getLong(index); });
}
float ResultSetMapper::getFloat(const char* name) {
    return getFloat(base->findColumn(name));
}
float ResultSetMapper::getFloat(int index) {
    return mapped(mapperFor(index), &GetMapper::mapFloat, [&] { return base->getFloat(index); });
}
double ResultSetMapper::getDouble(const char* name) {
    return getDouble(base->findColumn(name));
}
double ResultSetMapper::getDouble(int index) {
    return mapped(mapperFor(index), &GetMapper::mapDouble, [&] { return base->getDouble(index); });
}
void* ResultSetMapper::getBigDecimal(const char* name, int scale) {
    return getBigDecimal(base->findColumn(name), scale);
}
void* ResultSetMapper::getBigDecimal(int index, int scale) {
    return mapped(mapperFor(index), &GetMapper::mapDecimal,
                  [&] { return base->getBigDecimal(index, scale); });
}
// Unmapped, unlike the form with a scale above; both scaleless forms go straight to the base.
void* ResultSetMapper::getBigDecimal(const char* name) {
    return base->getBigDecimal(name);
}
void* ResultSetMapper::getBigDecimal(int index) {
    return base->getBigDecimal(index);
}
Bytes ResultSetMapper::getBytes(const char* name) {
    return getBytes(base->findColumn(name));
}
Bytes ResultSetMapper::getBytes(int index) {
    return mapped(mapperFor(index), &GetMapper::mapBytes, [&] { return base->getBytes(index); });
}
Date* ResultSetMapper::getDate(const char* name) {
    return getDate(base->findColumn(name));
}
Date* ResultSetMapper::getDate(int index) {
    return mapped(mapperFor(index), &GetMapper::mapDate, [&] { return base->getDate(index); });
}
Time* ResultSetMapper::getTime(const char* name) {
    return getTime(base->findColumn(name));
}
Time* ResultSetMapper::getTime(int index) {
    return mapped(mapperFor(index), &GetMapper::mapTime, [&] { return base->getTime(index); });
}
Timestamp* ResultSetMapper::getTimestamp(const char* name) {
    return getTimestamp(base->findColumn(name));
}
Timestamp* ResultSetMapper::getTimestamp(int index) {
    return mapped(mapperFor(index), &GetMapper::mapTimestamp,
                  [&] { return base->getTimestamp(index); });
}
void* ResultSetMapper::getWarnings() {
    return base->getWarnings();
}
void ResultSetMapper::clearWarnings() {
    base->clearWarnings();
}
const char* ResultSetMapper::getCursorName() {
    return base->getCursorName();
}
ResultSetMetaData* ResultSetMapper::getMetaData() {
    // The metadata is the base's, so it describes the columns as stored, before any mapper.
    return base->getMetaData();
}
int ResultSetMapper::findColumn(const char* name) {
    // setMapper relies on this lookup answering a 1-based index within the base's columns.
    return base->findColumn(name);
}
bool ResultSetMapper::isBeforeFirst() {
    return base->isBeforeFirst();
}
bool ResultSetMapper::isAfterLast() {
    return base->isAfterLast();
}
bool ResultSetMapper::isFirst() {
    return base->isFirst();
}
bool ResultSetMapper::isLast() {
    return base->isLast();
}
void ResultSetMapper::beforeFirst() {
    base->beforeFirst();
}
void ResultSetMapper::afterLast() {
    base->afterLast();
}
bool ResultSetMapper::first() {
    // Positioning goes straight to the base and skips the filter, so first, last, absolute,
    // relative and previous can land on rows that next would pass over.
    return base->first();
}
bool ResultSetMapper::last() {
    return base->last();
}
int ResultSetMapper::getRow() {
    // The row number is the base's and counts rows the filter rejects.
    return base->getRow();
}
bool ResultSetMapper::absolute(int row) {
    return base->absolute(row);
}
bool ResultSetMapper::relative(int rows) {
    return base->relative(rows);
}
bool ResultSetMapper::previous() {
    return base->previous();
}
void ResultSetMapper::setFetchDirection(int direction) {
    base->setFetchDirection(direction);
}
int ResultSetMapper::getFetchDirection() {
    return base->getFetchDirection();
}
void ResultSetMapper::setFetchSize(int rows) {
    base->setFetchSize(rows);
}
int ResultSetMapper::getFetchSize() {
    return base->getFetchSize();
}
int ResultSetMapper::getType() {
    return base->getType();
}
int ResultSetMapper::getConcurrency() {
    return base->getConcurrency();
}
bool ResultSetMapper::rowUpdated() {
    return base->rowUpdated();
}
bool ResultSetMapper::rowInserted() {
    return base->rowInserted();
}
bool ResultSetMapper::rowDeleted() {
    return base->rowDeleted();
}
void ResultSetMapper::updateNull(const char* name) {
    // Updates write to the base without passing through any mapper.
    base->updateNull(name);
}
void ResultSetMapper::updateNull(int index) {
    base->updateNull(index);
}
void ResultSetMapper::updateBoolean(const char* name, bool value) {
    base->updateBoolean(name, value);
}
void ResultSetMapper::updateBoolean(int index, bool value) {
    base->updateBoolean(index, value);
}
void ResultSetMapper::updateByte(const char* name, int8_t value) {
    base->updateByte(name, value);
}
void ResultSetMapper::updateByte(int index, int8_t value) {
    base->updateByte(index, value);
}
void ResultSetMapper::updateShort(const char* name, int16_t value) {
    base->updateShort(name, value);
}
void ResultSetMapper::updateShort(int index, int16_t value) {
    base->updateShort(index, value);
}
void ResultSetMapper::updateInt(const char* name, int32_t value) {
    base->updateInt(name, value);
}
void ResultSetMapper::updateInt(int index, int32_t value) {
    base->updateInt(index, value);
}
void ResultSetMapper::updateLong(const char* name, int64_t value) {
    base->updateLong(name, value);
}
void ResultSetMapper::updateLong(int index, int64_t value) {
    base->updateLong(index, value);
}
void ResultSetMapper::updateFloat(const char* name, float value) {
    base->updateFloat(name, value);
}
void ResultSetMapper::updateFloat(int index, float value) {
    base->updateFloat(index, value);
}
void ResultSetMapper::updateDouble(const char* name, double value) {
    base->updateDouble(name, value);
}
void ResultSetMapper::updateDouble(int index, double value) {
    base->updateDouble(index, value);
}
void ResultSetMapper::updateBigDecimal(int index, const void* value) {
    base->updateBigDecimal(index, value);
}
void ResultSetMapper::updateDecimal(int index, const void* value) {
    base->updateDecimal(index, value);
}
void ResultSetMapper::updateString(const char* name, const char* value) {
    base->updateString(name, value);
}
void ResultSetMapper::updateString(int index, const char* value) {
    base->updateString(index, value);
}
void ResultSetMapper::updateBytes(const char* name, int32_t length, const void* value) {
    base->updateBytes(name, length, value);
}
void ResultSetMapper::updateBytes(int index, int32_t length, const void* value) {
    base->updateBytes(index, length, value);
}
void ResultSetMapper::updateDate(const char* name, Date* value) {
    base->updateDate(name, value);
}
void ResultSetMapper::updateDate(int index, Date* value) {
    base->updateDate(index, value);
}
void ResultSetMapper::updateTime(const char* name, Time* value) {
    base->updateTime(name, value);
}
void ResultSetMapper::updateTime(int index, Time* value) {
    base->updateTime(index, value);
}
void ResultSetMapper::updateTimestamp(const char* name, Timestamp* value) {
    base->updateTimestamp(name, value);
}
void ResultSetMapper::updateTimestamp(int index, Timestamp* value) {
    base->updateTimestamp(index, value);
}
void ResultSetMapper::insertRow() {
    base->insertRow();
}
void ResultSetMapper::updateRow() {
    base->updateRow();
}
void ResultSetMapper::deleteRow() {
    base->deleteRow();
}
void ResultSetMapper::refreshRow() {
    base->refreshRow();
}
void ResultSetMapper::cancelRowUpdates() {
    base->cancelRowUpdates();
}
void ResultSetMapper::moveToInsertRow() {
    base->moveToInsertRow();
}
void ResultSetMapper::moveToCurrentRow() {
    base->moveToCurrentRow();
}
void* ResultSetMapper::getStatement() {
    return base->getStatement();
}
Blob* ResultSetMapper::getBlob(const char* name) {
    return getBlob(base->findColumn(name));
}
Blob* ResultSetMapper::getBlob(int index) {
    // Blob and Clob reads are mapped like the scalar getters.
    return mapped(mapperFor(index), &GetMapper::mapBlob, [&] { return base->getBlob(index); });
}
Clob* ResultSetMapper::getClob(const char* name) {
    return getClob(base->findColumn(name));
}
Clob* ResultSetMapper::getClob(int index) {
    return mapped(mapperFor(index), &GetMapper::mapClob, [&] { return base->getClob(index); });
}
void ResultSetMapper::updateBlob(const char* name, Blob* value) {
    base->updateBlob(name, value);
}
void ResultSetMapper::updateBlob(int index, Blob* value) {
    base->updateBlob(index, value);
}
void ResultSetMapper::updateClob(const char* name, Clob* value) {
    base->updateClob(name, value);
}
void ResultSetMapper::updateClob(int index, Clob* value) {
    base->updateClob(index, value);
}
void* ResultSetMapper::getRowId(const char* name) {
    // Row ids are read from the base unmapped.
    return base->getRowId(name);
}
void* ResultSetMapper::getRowId(int index) {
    return base->getRowId(index);
}
void ResultSetMapper::updateRowId(const char* name, const void* value) {
    base->updateRowId(name, value);
}
void ResultSetMapper::updateRowId(int index, const void* value) {
    base->updateRowId(index, value);
}
int ResultSetMapper::getHoldability() {
    return base->getHoldability();
}
bool ResultSetMapper::isClosed() {
    return base->isClosed();
}
bool ResultSetMapper::isRemote() {
    // Answers what the base answers, so a view over a remote result set reports itself remote.
    return base->isRemote();
}

// DataTransfer: rows between a prepared statement and a data file, in batches.
#include "Remote/DataTransfer/DataTransfer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>
#include <vector>

#include "Foundation/Error.h"
#include "Foundation/RefPtr.h"
#include "Kelvo/BatchUpdateException.h"
#include "Kelvo/PreparedStatement.h"
#include "Kelvo/ResultSet.h"
#include "Kelvo/ResultSetMetaData.h"
#include "Kelvo/SQLException.h"
#include "Remote/DataTransfer/DataFile.h"
#include "Remote/DataTransfer/DataTransferErrors.h"

namespace {

// JDBC type codes of the binary floating-point types. REAL holds a float,
// FLOAT and DOUBLE a double.
constexpr int JdbcFloat = 6;
constexpr int JdbcReal = 7;
constexpr int JdbcDouble = 8;

DataTransfer::Number numberOf(int jdbcType) {
    switch (jdbcType) {
    case JdbcReal:
        return DataTransfer::Number::Single;
    case JdbcFloat:
    case JdbcDouble:
        return DataTransfer::Number::Double;
    default:
        return DataTransfer::Number::None;
    }
}

// The value is a float's (infinities and NaN included).
bool holdsFloat(double value) {
    if (!std::isfinite(value))
        return true;
    return std::fabs(value) <= std::numeric_limits<float>::max() &&
           static_cast<double>(static_cast<float>(value)) == value;
}

// The shortest text that reads back as the same value ("%.16g", the
// value's display text, does not for two in five doubles).
template <typename Value>
size_t shortestText(Value value, char (&text)[DataTransfer::NumberText]) {
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return static_cast<size_t>(end.ptr - text);
}

// Binds the whole text as a number read exact; false when it is no such
// number (blanks, a sign the reader does not take, out of range, "nan",
// "inf" and "infinity"), which is left to the engine.
template <typename Value>
bool bindNumber(Kelvo::PreparedStatement* statement, int index, const char* text) {
    Value value{};
    const char* end = text + std::strlen(text);
    const std::from_chars_result read = std::from_chars(text, end, value);
    if (read.ec != std::errc() || read.ptr != end || !std::isfinite(value))
        return false;
    if constexpr (std::is_same_v<Value, float>)
        statement->setFloat(index, value);
    else
        statement->setDouble(index, value);
    return true;
}

// The bytes of a column's text. getString counts bytes, except for text
// converted to a local code page other than UTF-8, where it counts UTF-16
// units, never more than the bytes: the text runs at least that far, NULs
// included, and on to its terminator.
size_t textBytes(const char* text, int32_t length) {
    const size_t counted = length > 0 ? static_cast<size_t>(length) : 0;
    return counted + std::strlen(text + counted);
}

}  // namespace

DataTransfer::~DataTransfer() = default;

void DataTransfer::setParameterMap(const int32_t* map, int32_t count) {
    parameterMap.assign(map, map + count);
    hasMap = true;
}

void DataTransfer::bindField(Kelvo::PreparedStatement* statement,
                             Kelvo::ParameterMetaData* parameters, int index, const char* text) {
    if (!text) {
        statement->setNull(index, parameters->getParameterType(index));
        return;
    }
    // The engine's own reading of a number text need not give the nearest
    // value: a DOUBLE or REAL is read here, exact.
    const Number number = static_cast<size_t>(index) <= parameterNumbers.size()
                              ? parameterNumbers[static_cast<size_t>(index) - 1]
                              : Number::None;
    if (number == Number::Double && bindNumber<double>(statement, index, text))
        return;
    if (number == Number::Single && bindNumber<float>(statement, index, text))
        return;
    statement->setString(index, text);
}

void DataTransfer::begin(Kelvo::PreparedStatement* statement, DataFile* file) {
    ASSERT_MSG(statement, "p");
    ASSERT_MSG(file, "df");
    this->statement = statement;
    this->file = file;
    acceptedRows = 0;
    rejectedRows = 0;
    totalBytes = 0;
}

void DataTransfer::importData(Kelvo::PreparedStatement* statement, DataFile* file) {
    begin(statement, file);

    Kelvo::ParameterMetaData* parameters = statement->getParameterMetaData();
    const int parameterCount = parameters->getParameterCount();
    // The engine may count parameters differently from the parsed text (or
    // the text may have more than the map holds): no row can be bound then.
    if (hasMap && static_cast<int>(parameterMap.size()) != parameterCount)
        raiseParameterMismatch(static_cast<int32_t>(parameterMap.size()), parameterCount);
    parameterNumbers.clear();
    for (int i = 1; i <= parameterCount; ++i)
        parameterNumbers.push_back(numberOf(parameters->getParameterType(i)));

    char** fields = nullptr;
    int n = file->readRecord(&fields);
    uint32_t rowsInBatch = 0;
    uint32_t batch = 0;
    uint64_t lastBytes = 0;
    while (n > 0) {
        if (hasMap) {
            for (size_t j = 0; j < parameterMap.size(); ++j) {
                const int32_t column = parameterMap[j];
                bindField(statement, parameters, static_cast<int>(j) + 1,
                          column >= 0 && column < n ? fields[column] : nullptr);
            }
        } else {
            for (int i = 1; i <= parameterCount; ++i)
                bindField(statement, parameters, i, i <= n ? fields[i - 1] : nullptr);
        }
        statement->addBatch();
        ++rowsInBatch;

        const uint64_t bytes = file->getByteCount();
        const uint64_t read = bytes - lastBytes;
        if ((byteLimit != 0 && read >= byteLimit) || (rowLimit != 0 && rowsInBatch >= rowLimit)) {
            ++batch;
            executeBatch(batch, rowsInBatch, read);
            rowsInBatch = 0;
            lastBytes = bytes;
        }
        n = file->readRecord(&fields);
    }
    if (rowsInBatch > 0)
        executeBatch(batch + 1, rowsInBatch, file->getByteCount() - lastBytes);
    file->flush();
}

void DataTransfer::executeBatch(uint32_t batch, uint32_t rows, uint64_t bytes) {
    uint32_t rejected = 0;
    try {
        statement->executeBatch();
    } catch (const Kelvo::BatchUpdateException& error) {
        const int* counts = error.getUpdateCounts();
        const uint32_t counted = static_cast<uint32_t>(std::max(error.getBatchSize(), 0));
        const uint32_t firstRow = static_cast<uint32_t>(file->getRowCount()) - rows;
        for (uint32_t i = 0; i < rows; ++i) {
            // A row the engine gave no count for did not go in.
            if (i < counted && counts[i] >= 1)
                continue;
            ++rejected;
            if (listener)
                listener->rowFailed(batch, firstRow + i + 1, error.getText(static_cast<int>(i)));
        }
    }
    const uint32_t accepted = rows - rejected;
    acceptedRows += accepted;
    rejectedRows += rejected;
    const uint64_t share =
        static_cast<uint64_t>(static_cast<double>(accepted) / rows * static_cast<double>(bytes));
    totalBytes += share;
    if (listener)
        listener->batchFinished(batch, accepted, share, acceptedRows, totalBytes);
}

void DataTransfer::exportData(Kelvo::PreparedStatement* statement, DataFile* file, bool titles) {
    begin(statement, file);

    ClosePtr<Kelvo::ResultSet> resultSet(statement->executeQuery());
    Kelvo::ResultSetMetaData* metaData = resultSet->getMetaData();
    const int columns = metaData->getColumnCount();
    std::vector<Number> numbers;
    for (int i = 1; i <= columns; ++i)
        numbers.push_back(numberOf(metaData->getColumnType(i)));
    if (titles) {
        for (int i = 1; i <= columns; ++i)
            file->writeField(metaData->getColumnName(i));
        file->endRecord(true);
    }

    uint64_t lastBytes = file->getByteCount();
    uint32_t batch = 0;
    while (resultSet->next()) {
        for (int i = 1; i <= columns; ++i) {
            const Number number = numbers[static_cast<size_t>(i) - 1];
            if (number != Number::None) {
                // A file is data, not display: each number as the text that
                // reads back to it. A value that is no number (the engine
                // may keep text in such a column) is written as its text.
                char text[NumberText];
                size_t length = 0;
                try {
                    // A REAL's value is a float: its shortest text as one,
                    // unless the engine gave more than a float holds.
                    const double value = resultSet->getDouble(i);
                    length = number == Number::Single && holdsFloat(value)
                                 ? shortestText(static_cast<float>(value), text)
                                 : shortestText(value, text);
                } catch (const Kelvo::SQLException&) {
                    length = 0;
                }
                if (length > 0 || resultSet->wasNull()) {
                    if (resultSet->wasNull())
                        file->writeField(nullptr, 0);
                    else
                        file->writeField(text, length);
                    continue;
                }
            }
            int32_t length = 0;
            const char* text = resultSet->getString(i, &length);
            if (resultSet->wasNull())
                file->writeField(nullptr, 0);
            else
                file->writeField(text, textBytes(text, length));
        }
        file->endRecord(false);
        const uint32_t rows = static_cast<uint32_t>(file->getRowCount());
        if (listener && rowLimit != 0 && rows % rowLimit == 0) {
            acceptedRows = rows;
            const uint64_t bytes = file->getByteCount();
            listener->batchFinished(++batch, static_cast<uint32_t>(rowLimit), bytes - lastBytes,
                                    acceptedRows, bytes);
            lastBytes = bytes;
        }
    }
    acceptedRows = static_cast<uint32_t>(file->getRowCount());
    totalBytes = file->getByteCount();
    file->flush();
    resultSet.reset();
}

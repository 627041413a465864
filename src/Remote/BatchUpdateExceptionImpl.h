#pragma once
// The batch exception a prepared statement throws: it owns a copy of the
// batch's update counts and one error entry per row, so that it stays whole
// however long the caller keeps it, whatever the statement does meanwhile.

#include <cstdint>
#include <memory>
#include <vector>

#include "Foundation/Backtrace.h"
#include "Foundation/StringClass.h"
#include "Kelvo/BatchUpdateException.h"

class BatchUpdateExceptionImpl : public Kelvo::BatchUpdateException {
public:
    // One row of the batch: code 0 and empty texts for a row that did not fail.
    struct BatchError {
        int32_t code = 0;
        String message;
        String sqlState;  // the batch reply carries none
    };

    // Copies the batchSize counts and takes over the entries (errors is left
    // empty). firstFailed must name a row of the batch.
    BatchUpdateExceptionImpl(int32_t batchSize, int32_t firstFailed, const int32_t* updateCounts,
                             std::vector<BatchError>& errors);
    BatchUpdateExceptionImpl(const BatchUpdateExceptionImpl& other);
    BatchUpdateExceptionImpl& operator=(const BatchUpdateExceptionImpl&) = delete;
    ~BatchUpdateExceptionImpl() override;

    int getSqlcode() const noexcept override { return getSqlcode(firstFailed); }
    const char* getText() const noexcept override { return getText(firstFailed); }
    const char* getTrace(char* buffer, size_t size) const override;
    const char* getSQLState() const noexcept override { return getSQLState(firstFailed); }
    const char* getContext() const noexcept override { return nullptr; }
    int getUpdateCount(int row) const noexcept override;
    const int* getUpdateCounts() const noexcept override { return updateCounts.data(); }
    const char* getText(int row) const noexcept override;
    int getSqlcode(int row) const noexcept override;
    const char* getSQLState(int row) const noexcept override;
    int getBatchSize() const noexcept override { return batchSize; }

private:
    // The entry of the row, or null outside the batch.
    const BatchError* entry(int row) const noexcept;

    std::shared_ptr<const Backtrace> backtrace;  // where the batch failed; shared by copies
    std::vector<BatchError> errors;              // one per row, by row from 0
    std::vector<int32_t> updateCounts;           // one per row; -3 for a failed row
    int32_t batchSize;                           // rows in the batch
    int32_t firstFailed;                         // row whose error the plain getters report
};

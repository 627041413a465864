// BatchUpdateExceptionImpl: a batch's update counts and per-row errors, owned by the exception.
#include "Remote/BatchUpdateExceptionImpl.h"

#include <utility>

Kelvo::BatchUpdateException::~BatchUpdateException() = default;

// A negative size gives no counts. The caller's entries are moved in and its vector is cleared,
// then errors is resized to one entry per count. With size 3 and two entries handed over, row 2
// gets code 0 and empty texts; with five entries, the last two are dropped.
BatchUpdateExceptionImpl::BatchUpdateExceptionImpl(int32_t size, int32_t first,
                                                   const int32_t* counts,
                                                   std::vector<BatchError>& rowErrors)
    : backtrace(std::make_shared<const Backtrace>()),
      errors(std::move(rowErrors)),
      updateCounts(counts, counts + (size > 0 ? size : 0)),
      batchSize(size),
      firstFailed(first) {
    rowErrors.clear();
    // Every row has an entry, whatever the caller handed over.
    errors.resize(updateCounts.size());
}

// A copy shares the backtrace through the shared_ptr but has its own counts and entries.
BatchUpdateExceptionImpl::BatchUpdateExceptionImpl(const BatchUpdateExceptionImpl& other) = default;

BatchUpdateExceptionImpl::~BatchUpdateExceptionImpl() = default;

const char* BatchUpdateExceptionImpl::getTrace(char* buffer, size_t size) const {
    return backtrace->print(buffer, size, 0);
}

const BatchUpdateExceptionImpl::BatchError* BatchUpdateExceptionImpl::entry(
    int row) const noexcept {
    // errors and updateCounts have the same length after construction, so this bound also guards
    // the updateCounts index in getUpdateCount.
    if (row < 0 || static_cast<size_t>(row) >= errors.size())
        return nullptr;
    return &errors[static_cast<size_t>(row)];
}

int BatchUpdateExceptionImpl::getUpdateCount(int row) const noexcept {
    // A row outside the batch gives -1.
    return entry(row) ? updateCounts[static_cast<size_t>(row)] : -1;
}

const char* BatchUpdateExceptionImpl::getText(int row) const noexcept {
    const BatchError* found = entry(row);
    // A row outside the batch gives an empty string, never null.
    return found ? found->message.getString() : "";
}

int BatchUpdateExceptionImpl::getSqlcode(int row) const noexcept {
    const BatchError* found = entry(row);
    return found ? found->code : 0;
}

const char* BatchUpdateExceptionImpl::getSQLState(int row) const noexcept {
    const BatchError* found = entry(row);
    return found ? found->sqlState.getString() : "";
}

#pragma once
// What a batch of parameter rows throws when one or more of its rows failed:
// the update count of every row and the error of every failed row.

#include "Kelvo/SQLException.h"

namespace Kelvo {

// The operations without a row report the first failed row. Rows are
// numbered from 0; a row outside the batch reads as one that did not fail
// and has no count (-1).
class KELVO_EXPORT BatchUpdateException : public SQLException {
public:
    using SQLException::getSqlcode;
    using SQLException::getSQLState;
    using SQLException::getText;

    ~BatchUpdateException() override;
    const char* what() const noexcept override { return getText(); }
    // -3 for a failed row.
    virtual int getUpdateCount(int row) const noexcept = 0;
    // getBatchSize() counts, one per row; valid as long as the exception.
    virtual const int* getUpdateCounts() const noexcept = 0;
    virtual const char* getText(int row) const noexcept = 0;
    virtual int getSqlcode(int row) const noexcept = 0;
    virtual const char* getSQLState(int row) const noexcept = 0;
    virtual int getBatchSize() const noexcept = 0;
};

}  // namespace Kelvo

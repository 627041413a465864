#pragma once
// The error every operation of the client interface throws.

#include <cstddef>
#include <exception>

#include "Kelvo/Export.h"

namespace Kelvo {

class KELVO_EXPORT SQLException : public std::exception {
public:
    ~SQLException() override;
    // The message text; never null.
    const char* what() const noexcept override { return getText(); }
    // The negative SQL error code.
    virtual int getSqlcode() const noexcept = 0;
    // The message; never null.
    virtual const char* getText() const noexcept = 0;
    // The call stack where the error was raised, printed into buffer.
    virtual const char* getTrace(char* buffer, size_t size) const = 0;
    // The five-character SQLSTATE.
    virtual const char* getSQLState() const noexcept = 0;
    // Context text, or null when there is none.
    virtual const char* getContext() const noexcept = 0;
};

}  // namespace Kelvo

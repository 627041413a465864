#pragma once
// The fixed texts of data-file and transfer failures. Each raiser throws
// SQLEngine::SQLError and never returns.

#include <cstdint>

#include "Foundation/ErrorCodes.h"

// SQL error codes of this subsystem, by name.
enum DataTransferCode : int32_t {
    // A record the file format cannot read, or rows that cannot be bound.
    TransferFormatError = SqlCode::InvalidValue,
    // The stream under a data file failed.
    TransferFileError = SqlCode::PlatformError,
};

// A read of the input stream failed (errno value).
[[noreturn]] void raiseReadFailed(int errorNumber);
// A write or flush of the output stream failed (errno value).
[[noreturn]] void raiseWriteFailed(int errorNumber);
// The input ended inside a quoted field that opened in that record and line.
[[noreturn]] void raiseUnterminatedQuote(uint64_t record, uint64_t line);
// A NUL byte stands in a record (counted from the file's first) on that line:
// fields are bound as terminated texts, so it would cut its field short.
[[noreturn]] void raiseNulByte(uint64_t record, uint64_t line);
// With escape, a backslash follows a character whose second byte is 0x5C
// (Shift_JIS, GBK, Big5): earlier writers doubled that byte, so the backslash
// may be that or an escape.
[[noreturn]] void raiseBackslashAfterCharacter(uint64_t record, uint64_t line);
// The statement has a different number of parameters than the map has entries.
[[noreturn]] void raiseParameterMismatch(int32_t mapped, int32_t parameters);

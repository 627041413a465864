// The raisers of the fixed data-file and transfer failure texts.
#include "Remote/DataTransfer/DataTransferErrors.h"

#include <cinttypes>
#include <cstring>

#include "Foundation/SQLError.h"

using SQLEngine::SQLError;

// std::strerror turns the errno value into the system's message, so the caller must pass the errno
// saved right after the failed read, before any other call can change it.
void raiseReadFailed(int errorNumber) {
    throw SQLError(TransferFileError, "Failed to read the input: %s", std::strerror(errorNumber));
}

void raiseWriteFailed(int errorNumber) {
    throw SQLError(TransferFileError, "Failed to write the output: %s", std::strerror(errorNumber));
}

// Record and line are both counted by the caller and printed with PRIu64, so full 64-bit counts
// appear on every platform.
void raiseUnterminatedQuote(uint64_t record, uint64_t line) {
    throw SQLError(TransferFormatError,
                   "Unterminated quoted field in record %" PRIu64 " opened on line %" PRIu64,
                   record, line);
}

void raiseNulByte(uint64_t record, uint64_t line) {
    throw SQLError(TransferFormatError, "NUL byte in record %" PRIu64 " on line %" PRIu64, record,
                   line);
}

void raiseBackslashAfterCharacter(uint64_t record, uint64_t line) {
    throw SQLError(TransferFormatError,
                   "Backslash after a character ending in byte 0x5C in record %" PRIu64
                   " on line %" PRIu64
                   ": an escape or that byte doubled, as files written with escape by older "
                   "versions have it",
                   record, line);
}

// The text names the parameters before the mapped count, so the arguments are passed in that
// order, the reverse of the signature's.
void raiseParameterMismatch(int32_t mapped, int32_t parameters) {
    throw SQLError(TransferFormatError,
                   "The statement has %d parameters but %d are mapped to file columns", parameters,
                   mapped);
}

/*
 * Keeps kelloader's exit codes and message texts as X-macro lists, each expanded once below: the
 * exit-code rows into LoaderExitCode enumerators and the message rows into named constants in
 * LoaderMessage. The message texts are printf formats. Their 64-bit fields use the PRIu64 and
 * PRId64 macros from <cinttypes>, so the matching arguments must be uint64_t and int64_t. The two
 * SQL error codes reuse SqlCode values.
 */
#pragma once
// The exit codes, SQL error codes and fixed texts of kelloader.

#include <cinttypes>
#include <cstdint>

#include "Foundation/ErrorCodes.h"

// X(identifier, code, when). -1 reaches a POSIX shell as 255.
// clang-format off
#define KELLOADER_EXIT_CODES(X) \
    X(ExitSuccess, 0, "every operation ran and no row was rejected; after --help or --version") \
    X(ExitOperationFailed, 1, "a file could not be opened, or an operation failed") \
    X(ExitRowsRejected, 2, "rows were rejected and no operation failed") \
    X(ExitConfigurationError, -1, "a configuration error or a failure while connecting")
// clang-format on

enum LoaderExitCode : int {
// Each row becomes name = code. The when text is kept only as documentation and is dropped here,
// so adding a row to the list is enough to add an enumerator.
#define KELLOADER_EXIT_CODE_ENUMERATOR(name, code, when) name = code,
    // For the four rows above this gives ExitSuccess = 0, ExitOperationFailed = 1,
    // ExitRowsRejected = 2 and ExitConfigurationError = -1.
    KELLOADER_EXIT_CODES(KELLOADER_EXIT_CODE_ENUMERATOR)
#undef KELLOADER_EXIT_CODE_ENUMERATOR
};

// SQL error codes kelloader raises.
enum LoaderErrorCode : int32_t {
    // Options, option lists and missing connection settings.
    LoaderConfigurationCode = SqlCode::ConfigurationError,
    // A rejected row under --strict.
    LoaderHaltCode = SqlCode::InvalidValue,
};

// X(identifier, format)
// clang-format off
#define KELLOADER_MESSAGES(X) \
    X(NoOperations, "No import/export operations specified") \
    X(NoDatabaseName, "No database name specified") \
    X(NoDatabaseUser, "No database user specified") \
    X(NoDatabasePassword, "No database password specified") \
    X(HaltOnFailure, "Halt on failure") \
    X(ListItemWithValue, "%s list item \"%s=%s\" names a file and takes no value") \
    X(InvalidColumnNumber, "invalid column number in parameter name \"%s\": %s") \
    X(AboveInt32, "above 2147483647") \
    X(InvalidSkip, "invalid skip count \"%s\" for --import: not a number from 0 to 2147483647") \
    X(ConfigurationError, "Configuration error: %s\n") \
    X(ConnectionFailed, "Connection failed: %s\n") \
    X(FailedToOpen, "Failed to open file \"%s\"\n") \
    X(FailedToClose, "Failed to write the output: %s") \
    X(Imported, "Imported %u rows, failed %u rows, size %" PRIu64 " bytes, time %" PRIu64 " sec from %s\n") \
    X(Exported, "Exported %u rows, size %" PRIu64 " bytes, time %" PRIu64 "sec to %s\n") \
    X(ImportFailed, "Import data failed: %s\n") \
    X(ExportFailed, "Export data failed: %s\n") \
    X(CriticalError, "Critical error: %s\n") \
    X(BatchImported, "Batch# %04u: imported %u rows %" PRIu64 " bytes, total %u rows %" PRIu64 \
                     " bytes from %s, time %" PRId64 " ms, total time %" PRId64 " sec.\n") \
    X(BatchExported, "Batch# %04u: exported %u rows %" PRIu64 " bytes, total %u rows %" PRIu64 \
                     " bytes to %s, time %" PRId64 " ms, total time %" PRId64 " sec.\n") \
    X(RowFailed, "Batch# %04u: failed to import row #%u from %s\nError: %s\n") \
    X(StandardInput, "standard input") \
    X(StandardOutput, "standard output")
// clang-format on

namespace LoaderMessage {
// inline constexpr gives each text a single definition shared by every translation unit that
// includes this header, so repeated inclusion causes no duplicate-symbol errors.
#define KELLOADER_MESSAGE_CONSTANT(name, text) inline constexpr const char* name = text;
KELLOADER_MESSAGES(KELLOADER_MESSAGE_CONSTANT)
#undef KELLOADER_MESSAGE_CONSTANT
}  // namespace LoaderMessage

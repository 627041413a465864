/*
 * X-macro table that pairs each kelsql exit-code name with its number and the condition it
 * reports; KELSQL_EXIT_CODES expands a caller-supplied macro once per row, so the enum below and
 * any other list built from it stay in step.
 */
#pragma once
// The process exit codes of kelsql.

// X(identifier, code, when)
// clang-format off
#define KELSQL_EXIT_CODES(X) \
    X(ExitSuccess, 0, "normal end; every end of an interactive session; after --help or --version") \
    X(ExitConnectionFailed, 1, "opening the database failed at start-up; an SQL error while the session is built") \
    X(ExitConnectionLost, 2, "the connection was lost") \
    X(ExitOptionError, 4, "an option or configuration-file problem was reported") \
    X(ExitFileMissing, 5, "a file cannot be opened") \
    X(ExitIncompleteInput, 6, "input ends inside a command") \
    X(ExitReconnectRequest, 7, "RECONNECT outside an interactive session")
// clang-format on

enum KelSQLExitCode : int {
// Keeps only the name and the number, giving for example ExitFileMissing = 5; the when text is
// dropped here.
#define KELSQL_EXIT_CODE_ENUMERATOR(name, code, when) name = code,
    KELSQL_EXIT_CODES(KELSQL_EXIT_CODE_ENUMERATOR)
#undef KELSQL_EXIT_CODE_ENUMERATOR
};

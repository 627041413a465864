#pragma once
// The numbered error tables, each written once: the negative SQL error codes
// with their SQLSTATEs, and the PlatformException kinds with the SQL error code
// each becomes at the client interface. The lists generate the named constants
// below and both maps in SQLError.cpp (sqlStateForCode, mapPlatformErrorCode),
// so a name, its number and its SQLSTATE cannot drift apart.

// X(name, code, sqlState) for every code this client raises itself or maps a
// platform kind to.
// clang-format off
#define KELVO_SQL_ERROR_CODES(X) \
    X(SyntaxError, -1, "42000")                /* syntax, semantic and hex text errors */ \
    X(NotImplemented, -2, "0A000")             /* members and statements not supported */ \
    X(WrongType, -3, "58000")                  /* an operation on a type it does not apply to */ \
    X(InvalidValue, -5, "58000")               /* malformed numbers, range errors, bad arguments */ \
    X(NotConnected, -7, "08000")               /* a lost or absent connection */ \
    X(ConversionError, -8, "22000")            /* conversions between types, dates and times */ \
    X(Truncation, -9, "22000")                 /* a string that does not fit its target */ \
    X(DatabaseOpenFailed, -10, "08000")        /* opening a database */ \
    X(InvalidCall, -12, "58000")               /* SQL text to a prepared statement, bad argument kinds */ \
    X(AuthenticationFailed, -13, "58000")      /* login refused or cipher unusable */ \
    X(InternalError, -17, "58000")             /* failed internal checks and states */ \
    X(InvalidTableReference, -25, "42000")     /* a table reference that does not resolve */ \
    X(Timeout, -32, "58000")                   /* a wait that ran out of time */ \
    X(PlatformError, -36, "58000")             /* every platform kind without a code of its own */ \
    X(ConfigurationError, -38, "58000")        /* missing or invalid settings */ \
    X(InvalidUtf8, -44, "58000")               /* an invalid UTF-8 code sequence */ \
    X(CharacterConversionFailed, -47, "58000") /* text that does not convert between encodings */ \
    X(ConflictingOptions, -49, "58000")        /* execute flags that exclude each other */ \
    X(ShuttingDown, -50, "58000")              /* the process is shutting down */ \
    X(UnterminatedConstruct, -51, "58000")     /* an SQL construct left open at the end of the text */ \
    X(BatchFailed, -52, "58000")               /* at least one row of a batch failed */ \
    X(InvalidFetchSize, -56, "58000")          /* a negative fetch size */
// clang-format on

// Y(code, sqlState) for the other codes from -65 to -1: this client never
// raises them, a server's error reply may carry them. With the list above they
// cover that range exactly once; every code outside it is "HY000".
// clang-format off
#define KELVO_OTHER_SQL_ERROR_CODES(Y) \
    Y(-4, "42000") Y(-6, "08000") Y(-11, "42000") Y(-14, "58000") Y(-15, "58000") Y(-16, "58000") \
    Y(-18, "58000") Y(-19, "22000") Y(-20, "22000") Y(-21, "22000") Y(-22, "58000") Y(-23, "58000") \
    Y(-24, "40002") Y(-26, "58000") Y(-27, "23000") Y(-28, "58000") Y(-29, "40001") Y(-30, "58000") \
    Y(-31, "58000") Y(-33, "HY000") Y(-34, "HY000") Y(-35, "HY000") Y(-37, "58000") Y(-39, "58000") \
    Y(-40, "58000") Y(-41, "58000") Y(-42, "01000") Y(-43, "0A000") Y(-45, "23001") Y(-46, "58000") \
    Y(-48, "HY008") Y(-53, "58000") Y(-54, "58000") Y(-55, "58000") Y(-57, "58000") Y(-58, "58000") \
    Y(-59, "HYT00") Y(-60, "42S12") Y(-61, "HY101") Y(-62, "HY102") Y(-63, "HYZZZ") Y(-64, "40003") \
    Y(-65, "08007")
// clang-format on

// X(name, kind, codeName) for the PlatformException kinds this client raises,
// with the name of the SQL error code each becomes.
// clang-format off
#define KELVO_PLATFORM_KINDS(X) \
    X(Text, 1, InvalidValue)                  /* string and number text errors */ \
    X(Timeout, 5, Timeout)                    /* TimeoutException */ \
    X(Network, 6, NotConnected)               /* socket and network errors */ \
    X(MalformedData, 8, PlatformError)        /* malformed wire data and identifiers */ \
    X(File, 9, PlatformError)                 /* FileErrorException */ \
    X(Configuration, 13, ConfigurationError)  /* configuration errors */ \
    X(Cipher, 20, AuthenticationFailed)       /* an unusable session cipher */ \
    X(Shutdown, 21, ShuttingDown)             /* ShutdownException */ \
    X(Conversion, 26, ConversionError)        /* size and encoding conversions */ \
    X(BufferOverrun, 48, PlatformError)       /* reads past the end of wire data */
// clang-format on

// Y(kind, code) for the kinds this client never raises that still map to a
// code of their own. Every kind in neither list maps to PlatformError.
// clang-format off
#define KELVO_OTHER_PLATFORM_KINDS(Y) \
    Y(2, -30) Y(3, -3) Y(4, -29) Y(12, -24) Y(14, -27) Y(17, -25) Y(23, -2) Y(30, -55) \
    Y(32, -54) Y(35, -48) Y(44, -60) Y(45, -61) Y(52, -65)
// clang-format on

namespace SqlCode {
#define KELVO_SQL_CODE_CONSTANT(name, code, sqlState) inline constexpr int name = code;
KELVO_SQL_ERROR_CODES(KELVO_SQL_CODE_CONSTANT)
#undef KELVO_SQL_CODE_CONSTANT
}  // namespace SqlCode

namespace PlatformKind {
#define KELVO_PLATFORM_KIND_CONSTANT(name, kind, codeName) inline constexpr int name = kind;
KELVO_PLATFORM_KINDS(KELVO_PLATFORM_KIND_CONSTANT)
#undef KELVO_PLATFORM_KIND_CONSTANT
}  // namespace PlatformKind

#pragma once
// The texts kelsql's session prints about its input, as the user sees them
// (standard output, through Interact::print).

// X(identifier, format)
// clang-format off
#define KELSQL_SESSION_MESSAGES(X) \
    X(NulByteInLine, "Error: line %lld holds a NUL byte; the statement is not run\n") \
    X(IncompleteCommand, "Warning: incomplete command at end of input: \"%s\"\n") \
    X(IncludeAlreadyRunning, "Error: include file \"%s\" is already being run: not run again\n") \
    X(IncludeNestedTooDeep, "Error: include files nested deeper than %d: \"%s\" not run\n") \
    X(TooManyIncludes, "Error: more than %d files included in one run: \"%s\" not run\n") \
    X(DelimiterNeverEnds, "Error: [%s] cannot end a statement: typed after one, it opens " \
                          "quoted text, a comment or a hint; the delimiter stays [%s]\n")
// clang-format on

namespace SessionMessage {
#define KELSQL_SESSION_MESSAGE_CONSTANT(name, text) inline constexpr const char* name = text;
KELSQL_SESSION_MESSAGES(KELSQL_SESSION_MESSAGE_CONSTANT)
#undef KELSQL_SESSION_MESSAGE_CONSTANT
}  // namespace SessionMessage

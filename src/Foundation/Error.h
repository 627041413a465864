#pragma once
// Internal consistency checks, fatal reports and the process exit that ends
// them. A failed check writes "ASSERT: %s:%d: FAILED: %s\n*** Stacktrace:\n%s"
// (after the thread's "Error Context:" lines) and exits with code 127.
// Checks on data that users can reach use PRECONDITION / POSTCONDITION,
// which throw SqlCode::InternalError instead.

#include <cstdint>

class String;
class Thread;
class ErrorListener;

// What an ErrorContext says the thread was doing.
class ErrorContextLabel {
public:
    virtual String toString() const = 0;

protected:
    ~ErrorContextLabel() = default;
};

// One entry of a thread's error-context chain; lives on the stack of the
// code that pushed it. The thread facility pushes and pops; reports read.
struct ErrorContext {
    // What the thread is doing.
    const ErrorContextLabel* label;
    // Further detail, may be null.
    const char* detail;
    // The context pushed before this one.
    ErrorContext* next;
    // The thread whose chain holds this context.
    Thread* thread;
};

class Error {
public:
    [[noreturn]] static void assertionFailed(const char* condition, const char* file, int line,
                                             const char* format = nullptr, ...);
    [[noreturn]] static void fatal(const char* format, const char* file, int line, ...);
    [[noreturn]] static void criticalExit(const char* format, ...);
    // The twin entry that takes a source position and ignores it.
    [[noreturn]] static void criticalExitAt(const char* format, const char* file, int line, ...);
    // Writes the report (context lines first) and ends the process with 127.
    [[noreturn]] static void terminate(const char* text, const char* file, int line,
                                       const char* reportTemplate, const char* stack,
                                       bool assertion);

    // A failed precondition or postcondition ("precondition" or
    // "postcondition" as word): fatal when fatal assertions are on, else
    // SqlCode::InternalError "Internal error: failed %s %s, file %s, line %d".
    [[noreturn]] static void checkFailed(const char* word, const char* condition, const char* file,
                                         int line);

    static void addListener(ErrorListener* listener);
    static void removeListener(ErrorListener* listener);
    static void notifyListeners(const char* report);

    // The "Error Context:" block of the calling thread, empty without one.
    static String contextLines();

    // Raise a breakpoint trap on a failed assertion when a debugger is
    // attached; on from start.
    static bool breakOnAssertion() noexcept;
    static void setBreakOnAssertion(bool on) noexcept;

    // Process-wide switch owned by the process environment; off from start.
    static bool fatalAssertions() noexcept;
    static void setFatalAssertions(bool on) noexcept;

    // Seam to the thread facility: returns the head of the calling thread's
    // error-context chain, or null when it has no library Thread.
    using ContextSource = const ErrorContext* (*)();
    static void setContextSource(ContextSource source) noexcept;

    // Seam to spin files: waits while the named spin file exists.
    using SpinWait = void (*)(const char* name);
    static void setSpinWait(SpinWait wait) noexcept;
};

// Logs the text at error priority when the log has a listener; otherwise
// writes it and "\n" to the standard error descriptor, unbuffered.
void writeStderr(const char* text);

// A place for a breakpoint on transport failures. It does nothing.
void errorHook();

#define ASSERT(condition) \
    ((condition) ? (void)0 : ::Error::assertionFailed(#condition, __FILE__, __LINE__, nullptr))
#define ASSERT_MSG(condition, ...) \
    ((condition) ? (void)0 : ::Error::assertionFailed(#condition, __FILE__, __LINE__, __VA_ARGS__))
#define BUGCHECK(...) ::Error::assertionFailed("BUGCHECK", __FILE__, __LINE__, __VA_ARGS__)
#define FATAL(format, ...) ::Error::fatal(format, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define PRECONDITION(condition) \
    ((condition) ? (void)0 : ::Error::checkFailed("precondition", #condition, __FILE__, __LINE__))
#define POSTCONDITION(condition) \
    ((condition) ? (void)0 : ::Error::checkFailed("postcondition", #condition, __FILE__, __LINE__))

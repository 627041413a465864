// Internal consistency checks, fatal reports and the exit that ends them.
#include "Foundation/Error.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <vector>

#include "Foundation/Backtrace.h"
#include "Foundation/DebuggerProbe.h"
#include "Foundation/ErrorListener.h"
#include "Foundation/LogHook.h"
#include "Foundation/SQLError.h"
#include "Foundation/StringClass.h"
#include "Foundation/Sync.h"
#include "Foundation/SyncObject.h"

namespace {

// Exit code of every fatal path.
constexpr int FatalExitCode = 127;
// Room for the printed stack of a report.
constexpr size_t StackTextSize = 2048;

// The registered error listeners.
// Never destroyed: exit-time code may still report.
struct ListenerList {
    // Guards listeners: exclusive to change, shared to notify (guard site 147).
    SyncObject lock{SyncTrace::PlatformTableSlotsUnavailable};
    // In registration order; each holds a reference.
    std::vector<ErrorListener*> listeners;
};

ListenerList& listenerList() {
    // The first call creates the list, and C++ makes that initialization safe across threads.
    static ListenerList* list = new ListenerList;
    return *list;
}

// The defaults match the header: trap on assertions on, fatal checks off, no context source, no
// spin wait.
std::atomic<bool> breakOnAssertionSwitch{true};
std::atomic<bool> fatalAssertionsSwitch{false};
std::atomic<Error::ContextSource> contextSource{nullptr};
std::atomic<Error::SpinWait> spinWait{nullptr};

// Set while this thread builds a report, so a failure inside it cannot recurse.
thread_local bool terminating = false;

// Loops over partial writes straight to descriptor 2, bypassing stdio buffers; an error or a
// zero-byte write ends it silently.
void writeAll(const char* text, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

// A null or empty format gives an empty String and leaves args unread.
String formatArgs(const char* format, va_list args) {
    String text;
    if (format && *format)
        text.vformat(format, args);
    return text;
}

}  // namespace

void writeStderr(const char* text) {
    // The log path adds no newline; only the direct write appends one.
    if (LogHook::hasListeners()) {
        LogHook::write(LogHook::Error, text);
        return;
    }
    writeAll(text, strlen(text));
    writeAll("\n", 1);
}

void errorHook() {}

bool Error::breakOnAssertion() noexcept {
    return breakOnAssertionSwitch.load();
}
void Error::setBreakOnAssertion(bool on) noexcept {
    breakOnAssertionSwitch.store(on);
}
bool Error::fatalAssertions() noexcept {
    return fatalAssertionsSwitch.load();
}
void Error::setFatalAssertions(bool on) noexcept {
    fatalAssertionsSwitch.store(on);
}
void Error::setContextSource(ContextSource source) noexcept {
    contextSource.store(source);
}
void Error::setSpinWait(SpinWait wait) noexcept {
    spinWait.store(wait);
}

void Error::assertionFailed(const char* condition, const char* file, int line, const char* format,
                            ...) {
    // The text becomes the condition, followed by ": " and the formatted detail when a format is
    // given, as in "x > 0: count 3".
    String text(condition);
    if (format && *format) {
        va_list args;
        va_start(args, format);
        const String detail = formatArgs(format, args);
        va_end(args);
        text.appendFormat(": %s", detail.getString());
    }
    char stack[StackTextSize];
    // A stack text longer than StackTextSize is cut at whole lines.
    Backtrace().print(stack, sizeof stack, 0);
    terminate(text, file, line, "ASSERT: %s:%d: FAILED: %s\n*** Stacktrace:\n%s", stack, true);
}

void Error::fatal(const char* format, const char* file, int line, ...) {
    va_list args;
    // va_start names line, the last fixed parameter, because the format's arguments follow the
    // position.
    va_start(args, line);
    const String text = formatArgs(format, args);
    va_end(args);
    char stack[StackTextSize];
    Backtrace().print(stack, sizeof stack, 0);
    terminate(text, file, line, "%s:%d: FATAL: %s\n*** Stacktrace:\n%s", stack, false);
}

void Error::criticalExit(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const String text = formatArgs(format, args);
    va_end(args);
    // When a spin-wait hook is set, the exit is held while its spin file exists.
    if (SpinWait wait = spinWait.load())
        wait("Error::criticalExit");
    // No file is passed, so terminate fills the template with the text alone and no stack.
    terminate(text, nullptr, 0, "EXIT: %s", nullptr, false);
}

void Error::criticalExitAt(const char* format, const char* file, int line, ...) {
    // The position is not part of the exit report.
    (void)file;
    va_list args;
    va_start(args, line);
    const String text = formatArgs(format, args);
    va_end(args);
    if (SpinWait wait = spinWait.load())
        wait("Error::criticalExit");
    terminate(text, nullptr, 0, "EXIT: %s", nullptr, false);
}

String Error::contextLines() {
    ContextSource source = contextSource.load();
    // Without a source, or when the thread has no chain, the result is empty.
    const ErrorContext* head = source ? source() : nullptr;
    String lines;
    // The chain runs from the newest context back through next.
    for (const ErrorContext* context = head; context; context = context->next) {
        const String label = context->label ? context->label->toString() : String();
        const bool detail = context->detail && *context->detail;
        String line = String::fromFormat("    %s%s%s\n", label.getString(), detail ? ": " : "",
                                         detail ? context->detail : "");
        // The most recent context comes last.
        line.append(lines.length(), lines.getString());
        // Each older entry goes in front of what is gathered, so a chain C, B, A (C newest) ends
        // as the lines of A, B, C.
        lines = std::move(line);
    }
    if (lines.isEmpty())
        return lines;
    String block("Error Context:\n");
    block.append(lines.length(), lines.getString());
    return block;
}

void Error::terminate(const char* text, const char* file, int line, const char* reportTemplate,
                      const char* stack, bool assertion) {
    // terminating is thread_local, so only a failure on the same thread during its own report
    // takes this path; other threads still report normally.
    if (terminating) {
        // A failure while reporting: say what we have and leave.
        writeAll(text, strlen(text));
        writeAll("\n", 1);
        // _exit skips atexit handlers and stdio flushing, so nothing more runs that could fail
        // again.
        _exit(FatalExitCode);
    }
    terminating = true;

    String report = contextLines();
    // With a file, the template takes file, line, text and stack; the exit template takes only the
    // text.
    if (file)
        report.appendFormat(reportTemplate, file, line, text, stack ? stack : "");
    else
        report.appendFormat(reportTemplate, text);
    // The report goes out to stderr or the log before any listener runs.
    writeStderr(report.getString());
    notifyListeners(report.getString());

    if (assertion) {
        // Without a debugger the trap would only kill the process unreported.
        if (breakOnAssertion() && debuggerAttached())
            raise(SIGTRAP);
        // This line is written after the trap step, whether or not the trap was raised.
        writeStderr("Core dumps disabled.\n");
    }
    _exit(FatalExitCode);
}

void Error::checkFailed(const char* word, const char* condition, const char* file, int line) {
    // assertionFailed never returns, so the throw below runs only with fatal assertions off.
    if (fatalAssertions())
        assertionFailed(condition, file, line, "Internal error: failed %s %s", word, condition);
    throw SQLEngine::SQLError(SqlCode::InternalError,
                              "Internal error: failed %s %s, file %s, line %d", word, condition,
                              file, line);
}

void Error::addListener(ErrorListener* listener) {
    ListenerList& list = listenerList();
    Sync guard(&list.lock, SyncTrace::ErrorListener);
    guard.lock(Exclusive);
    // Adding the same listener twice stores it twice, each entry with its own reference.
    listener->addRef();
    list.listeners.push_back(listener);
}

void Error::removeListener(ErrorListener* listener) {
    ListenerList& list = listenerList();
    {
        Sync guard(&list.lock, SyncTrace::ErrorListener);
        guard.lock(Exclusive);
        // Only the first matching entry is erased.
        auto it = std::find(list.listeners.begin(), list.listeners.end(), listener);
        if (it != list.listeners.end())
            list.listeners.erase(it);
    }
    // release runs after the lock has been dropped.
    listener->release();
}

void Error::notifyListeners(const char* report) {
    ListenerList& list = listenerList();
    Sync guard(&list.lock, SyncTrace::ErrorListener);
    // The lock is shared, so reports from several threads notify at once; onError runs while the
    // lock is held.
    guard.lock(Shared);
    for (ErrorListener* listener : list.listeners)
        listener->onError(report ? report : "Unknown");
}

void kelvoFmtAssertionFailed(const char* condition, const char* file, int line,
                             const char* message) {
    // The message goes through "%s", so any percent signs in it print as they stand.
    Error::assertionFailed(condition, file, line, "%s", message);
}

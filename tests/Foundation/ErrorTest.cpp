/*
 * Exercises the fatal-error path and backtraces. Death tests run each failure in a child process
 * and match its whole stderr, anchored with ^ and $. That stderr holds an optional error-context
 * block from the source given to Error::setContextSource, then the report line, then a stack trace
 * whose lines start with 16 hex digits. The same report is also expected to reach registered
 * ErrorListener objects and an installed LogHook. The other tests cover listener reference
 * counting and Backtrace printing, truncation, frame skipping, copying and dumping, using helpers
 * whose names the printed symbols must match.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <regex>
#include <string>

#include "Foundation/Backtrace.h"
#include "Foundation/Error.h"
#include "Foundation/ErrorListener.h"
#include "Foundation/Fmt.h"
#include "Foundation/LogHook.h"
#include "Foundation/StringClass.h"

// Exported (the tests link with -rdynamic) so the symbol lookup finds it.
__attribute__((noinline)) Backtrace captureInKnownFunction() {
    // The trace is taken here, so a line naming captureInKnownFunction()+offset is expected in its
    // printout.
    Backtrace trace;
    asm volatile("");
    return trace;
}

namespace {

// Internal linkage: only the full symbol table of the program names it.
// (Its body differs from captureInKnownFunction so the two are not folded.)
volatile int captures = 0;
__attribute__((noinline)) Backtrace captureInStaticFunction() {
    captures = captures + 1;
    Backtrace trace;
    asm volatile("");
    return trace;
}

// Keeps only the pointer it is given, so the text must outlive the label; twoContexts passes
// string literals.
class Label : public ErrorContextLabel {
public:
    explicit Label(const char* text) : mText(text) {}
    String toString() const override { return String(mText); }

private:
    const char* mText;
};

// A two-entry chain as the thread facility would hold it.
const ErrorContext* twoContexts() {
    static const Label outer("Loading table");
    static const Label inner("Reading row");
    static ErrorContext outerContext{&outer, "T1", nullptr, nullptr};
    // The third field links the inner context to the outer one. The expected report lists the
    // outer label first, with the second field "T1" after a colon, then the inner label with no
    // value, so the chain is printed from its root inward. All four objects are static, so the
    // returned pointer stays valid.
    static ErrorContext innerContext{&inner, nullptr, &outerContext, nullptr};
    return &innerContext;
}

// Goes straight to descriptor 2 through write(2), with no stdio buffer, so the text reaches stderr
// before the child exits; short writes are not retried.
void writeRaw(const char* text) {
    ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
    (void)ignored;
}

// One stack trace line: sixteen uppercase hex digits for the address, then the rest of the line.
const std::string StackLine = "[0-9A-F]{16}[^\n]*\n";

// Every death test in this file expects exit code 127; the failed expression is printed as
// written, "1 > 2".
TEST(ErrorDeathTest, FailedAssertionReport) {
    // Whole stderr: the report, then "Core dumps disabled." after it.
    const std::string expected = "^ASSERT: " + std::string(__FILE__) +
                                 ":[0-9]+: FAILED: 1 > 2\n\\*\\*\\* Stacktrace:\n(" + StackLine +
                                 ")+\nCore dumps disabled\\.\n\n$";
    EXPECT_EXIT(ASSERT(1 > 2), testing::ExitedWithCode(127), expected);
}

// Each context line is indented four spaces, and the BUGCHECK text is formatted printf-style (7u
// gives 7) after "FAILED: BUGCHECK: ".
TEST(ErrorDeathTest, AssertionWithMessageAndContextLines) {
    const std::string expected =
        "^Error Context:\n    Loading table: T1\n    Reading row\nASSERT: [^\n]*: FAILED: "
        "BUGCHECK: lock_exclusive: recursive_depth = 7\n\\*\\*\\* Stacktrace:\n";
    EXPECT_EXIT(
        {
            Error::setContextSource(twoContexts);
            BUGCHECK("lock_exclusive: recursive_depth = %u", 7u);
        },
        testing::ExitedWithCode(127), expected);
}

// A source that returns null drops the Error Context block, and an empty message adds nothing
// after the expression text.
TEST(ErrorDeathTest, NoContextBlockWithoutAThread) {
    EXPECT_EXIT(
        {
            Error::setContextSource([]() -> const ErrorContext* { return nullptr; });
            ASSERT_MSG(false, "");
        },
        testing::ExitedWithCode(127), "^ASSERT: [^\n]*: FAILED: false\n");
}

// FATAL gives file, line, message and a trace; the two critical exits print only "EXIT: " and the
// message, with no trace, and the file and line passed to criticalExitAt do not appear.
TEST(ErrorDeathTest, FatalAndCriticalExit) {
    EXPECT_EXIT(FATAL("bad state %d", 3), testing::ExitedWithCode(127),
                "^[^\n]*ErrorTest.cpp:[0-9]+: FATAL: bad state 3\n\\*\\*\\* Stacktrace:\n(" +
                    StackLine + ")+\n$");
    EXPECT_EXIT(Error::criticalExit("out of %s", "memory"), testing::ExitedWithCode(127),
                "^EXIT: out of memory\n$");
    EXPECT_EXIT(Error::criticalExitAt("gone", "file.cpp", 9), testing::ExitedWithCode(127),
                "^EXIT: gone\n$");
}

TEST(ErrorDeathTest, FmtInternalChecksReportAsAssertions) {
    // Read through a volatile so the -1 is known only at run time; fmt's own argument check is
    // then expected to end in the same ASSERT report, quoting its condition and message.
    volatile int negative = -1;
    EXPECT_EXIT(fmt::detail::to_unsigned(static_cast<int>(negative)), testing::ExitedWithCode(127),
                "^ASSERT: [^\n]*core.h:[0-9]+: FAILED: \\(std::is_unsigned<Int>::value \\|\\| "
                "value >= 0\\): negative value\n");
}

class PrintingListener : public ErrorListener {
public:
    void onError(const char* report) override {
        writeRaw("LISTENER[");
        writeRaw(report);
        writeRaw("]");
    }
};

// addListener takes its own reference, so the listener stays registered after ours is released. It
// receives the report without the trailing newline, after the report has been written to stderr.
TEST(ErrorDeathTest, ListenersAndLogReceiveTheReport) {
    EXPECT_EXIT(
        {
            auto* listener = new PrintingListener;
            Error::addListener(listener);
            listener->release();
            Error::criticalExit("stop");
        },
        testing::ExitedWithCode(127), "^EXIT: stop\nLISTENER\\[EXIT: stop\\]$");

    // Static so the hooks outlive install. With a log hook taking the text, the report goes to the
    // Error channel instead of straight to stderr, and the core-dump line arrives as a second
    // Error message.
    static const LogHook::Hooks logToStderr = {
        [] { return true; },
        [](uint64_t mask, const char* text) {
            writeRaw(mask == LogHook::Error ? "ERROR-LOG:" : "OTHER-LOG:");
            writeRaw(text);
        }};
    EXPECT_EXIT(
        {
            LogHook::install(&logToStderr);
            ASSERT(0 == 1);
        },
        testing::ExitedWithCode(127),
        "^ERROR-LOG:ASSERT: [^\n]*: FAILED: 0 == 1\n\\*\\*\\* Stacktrace:\n(" + StackLine +
            ")+ERROR-LOG:Core dumps disabled\\.\n$");
}

class CountingListener : public ErrorListener {
public:
    void onError(const char* report) override { last = report; }
    std::string last;
};

// Reference counts traced: 1 after new, 2 once registered, 3 after addRef, back to 2 when
// removeListener drops the registry's reference, and 1 after the second removal, which releases
// even though the listener is no longer listed. A null report is delivered as "Unknown".
TEST(Error, ListenerRegistration) {
    auto* listener = new CountingListener;
    Error::addListener(listener);
    EXPECT_EQ(listener->referenceCount(), 2);
    Error::notifyListeners(nullptr);
    EXPECT_EQ(listener->last, "Unknown");
    Error::notifyListeners("report");
    EXPECT_EQ(listener->last, "report");
    listener->addRef();
    Error::removeListener(listener);
    EXPECT_EQ(listener->referenceCount(), 2);
    listener->last.clear();
    Error::notifyListeners("again");
    EXPECT_EQ(listener->last, "");
    // Removing an unlisted listener still releases it.
    Error::removeListener(listener);
    EXPECT_EQ(listener->referenceCount(), 1);
    listener->release();
}

TEST(Backtrace, PrintsSymbolsAndWholeLinesOnly) {
    const Backtrace trace = captureInKnownFunction();
    char text[2048];
    trace.print(text, sizeof text);
    const std::string printed = text;
    EXPECT_TRUE(std::regex_search(
        printed, std::regex("(^|\n)[0-9A-F]{16} captureInKnownFunction\\(\\)\\+[0-9]+\n")))
        << printed;

    // Ten bytes cannot hold a whole line, so print yields an empty string rather than a cut line.
    char tiny[10];
    EXPECT_STREQ(trace.print(tiny, sizeof tiny), "");
    // If the first line is 40 characters with its newline, firstLine is 40, and the 41-byte buffer
    // holds exactly that line plus the terminator.
    const size_t firstLine = printed.find('\n') + 1;
    std::vector<char> exact(firstLine + 1);
    EXPECT_EQ(std::string(trace.print(exact.data(), exact.size())), printed.substr(0, firstLine));

    char skipped[2048];
    // The third argument skips frames: skipping 1 leaves every line after the first.
    trace.print(skipped, sizeof skipped, 1);
    EXPECT_EQ(std::string(skipped), printed.substr(firstLine));

    const Backtrace copy(&trace);
    char copied[2048];
    EXPECT_STREQ(copy.print(copied, sizeof copied), text);
    // A Backtrace copied from a null pointer has no frames and prints as empty.
    const Backtrace none(static_cast<const Backtrace*>(nullptr));
    EXPECT_EQ(none.frameCount(), 0);
    EXPECT_STREQ(none.print(copied, sizeof copied), "");
}

// Functions with internal linkage are named from the full symbol table, demangled with the
// anonymous-namespace prefix.
TEST(Backtrace, NamesFunctionsWithoutExportedSymbols) {
    const Backtrace trace = captureInStaticFunction();
    char text[2048];
    const std::string printed = trace.print(text, sizeof text);
    EXPECT_TRUE(std::regex_search(
        printed, std::regex("(^|\n)[0-9A-F]{16} \\(anonymous "
                            "namespace\\)::captureInStaticFunction\\(\\)\\+[0-9]+\n")))
        << printed;
    // The test body itself is a hidden-linkage member function.
    EXPECT_NE(printed.find("Backtrace_NamesFunctionsWithoutExportedSymbols_Test::TestBody()+"),
              std::string::npos)
        << printed;
}

TEST(Backtrace, DumpWritesTheSameLines) {
    const Backtrace trace = captureInKnownFunction();
    char path[] = "/tmp/kelvo-backtrace-XXXXXX";
    // mkstemp creates a unique file; it is closed at once so dump opens the path itself with mode
    // "w".
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    trace.dump(path, "w");
    FILE* file = fopen(path, "r");
    ASSERT_NE(file, nullptr);
    char contents[4096] = {};
    const size_t n = fread(contents, 1, sizeof contents - 1, file);
    fclose(file);
    unlink(path);
    char text[4096];
    EXPECT_EQ(std::string(contents, n), std::string(trace.print(text, sizeof text)));
}

}  // namespace

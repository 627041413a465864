/*
 * Checks the exception classes. PlatformException carries a kind code, a printf-formatted message
 * and a backtrace, and has a form that formats into caller storage. FileErrorException builds its
 * message from the file name, kind and operation words, system error text and detail, and three
 * subclasses add fields of their own. LogCapture installs a LogHook for its lifetime and records
 * each (mask, text) pair, so tests can see that building an exception logs its message.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Foundation/Exception.h"
#include "Foundation/LogHook.h"

namespace {

// Collects what the exceptions log while installed.
class LogCapture {
public:
    // Clears before installing, so only lines logged during this capture are seen.
    LogCapture() {
        captured().clear();
        LogHook::install(&hooks);
    }
    // Removes the hook so later tests do not write into the vector.
    ~LogCapture() { LogHook::install(nullptr); }
    static std::vector<std::pair<uint64_t, std::string>>& captured() {
        static std::vector<std::pair<uint64_t, std::string>> lines;
        return lines;
    }

private:
    // Captureless lambdas reach the vector through the static captured(); static storage keeps the
    // hooks valid while installed.
    static inline const LogHook::Hooks hooks = {
        [] { return true; },
        [](uint64_t mask, const char* text) { captured().emplace_back(mask, text); }};
};

TEST(PlatformException, FormattedMessageIsLoggedAtDebug) {
    LogCapture log;
    // The message is logged once, at Debug, with a newline added.
    const PlatformException e(26, "Overflow while converting size_t to %s", "int32");
    EXPECT_EQ(e.getKind(), 26);
    EXPECT_STREQ(e.what(), "Overflow while converting size_t to int32");
    ASSERT_EQ(LogCapture::captured().size(), 1u);
    EXPECT_EQ(LogCapture::captured()[0].first, LogHook::Debug);
    EXPECT_EQ(LogCapture::captured()[0].second, "Overflow while converting size_t to int32\n");
}

TEST(PlatformException, WithoutMessageReadsEmpty) {
    const PlatformException e(8);
    // With no message, what() and getMessage() are empty strings, and a trace of more than one
    // frame is still kept.
    EXPECT_STREQ(e.what(), "");
    EXPECT_STREQ(e.getMessage(), "");
    ASSERT_NE(e.getBacktrace(), nullptr);
    EXPECT_GT(e.getBacktrace()->frameCount(), 1);
}

// A copy made in another function captures a new trace there, so the two printouts differ while
// kind and message carry over.
PlatformException copyElsewhere(const PlatformException& e) {
    return PlatformException(e);
}

TEST(PlatformException, CopyCapturesItsOwnBacktrace) {
    const PlatformException e(6, "socket is broken");
    const PlatformException copy = copyElsewhere(e);
    EXPECT_STREQ(copy.getMessage(), "socket is broken");
    EXPECT_EQ(copy.getKind(), 6);
    char first[2048];
    char second[2048];
    EXPECT_STRNE(e.getBacktrace()->print(first, sizeof first),
                 copy.getBacktrace()->print(second, sizeof second));
}

TEST(PlatformException, PlacedMessageNeedsNoHeap) {
    alignas(8) char storage[64];
    {
        // The 100-character argument is cut so the text stays inside the 64 bytes: 51 characters,
        // with 13 bytes of storage holding no message characters. The copy points at the same
        // placed text, and %I64d reads an int64_t.
        const PlatformException e(storage, sizeof storage, 1, "%s %I64d",
                                  std::string(100, 'x').c_str(), int64_t{7});
        EXPECT_EQ(e.getKind(), 1);
        EXPECT_GE(e.getMessage(), storage);
        EXPECT_LT(e.getMessage(), storage + sizeof storage);
        EXPECT_EQ(std::string(e.getMessage()), std::string(sizeof storage - 13, 'x'));
        const PlatformException copy(e);
        EXPECT_EQ(copy.getMessage(), e.getMessage());
    }
    // Once the first exception is gone, the same storage can be used again.
    const PlatformException fits(storage, sizeof storage, 1, "n=%I64d", int64_t{-3});
    EXPECT_STREQ(fits.getMessage(), "n=-3");
}

TEST(FileErrorException, MessageFromNameAndErrorNumber) {
    LogCapture log;
    const std::string text = strerror(ENOENT);
    // An empty name drops the "name: " prefix, and error 0 drops the system text. A detail is
    // formatted with the trailing argument 2 and appended after ": ", while an empty detail adds
    // nothing.
    const struct {
        const char* name;
        int error;
        const char* detail;
        std::string expected;
    } cases[] = {
        {"/tmp/a", ENOENT, nullptr, "/tmp/a: File open failed: " + text},
        {"", ENOENT, nullptr, "File open failed: " + text},
        {"/tmp/a", 0, nullptr, "/tmp/a: File open failed"},
        {"/tmp/a", ENOENT, "retry %d", "/tmp/a: File open failed: " + text + ": retry 2"},
        {"/tmp/a", 0, "", "/tmp/a: File open failed"},
    };
    for (const auto& c : cases) {
        const FileErrorException e(c.name, c.error, FileErrorException::OpOpen,
                                   FileErrorException::KindFile, c.detail, 2);
        EXPECT_EQ(e.getMessage(), c.expected);
        // Kind 9 in each case, and every message is also logged at Warn.
        EXPECT_EQ(e.getKind(), 9);
        EXPECT_EQ(e.getErrorNumber(), c.error);
        EXPECT_EQ(LogCapture::captured().back().first, LogHook::Warn);
        EXPECT_EQ(LogCapture::captured().back().second, c.expected + "\n");
    }
}

TEST(FileErrorException, OpenFileFormAndWords) {
    // The String form takes the error text as given instead of looking up the number.
    const FileErrorException e(String("db.log"), String("Disk full"), ENOSPC,
                               FileErrorException::OpWrite, FileErrorException::KindJournal,
                               "at %d", 12);
    EXPECT_STREQ(e.getMessage(), "db.log: Journal write failed: Disk full: at 12");
    EXPECT_STREQ(e.getFileName().getString(), "db.log");
    const FileErrorException copy(e);
    EXPECT_EQ(copy.getOperation(), FileErrorException::OpWrite);
    EXPECT_EQ(copy.getFileKind(), FileErrorException::KindJournal);
    // Word tables are checked by index: eight file kinds and twelve operations.
    const char* kinds[] = {"File",    "Directory",   "Atom",         "FrozenAtom",
                           "Journal", "Fingerprint", "ArchiveState", "ArchiveIdentity"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(FileErrorException::fileKindWord(i), kinds[i]);
    const char* operations[] = {"unknown", "open",   "read",  "write",  "copy",      "decode",
                                "rename",  "remove", "close", "access", "createdir", "removedir"};
    for (int i = 0; i < 12; ++i)
        EXPECT_STREQ(FileErrorException::operationWord(i), operations[i]);
}

TEST(PlatformException, Subclasses) {
    // 500u / 1000 is 0 in integer division, so the text reads 0 seconds; the message keeps its own
    // newline.
    const TimeoutException timeout(500, "lock timed out after %u seconds\n", 500u / 1000);
    EXPECT_EQ(timeout.getKind(), 5);
    EXPECT_EQ(timeout.milliseconds, 500u);
    EXPECT_STREQ(timeout.getMessage(), "lock timed out after 0 seconds\n");
    const TimeoutException timeoutCopy(timeout);
    EXPECT_EQ(timeoutCopy.milliseconds, 500u);

    const ShutdownException shutdown("stopping %s", "pool");
    EXPECT_EQ(shutdown.getKind(), 21);
    EXPECT_STREQ(shutdown.what(), "stopping pool");

    XmlException xml("unexpected '%c'", '<');
    EXPECT_EQ(xml.getBacktrace(), nullptr);
    EXPECT_EQ(xml.getLine(), 0);
    xml.setLocation("reply", 3);
    const XmlException xmlCopy(xml);
    EXPECT_STREQ(xmlCopy.getInputName().getString(), "reply");
    EXPECT_EQ(xmlCopy.getLine(), 3);
    EXPECT_STREQ(xmlCopy.what(), "unexpected '<'");
}

}  // namespace

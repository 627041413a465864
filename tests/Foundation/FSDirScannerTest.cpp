// Directory scanning: the scanner agrees with Python's fnmatch over a
// fixture folder, and reports missing directories as errors.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Foundation/FSDirScanner.h"
#include "TempDirectory.h"

namespace {

// Runs the scanner and returns the matched names sorted and joined with "/": b and a give "a/b",
// and no match gives "". One string then compares against one reference line. Each path must be
// the directory, a slash and the name, and the scan must end without an error.
std::string scan(const std::string& directory, const char* pattern) {
    FSDirScanner scanner(directory.c_str(), pattern, nullptr, 100);
    std::vector<std::string> names;
    bool error = false;
    while (scanner.next(&error)) {
        names.push_back(scanner.getName().getString());
        EXPECT_EQ(std::string(scanner.getPath().getString()), directory + "/" + names.back());
    }
    EXPECT_FALSE(error) << scanner.getErrorText().getString();
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : "/") + name;
    return joined;
}

// Wraps in single quotes and turns each quote into '\'' so a name or pattern reaches the script as
// one shell word: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

// The names and patterns cover brackets, negation, backslashes, literal metacharacters, a hidden
// file, UTF-8, a directory and a symbolic link. The script prints one line per pattern in order,
// so line i is the expected result for pattern i.
TEST(FSDirScannerTest, AgreesWithPythonFnmatch) {
    TempDirectory dir;
    const char* files[] = {"a.txt",       "b.TXT",      ".hidden", "data1.csv",
                           "data2.csv",   "data10.csv", "notes",   "[x]",
                           "back\\slash", "star*name",  "q?mark",  "\xC3\xBCmlaut.txt",
                           "file.tar.gz", "-dash",      "x"};
    for (const char* name : files)
        std::ofstream(dir / name) << "x";
    ASSERT_EQ(mkdir((dir / "dir.d").c_str(), 0777), 0);
    ASSERT_EQ(symlink("a.txt", (dir / "link.txt").c_str()), 0);

    const std::vector<std::string> patterns = {
        "*",           "*.txt",  "*.TXT",     "data?.csv", "data*.csv", "[ab].*",      "[!a]*",
        "*.*",         ".*",     "d*",        "*[0-9]*",   "[[]x]",     "back\\slash", "*\\*",
        "star[*]name", "q?mark", "\xC3\xBC*", "*.gz",      "nomatch*",  "?",           "[a-c]*",
        "*[!.]*",      "[]x]",   "[",         "*.d"};
    std::string command = KELVO_PYTHON " " KELVO_SOURCE_DIR "/tests/Foundation/fnmatch_reference.py " +
                          shellQuoted(dir.path);
    for (const std::string& pattern : patterns)
        command += " " + shellQuoted(pattern);
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> expected;
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        // Drops the newline that fgets keeps.
        text.pop_back();
        expected.push_back(text);
    }
    // pclose returns 0 only when the script exited with status 0.
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_EQ(expected.size(), patterns.size());
    for (size_t i = 0; i < patterns.size(); ++i)
        EXPECT_EQ(scan(dir.path, patterns[i].c_str()), expected[i]) << patterns[i];
}

// Of sub, sublink and .dot, only sub counts as a directory: a link to a directory is not reported
// as one.
TEST(FSDirScannerTest, EntryTypesAndEndings) {
    TempDirectory dir;
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0777), 0);
    ASSERT_EQ(symlink((dir / "sub").c_str(), (dir / "sublink").c_str()), 0);
    std::ofstream(dir / ".dot") << "x";

    FSDirScanner scanner(dir.path.c_str(), "*", nullptr, 100);
    // Starts true to show that next clears it at a normal end.
    bool error = true;
    int seen = 0;
    while (scanner.next(&error)) {
        ++seen;
        const std::string name = scanner.getName().getString();
        EXPECT_EQ(scanner.isDirectory(), name == "sub") << name;
        EXPECT_EQ(scanner.isDotName(), name == ".dot") << name;
    }
    EXPECT_EQ(seen, 3);
    EXPECT_FALSE(error);
    EXPECT_FALSE(scanner.next(&error));  // stays ended
    EXPECT_FALSE(error);

    TempDirectory empty;
    FSDirScanner none(empty.path.c_str(), "*", nullptr, 100);
    EXPECT_FALSE(none.next(&error));
    EXPECT_FALSE(error);

    const std::string missing = dir / "missing";
    FSDirScanner absent(missing.c_str(), "*.x", nullptr, 100);
    EXPECT_FALSE(absent.next(&error));
    EXPECT_TRUE(error);
    const std::string text = absent.getErrorText().getString();
    // A missing directory ends at once with the error set; the text begins with the directory, the
    // pattern and "opendir error".
    EXPECT_EQ(text.rfind(missing + "/*.x opendir error ", 0), 0u) << text;

    // Destroying a scanner that never advanced must not fail.
    FSDirScanner untouched(missing.c_str(), "*", nullptr, 100);  // never advanced
}

TEST(FSDirScannerDeathTest, EntryQueriesNeedAnEntry) {
    // The threadsafe style re-runs the test from its start in the child; asking about an entry
    // before next has found one must end with the "!first" check.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FSDirScanner scanner("/", "*", nullptr, 100);
    EXPECT_EXIT(scanner.isDirectory(), testing::ExitedWithCode(127), "!first");
}

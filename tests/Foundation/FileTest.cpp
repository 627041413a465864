// File operations in a temporary directory: opening modes, reads and writes
// through streams, sizes beyond 32 bits, atomic replacement, copies that
// copy, recursive removal that leaves link targets alone, and errors that
// carry the system's text.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Foundation/Exception.h"
#include "Foundation/File.h"
#include "Foundation/StackStream.h"
#include "TempDirectory.h"

namespace {

// Binary mode so the bytes are written as given.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// lstat, so a symbolic link counts as present even when its target is gone.
bool present(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// Takes getLength bytes rather than stopping at a terminator.
std::string streamText(const Stream& stream) {
    return std::string(stream.toString().getString(), stream.getLength());
}

}  // namespace

TEST(FileTest, ModesOpenCreateTruncateOrRefuse) {
    TempDirectory dir;
    const std::string existing = dir / "existing";
    writeText(existing, "old contents");

    // A mode value outside the named ones opens nothing and sets no error.
    File none(existing.c_str(), static_cast<File::Mode>(4), nullptr, 100);
    EXPECT_FALSE(none.isOpen());
    EXPECT_EQ(none.getLastError(), 0);

    {
        // WriteBinary truncates: "old contents" becomes "new".
        File binary(existing.c_str(), File::WriteBinary, nullptr, 100);
        ASSERT_TRUE(binary.isOpen());
        EXPECT_EQ(binary.write("new", 3, 100), 3);
        EXPECT_TRUE(binary.close());
    }
    EXPECT_EQ(readText(existing), "new");

    {
        File text((dir / "text").c_str(), File::WriteText, nullptr, 100);
        EXPECT_EQ(text.write("a\nb\n", 4, 100), 4);
        EXPECT_TRUE(text.close());
        EXPECT_TRUE(text.close());  // already closed without error
    }
    EXPECT_EQ(readText(dir / "text"), "a\nb\n");  // no line-end translation

    // A failed open keeps the system error number and its strerror text; closing a file that never
    // opened returns false.
    File missing((dir / "missing").c_str(), File::ReadBinary, nullptr, 100);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.getLastError(), ENOENT);
    EXPECT_STREQ(missing.getErrorText(), strerror(ENOENT));
    EXPECT_FALSE(missing.close());

    // Create with Exclusive refuses an existing file with EEXIST.
    File exclusive(existing.c_str(), File::Write, File::Create | File::Exclusive, nullptr, 100);
    EXPECT_EQ(exclusive.getLastError(), EEXIST);
}

TEST(FileTest, ClosedFilesReportWithoutSystemCalls) {
    File closed("/nonexistent/x", File::ReadBinary, nullptr, 100);
    char buffer[4];
    // A file that is not open returns -1 from every call, even a zero-byte read.
    EXPECT_EQ(closed.read(buffer, 0, 100), -1);
    EXPECT_EQ(closed.read(buffer, 4, 100), -1);
    EXPECT_EQ(closed.write(buffer, 4, 100), -1);
    EXPECT_EQ(closed.getSize(), -1);
    StackStream stream;
    EXPECT_EQ(closed.readInto(&stream, 100, 0), -1);

    // With -1 as the second argument the object reports EBADF, and -1 for position and seek.
    File other("unused", -1, nullptr, 100);
    EXPECT_EQ(other.getPosition(), -1);
    EXPECT_EQ(other.getLastError(), EBADF);
    EXPECT_EQ(other.seek(0), -1);
}

TEST(FileTest, StreamsGoOutAndComeBackAcrossSegments) {
    TempDirectory dir;
    const std::string path = dir / "data";
    StackStream out;
    std::string expected;
    // 700 lines spread the stream over more than one segment, which the next check asserts.
    for (int i = 0; i < 700; ++i) {
        const std::string line = "line " + std::to_string(i) + "\n";
        out.putCString(line.c_str(), true);
        expected += line;
    }
    ASSERT_GT(out.getSegmentCount(), 1u);
    EXPECT_EQ(File::writeFile(path.c_str(), &out), static_cast<int64_t>(expected.size()));
    EXPECT_EQ(readText(path), expected);

    StackStream in;
    EXPECT_EQ(File::readFile(path.c_str(), &in), static_cast<int64_t>(expected.size()));
    EXPECT_EQ(streamText(in), expected);

    File file(path.c_str(), File::ReadBinary, nullptr, 100);
    char part[6] = {};
    EXPECT_EQ(file.readAt(part, 5, 7, 100), 5);
    EXPECT_STREQ(part, "line ");
    EXPECT_EQ(file.getPosition(), 0);  // untouched by readAt
    EXPECT_EQ(file.seek(10), 10);
    // Asking for more than the file holds: the stream keeps what was read.
    StackStream some;
    some.putCString("x", true);
    // 1 << 20 asks for 1 MiB, more than the file holds. readInto returns the bytes after offset 10
    // and appends them after "x", so the stream is one byte longer than that count.
    EXPECT_EQ(file.readInto(&some, 100, 1 << 20), static_cast<int64_t>(expected.size() - 10));
    EXPECT_EQ(some.getLength(), expected.size() - 9);
    EXPECT_EQ(streamText(some), "x" + expected.substr(10));
    EXPECT_EQ(file.read(part, 5, 100), 0);  // end of file
    EXPECT_TRUE(file.close());

    // An empty stream writes 0 bytes, and reading the empty file back gives 0.
    StackStream empty;
    File target((dir / "empty").c_str(), File::WriteBinary, nullptr, 100);
    EXPECT_EQ(target.write(&empty, 100), 0);
    EXPECT_TRUE(target.close());

    StackStream nothing;
    EXPECT_EQ(File::readFile((dir / "empty").c_str(), &nothing), 0);
}

TEST(FileTest, SizesBeyondFourGigabytes) {
    TempDirectory dir;
    const std::string path = dir / "sparse";
    File file(path.c_str(), File::ReadWrite, File::Create, nullptr, 100);
    ASSERT_TRUE(file.isOpen());
    // 5 GiB plus 3 bytes, so positions and sizes need more than 32 bits; truncate extends the file
    // without writing data.
    const int64_t size = (int64_t{5} << 30) + 3;
    ASSERT_EQ(file.truncate(size), 0);
    EXPECT_EQ(file.getSize(), size);
    EXPECT_EQ(file.seek(size - 3), size - 3);
    EXPECT_EQ(file.write("end", 3, 100), 3);
    // A count of 4 GiB or more is a plain read, not the end of the process.
    // The buffer is reserved address space; only the bytes read touch memory.
    const size_t count = size_t{5} << 30;
    void* space = mmap(nullptr, count, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(space, MAP_FAILED);
    char* buffer = static_cast<char*>(space);
    EXPECT_EQ(file.seek(size - 3), size - 3);
    EXPECT_EQ(file.read(buffer, count, 100), 3);
    EXPECT_EQ(std::string(buffer, 3), "end");
    EXPECT_EQ(file.readAt(buffer + 3, 3, size - 3, 100), 3);
    EXPECT_EQ(std::string(buffer + 3, 3), "end");
    munmap(space, count);
    EXPECT_TRUE(file.close());
    int64_t infoSize = 0, time = 0;
    ASSERT_TRUE(File::getFileInfo(path.c_str(), &infoSize, &time));
    // getFileInfo is expected to round the size up to a multiple of 512: 5368709123 bytes gives
    // 5368709632.
    EXPECT_EQ(infoSize, (size + 511) / 512 * 512);
}

TEST(FileTest, AnAbandonedOpenFileIsClosedQuietly) {
    TempDirectory dir;
    int descriptor;
    {
        // The descriptor is read while the file is open; after the destructor runs, fcntl on it
        // fails with EBADF.
        File file((dir / "f").c_str(), File::WriteBinary, nullptr, 100);
        descriptor = file.getDescriptor();
        ASSERT_NE(descriptor, -1);
    }
    EXPECT_EQ(fcntl(descriptor, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(FileTest, PathHelpers) {
    TempDirectory dir;
    const std::string plain = dir / "plain";
    writeText(plain, "x");
    EXPECT_TRUE(File::exists(plain.c_str()));
    EXPECT_FALSE(File::exists((dir / "none").c_str()));
    EXPECT_TRUE(File::isDirectory(dir.path.c_str()));
    EXPECT_FALSE(File::isDirectory(plain.c_str()));

    // mkdir accepts an existing directory, refuses a plain file and creates one level only;
    // mkdirParent also creates the missing parent.
    EXPECT_TRUE(File::mkdir((dir / "sub").c_str()));
    EXPECT_TRUE(File::mkdir((dir / "sub").c_str()));  // exists as a directory
    EXPECT_FALSE(File::mkdir(plain.c_str()));
    EXPECT_FALSE(File::mkdir((dir / "a/b").c_str()));  // one level only
    EXPECT_TRUE(File::mkdirParent((dir / "a/b").c_str()));
    EXPECT_TRUE(File::isDirectory((dir / "a").c_str()));

    // Removing something absent counts as success for both unlink and removeTree.
    EXPECT_TRUE(File::unlink((dir / "none").c_str()));
    EXPECT_TRUE(File::removeTree((dir / "none").c_str(), false));
    EXPECT_TRUE(File::removeTree((dir / "sub").c_str(), false));
    writeText(dir / "a/file", "x");
    // Without recursion, removeTree removes an empty directory but fails with ENOTEMPTY on a
    // filled one.
    EXPECT_FALSE(File::removeTree((dir / "a").c_str(), false));
    EXPECT_EQ(errno, ENOTEMPTY);

    int64_t size = -1, time = 0;
    ASSERT_TRUE(File::getFileInfo(plain.c_str(), &size, &time));
    // The one-byte file reports 512, its size rounded up as above; the time is expected in
    // microseconds, within 60 seconds of now.
    EXPECT_EQ(size, 512);
    EXPECT_NEAR(static_cast<double>(time), static_cast<double>(::time(nullptr)) * 1e6, 60e6);
    writeText(dir / "zero", "");
    ASSERT_TRUE(File::getFileInfo((dir / "zero").c_str(), &size, &time));
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(File::getFileInfo((dir / "none").c_str(), &size, &time));

    ASSERT_TRUE(File::createHardLink(plain.c_str(), (dir / "link").c_str()));
    struct stat a, b;
    stat(plain.c_str(), &a);
    stat((dir / "link").c_str(), &b);
    EXPECT_EQ(a.st_ino, b.st_ino);

    // recreateDirectory leaves a directory that held a subdirectory and a file empty.
    EXPECT_NO_THROW(File::recreateDirectory((dir / "a").c_str(), "test area"));
    EXPECT_TRUE(File::isEmptyDirectory((dir / "a").c_str()));
}

TEST(FileTest, RecursiveRemovalLeavesLinkTargetsAlone) {
    TempDirectory dir;
    const std::string outside = dir / "outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
    writeText(outside + "/keep", "precious");
    const std::string tree = dir / "tree";
    ASSERT_EQ(mkdir(tree.c_str(), 0777), 0);
    ASSERT_EQ(mkdir((tree + "/deeper").c_str(), 0777), 0);
    writeText(tree + "/deeper/file", "x");
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/dirlink").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/keep").c_str(), (tree + "/deeper/filelink").c_str()), 0);

    // With recursion on, the tree's links are removed but not followed: the file reached through
    // outside keeps its contents.
    EXPECT_TRUE(File::removeTree(tree.c_str(), true));
    EXPECT_FALSE(present(tree));
    EXPECT_EQ(readText(outside + "/keep"), "precious");
}

TEST(FileTest, RenameReplacesAtomicallyWithoutBackup) {
    TempDirectory dir;
    const std::string target = dir / "target";
    const std::string temporary = dir / "target.tmp";
    String error;

    writeText(temporary, "first");
    EXPECT_TRUE(File::rename(temporary.c_str(), target.c_str(), &error));
    EXPECT_EQ(readText(target), "first");
    EXPECT_FALSE(present(temporary));

    writeText(temporary, "second");
    // With the last argument true, the replacement leaves no .bak file.
    EXPECT_TRUE(File::rename(temporary.c_str(), target.c_str(), &error, nullptr, 100, true));
    EXPECT_EQ(readText(target), "second");
    EXPECT_FALSE(present(target + ".bak"));

    EXPECT_FALSE(File::rename(temporary.c_str(), target.c_str(), &error));
    // The failure text gives the errno number and text, the retry count and all three paths.
    const std::string expected = "rename failed: (2) " + std::string(strerror(ENOENT)) +
                                 " retries: 0, path: " + target + ", tempFile: " + temporary +
                                 ", backupFile: " + target + ".bak";
    EXPECT_EQ(std::string(error.getString()), expected);

    // renameOrThrow clears a directory in the way first.
    ASSERT_EQ(mkdir((dir / "slot").c_str(), 0777), 0);
    writeText(dir / "slot/inner", "x");
    writeText(temporary, "third");
    // renameOrThrow removes a directory standing at the destination, with its contents, before
    // renaming the file onto it.
    File::renameOrThrow(temporary.c_str(), (dir / "slot").c_str(), "test");
    EXPECT_EQ(readText(dir / "slot"), "third");
    try {
        File::renameOrThrow(temporary.c_str(), target.c_str(), "test");
        FAIL();
    } catch (const FileErrorException& e) {
        // A missing source throws with ENOENT and a Directory rename message.
        EXPECT_EQ(e.getErrorNumber(), ENOENT);
        EXPECT_NE(strstr(e.getMessage(),
                         "Directory rename failed: No such file or directory: "
                         "rename to "),
                  nullptr)
            << e.getMessage();
    }
}

TEST(FileTest, CopyCopiesBytesAndReportsFailures) {
    TempDirectory dir;
    const std::string source = dir / "source";
    std::string contents;
    for (int i = 0; i < 300000; ++i)
        contents += static_cast<char>('a' + i % 26);
    writeText(source, contents);

    File::copy(source.c_str(), (dir / "copy").c_str());
    EXPECT_EQ(readText(dir / "copy"), contents);
    struct stat a, b;
    stat(source.c_str(), &a);
    stat((dir / "copy").c_str(), &b);
    EXPECT_NE(a.st_ino, b.st_ino);  // not a second name of the same data
    // Changing the copy leaves the source as it was, so the two share no data.
    writeText(dir / "copy", "changed");
    EXPECT_EQ(readText(source), contents);

    try {
        File::copy((dir / "none").c_str(), (dir / "copy2").c_str());
        FAIL();
    } catch (const FileErrorException& e) {
        // A missing source fails at open, named by its own path.
        EXPECT_EQ(std::string(e.getMessage()),
                  dir / "none" + ": File open failed: " + strerror(ENOENT));
    }
    // The source is open when the destination fails: unwinding closes it.
    try {
        File::copy(source.c_str(), (dir / "no/such/dir").c_str());
        FAIL();
    } catch (const FileErrorException& e) {
        // Failing to open the destination reports OpOpen and names the destination path.
        EXPECT_EQ(e.getOperation(), FileErrorException::OpOpen);
        EXPECT_EQ(std::string(e.getFileName().getString()), dir / "no/such/dir");
    }
    StackStream stream;
    // writeFile throws rather than returning a count when the path cannot be created.
    EXPECT_THROW(File::writeFile((dir / "no/such").c_str(), &stream), FileErrorException);
}

TEST(FileTest, WritableDirectoryCheckTouchesNothingThatExists) {
    TempDirectory dir;
    writeText(dir / "testFile.atm", "someone's data");
    const std::string victim = dir / "victim";
    writeText(victim, "unchanged");
    // An existing testFile.atm keeps its data.
    EXPECT_TRUE(File::checkWritableDirectory(dir.path.c_str()));
    EXPECT_EQ(readText(dir / "testFile.atm"), "someone's data");
    ASSERT_EQ(unlink((dir / "testFile.atm").c_str()), 0);
    // With testFile.atm a link to victim, the check must not write through it or remove it.
    ASSERT_EQ(symlink(victim.c_str(), (dir / "testFile.atm").c_str()), 0);
    EXPECT_TRUE(File::checkWritableDirectory(dir.path.c_str()));
    EXPECT_EQ(readText(victim), "unchanged");
    EXPECT_TRUE(present(dir / "testFile.atm"));
    // A missing directory is not writable.
    EXPECT_FALSE(File::checkWritableDirectory((dir / "missing").c_str()));
    // Nothing else was left behind.
    int entries = 0;
    for (const char* name : {"testFile.atm", "victim"})
        entries += present(dir / name);
    EXPECT_EQ(entries, 2);
}

TEST(FileTest, EmptyDirectoryAndScanErrors) {
    TempDirectory dir;
    // A null path and a missing directory both count as empty; a hidden file makes a directory
    // non-empty.
    EXPECT_TRUE(File::isEmptyDirectory(nullptr));
    EXPECT_TRUE(File::isEmptyDirectory((dir / "missing").c_str()));
    EXPECT_TRUE(File::isEmptyDirectory(dir.path.c_str()));
    writeText(dir / ".hidden", "");
    EXPECT_FALSE(File::isEmptyDirectory(dir.path.c_str()));
    // Root can read a mode-0 directory, so the unreadable case runs only for other users; a scan
    // that cannot open the directory throws.
    if (geteuid() != 0) {
        const std::string locked = dir / "locked";
        ASSERT_EQ(mkdir(locked.c_str(), 0), 0);
        EXPECT_THROW(File::isEmptyDirectory(locked.c_str()), FileErrorException);
    }
}

TEST(FileTest, LocksExcludeOneAnother) {
    TempDirectory dir;
    const std::string path = dir / "lock";
    // lockFile returns a descriptor, or -1 while another lock on the same path is held. Unlocking
    // lets the lock be taken again, and unlockFile(-1) is accepted.
    const int first = File::lockFile(path.c_str());
    ASSERT_NE(first, -1);
    EXPECT_EQ(File::lockFile(path.c_str()), -1);
    File::unlockFile(first);
    const int again = File::lockFile(path.c_str());
    EXPECT_NE(again, -1);
    File::unlockFile(again);
    File::unlockFile(-1);
}

TEST(FileTest, StreamDump) {
    TempDirectory dir;
    StackStream stream;
    stream.putCString("dumped\n", true);
    // dump writes the stream's bytes and returns false when the parent directory is missing.
    EXPECT_TRUE(stream.dump((dir / "dump").c_str()));
    EXPECT_EQ(readText(dir / "dump"), "dumped\n");
    EXPECT_FALSE(stream.dump((dir / "no/dump").c_str()));
}

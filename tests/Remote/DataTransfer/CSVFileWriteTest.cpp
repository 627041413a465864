// Writing delimited text: quoting, escapes, enclosing, counters and write
// failures.

#include <gtest/gtest.h>

#include "CsvTestSupport.h"
#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"

namespace {

struct WriteCase {
    const char* name;
    Record record;
    char separator;
    int flags;
    std::string expected;
};

const WriteCase writeCases[] = {
    {"null empty comma quotes",
     {null, "", "x,y", "say \"hi\""},
     ',',
     0,
     ",\"\",\"x,y\",\"say \"\"hi\"\"\"\n"},
    {"plain text unquoted", {"abc", "a b", "~!@#"}, ',', 0, "abc,a b,~!@#\n"},
    {"blank at either end quoted", {" a", "b ", " "}, ',', 0, "\" a\",\"b \",\" \"\n"},
    {"line ends quoted", {"a\nb", "c\rd", "e\tf"}, ',', 0, "\"a\nb\",\"c\rd\",\"e\tf\"\n"},
    {"other separator", {"a,b", "c;d"}, ';', 0, "a,b;\"c;d\"\n"},
    {"bytes above 127 quoted", {"\xc3\xa9t\xc3\xa9"}, ',', 0, "\"\xc3\xa9t\xc3\xa9\"\n"},
    {"backslash plain without escape", {"a\\b"}, ',', 0, "a\\b\n"},
    {"escape line feed", {"a\nb"}, ',', CSVFile::escape, "\"a\\nb\"\n"},
    {"escape codes", {"\t\r\"\\x"}, ',', CSVFile::escape, "\"\\t\\r\\\"\\\\x\"\n"},
    {"escape quotes backslash", {"a\\b"}, ',', CSVFile::escape, "\"a\\\\b\"\n"},
    {"enclose every field", {"a", null, "", "b c"}, ',', CSVFile::enclose, "\"a\",,\"\",\"b c\"\n"},
    {"enclose doubles quotes", {"a\"b"}, '|', CSVFile::enclose, "\"a\"\"b\"\n"},
};

TEST(CsvWriteTest, CaseTable) {
    for (const WriteCase& c : writeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writeText({c.record}, c.separator, c.flags), c.expected);
    }
}

TEST(CsvWriteTest, CountersSkipTheTitleRow) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    {
        CSVFile file(stream, ',', 0);
        file.writeField("NAME");
        file.writeField("VALUE");
        file.endRecord(true);
        EXPECT_EQ(file.getRowCount(), 0);
        EXPECT_EQ(file.getByteCount(), 0u);
        file.writeField("a,b");
        file.writeField(nullptr);
        file.writeField("");
        file.endRecord(false);
        file.writeField("xyz");
        file.endRecord(false);
        EXPECT_EQ(file.getRowCount(), 2);
        // Text lengths before encoding; null and empty fields add nothing.
        EXPECT_EQ(file.getByteCount(), 6u);
        file.flush();
    }
    std::fclose(stream);
    EXPECT_EQ(std::string(buffer, size), "NAME,VALUE\n\"a,b\",,\"\"\nxyz\n");
    std::free(buffer);
}

// A text is written with all its bytes, a NUL included (it is not
// printable, so the field is quoted).
TEST(CsvWriteTest, TextWithANulKeepsEveryByte) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    {
        CSVFile file(stream, ',', 0);
        file.writeField("ab\0cd,e", 7);
        file.writeField("x", 1);
        file.endRecord(false);
        EXPECT_EQ(file.getByteCount(), 8u);
    }
    std::fclose(stream);
    EXPECT_EQ(std::string(buffer, size), std::string("\"ab\0cd,e\",x\n", 12));
    std::free(buffer);
}

// A record of one null field is an empty line: in a one-column file it
// reads back, in a wider file an empty line is no record.
TEST(CsvWriteTest, LoneNullFieldIsAnEmptyLine) {
    EXPECT_EQ(writeText({{null}, {"a"}}), "\na\n");
    EXPECT_EQ(readText("\na\n"), (std::vector<Record>{{null}, {"a"}}));
    EXPECT_EQ(readText("\na,b\n"), (std::vector<Record>{{"a", "b"}}));
}

// In Shift_JIS a character whose second byte is a quote-free ASCII byte
// ('\\' in 表 95 5C, '|' in ポ 83 7C) is copied whole: no escape, no doubling.
TEST(CsvWriteTest, SecondBytesOfCharactersAreCopied) {
    const std::string hyo = "\x95\x5c", po = "\x83\x7c";
    // With escape, no backslash follows a second byte 0x5C: a backslash is
    // escaped outside the quotes, a quote doubled, a tab or line end left.
    EXPECT_EQ(writeText({{hyo + "\\", po}}, '|', CSVFile::escape, nullptr, shiftJisBytes),
              "\"" + hyo + "\"\\\\\"\"|\"" + po + "\"\n");
    EXPECT_EQ(
        writeText({{hyo + "\t\n" + hyo + "\"\"" + hyo + "\r" + hyo + "x\"" + po + "\\"}}, ',',
                  CSVFile::escape, nullptr, shiftJisBytes),
        "\"" + hyo + "\t\\n" + hyo + "\"\"\\\"" + hyo + "\r" + hyo + "x\\\"" + po + "\\\\\"\n");
    EXPECT_EQ(writeText({{hyo + "\"", po}}, '\\', 0, nullptr, shiftJisBytes),
              "\"" + hyo + "\"\"\"\\\"" + po + "\"\n");
    // A lead byte before a byte that cannot follow it is a byte like any.
    EXPECT_EQ(writeText({{"\x95\"\x95"}}, ',', 0, nullptr, shiftJisBytes), "\"\x95\"\"\x95\"\n");
}

TEST(CsvWriteTest, FullDiskFailsTheWrite) {
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    CSVFile file(full, ',', 0);
    // A record goes out whole when it ends.
    file.writeField("data");
    EXPECT_SQL_ERROR(file.endRecord(false), -36,
                     "Failed to write the output: No space left on device");
    std::fclose(full);

    // Buffered: the failure shows at the latest when the data is flushed.
    full = std::fopen("/dev/full", "w");
    CSVFile buffered(full, ',', 0);
    buffered.writeField("data");
    buffered.endRecord(false);
    EXPECT_SQL_ERROR(buffered.flush(), -36, "Failed to write the output: No space left on device");
    std::fclose(full);
}

}  // namespace

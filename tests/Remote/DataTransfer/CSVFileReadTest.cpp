// Reading delimited text: the RFC 4180 examples, the separator, trimming and
// escape options, skipping, counters and the failures a reader must report.

#include <gtest/gtest.h>

#include <random>

#include "ByteCsvReader.h"
#include "CsvTestSupport.h"
#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"

namespace {

struct ReadCase {
    const char* name;
    std::string input;
    char separator;
    int flags;
    std::vector<Record> expected;
};

const ReadCase readCases[] = {
    // RFC 4180, section 2, examples 1 to 7.
    {"rfc line breaks",
     "aaa,bbb,ccc\r\nzzz,yyy,xxx\r\n",
     ',',
     0,
     {{"aaa", "bbb", "ccc"}, {"zzz", "yyy", "xxx"}}},
    {"rfc last line unended",
     "aaa,bbb,ccc\r\nzzz,yyy,xxx",
     ',',
     0,
     {{"aaa", "bbb", "ccc"}, {"zzz", "yyy", "xxx"}}},
    {"rfc header",
     "field_name,field_name,field_name\r\naaa,bbb,ccc\r\n",
     ',',
     0,
     {{"field_name", "field_name", "field_name"}, {"aaa", "bbb", "ccc"}}},
    {"rfc spaces are text", "aaa , bbb\r\n", ',', 0, {{"aaa ", " bbb"}}},
    {"rfc quoted fields",
     "\"aaa\",\"bbb\",\"ccc\"\r\nzzz,yyy,xxx",
     ',',
     0,
     {{"aaa", "bbb", "ccc"}, {"zzz", "yyy", "xxx"}}},
    {"rfc line break in quotes",
     "\"aaa\",\"b\r\nbb\",\"ccc\"\r\nzzz,yyy,xxx",
     ',',
     0,
     {{"aaa", "b\r\nbb", "ccc"}, {"zzz", "yyy", "xxx"}}},
    {"rfc doubled quote", "\"aaa\",\"b\"\"bb\",\"ccc\"", ',', 0, {{"aaa", "b\"bb", "ccc"}}},

    {"null, empty and text", "a,,\"\",b\n", ',', 0, {{"a", null, "", "b"}}},
    {"separator alone", ",\n", ',', 0, {{null, null}}},
    {"empty lines make no record", "\n\r\n\na,b\n\n", ',', 0, {{"a", "b"}}},
    {"empty quoted field alone", "\"\"\n", ',', 0, {{""}}},
    {"trailing separator", "a,\n", ',', 0, {{"a", null}}},
    {"quoted word in quotes", "\"\"\"word\"\"\"\n", ',', 0, {{"\"word\""}}},
    {"separator and line ends in quotes", "\"a,b\nc\",d\n", ',', 0, {{"a,b\nc", "d"}}},
    {"carriage returns end records", "a\rb\r", ',', 0, {{"a"}, {"b"}}},
    {"tab separator", "a\tb, c\n", '\t', 0, {{"a", "b, c"}}},
    {"semicolon separator", "a;\"b;c\"\n", ';', 0, {{"a", "b;c"}}},
    {"utf-8 text",
     "\xc3\xa9t\xc3\xa9,\"\xe2\x82\xac\"\n",
     ',',
     0,
     {{"\xc3\xa9t\xc3\xa9", "\xe2\x82\xac"}}},

    // A quote opens quotes wherever it stands in a field, so a quote pair
    // inside an unquoted field is an empty quoted part and disappears.
    {"quote pair inside unquoted field", "a\"\"b\n", ',', 0, {{"ab"}}},
    {"quotes open inside a field", "a\"b,c\"d\n", ',', 0, {{"ab,cd"}}},
    {"blank before quotes stays", " \"a\"\n", ',', 0, {{" a"}}},
    {"text after closing quote", "\"ab\"cd\"ef\",g\n", ',', 0, {{"abcdef", "g"}}},
    {"quote after closing quote", "\"a\"\"\"\n", ',', 0, {{"a\""}}},
    {"quoted line end inside a field", "a\"\n\"b,c\n", ',', 0, {{"a\nb", "c"}}},
    {"escaped quote opens nothing", "a\\\"b,c\n", ',', CSVFile::escape, {{"a\"b", "c"}}},

    {"trim both", "  a  ,\t b\t\n", ',', Trim, {{"a", "b"}}},
    {"trim keeps blanks in quotes", " \" a \" ,b\n", ',', Trim, {{" a ", "b"}}},
    {"trim line of blanks", "   \n \t \na,b\n", ',', Trim, {{"a", "b"}}},
    {"trim leading only", "  a  \n", ',', CSVFile::trimLeading, {{"a  "}}},
    {"trim trailing only", "  a  \n", ',', CSVFile::trimTrailing, {{"  a"}}},
    {"trim stops at the last closing quote", "a\" b \"  ,c\n", ',', Trim, {{"a b ", "c"}}},
    {"trim never eats a blank separator", "a\t\tb\n", '\t', Trim, {{"a", null, "b"}}},

    {"escape tab", "a\\tb\n", ',', CSVFile::escape, {{"a\tb"}}},
    {"escape codes", "\\n\\r\\\"\\\\,\"x\\\"y\"\n", ',', CSVFile::escape, {{"\n\r\"\\", "x\"y"}}},
    {"escape before separator", "a\\,b\n", ',', CSVFile::escape, {{"a\\", "b"}}},
    {"escape other letter", "a\\qb\n", ',', CSVFile::escape, {{"a\\qb"}}},
    {"escape at end of input", "a,b\\", ',', CSVFile::escape, {{"a", "b\\"}}},
    {"backslash without escape", "a\\tb\n", ',', 0, {{"a\\tb"}}},
};

TEST(CsvReadTest, CaseTable) {
    for (const ReadCase& c : readCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readText(c.input, c.separator, c.flags), c.expected);
    }
}

// The first record imported that is not an empty line says whether the file
// has one column. In a one-column file an empty line is the writer's row of
// one null field; a CR LF pair is one line end, and what a line holds besides
// is read as in any file. In a wider file empty lines are no record, wherever
// they stand. Skipping counts the lines that hold something (the title lines
// a user sees), and what it skips decides nothing.
TEST(CsvReadTest, EmptyLinesFollowTheFile) {
    const struct {
        const char* name;
        std::string input;
        int flags;
        int skip;
        std::vector<Record> expected;
    } cases[] = {
        {"between, first and last", "\na\n\nb\n\n", 0, 0, {{null}, {"a"}, {null}, {"b"}, {null}}},
        {"cr lf pairs", "\r\na\r\n\r\n", 0, 0, {{null}, {"a"}, {null}}},
        {"carriage returns alone", "a\r\rb", 0, 0, {{"a"}, {null}, {"b"}}},
        {"quoted empty text beside", "\"\"\n\n", 0, 0, {{""}, {null}}},
        {"blanks trimmed away", "  \n\t\n\" \"\n", Trim, 0, {{null}, {null}, {" "}}},
        {"blanks kept without trimming", "  \n", 0, 0, {{"  "}}},
        {"empty lines among skipped lines are no record", "\nT\n\nV\n\na\n", 0, 2, {{null}, {"a"}}},
        {"a skipped wider title decides nothing",
         "id,name\n\na\n\n",
         0,
         1,
         {{null}, {"a"}, {null}}},
        {"later wider records", "a\n\nb,c\n\n", 0, 0, {{"a"}, {null}, {"b", "c"}, {null}}},

        {"wider: start, middle and end", "\n\na,x\n\nb,y\n\n\n", 0, 0, {{"a", "x"}, {"b", "y"}}},
        {"wider: cr lf", "\r\na,x\r\n\r\nb,y\r\n\r\n", 0, 0, {{"a", "x"}, {"b", "y"}}},
        {"wider: title after an empty line",
         "\nid,name\n1,a\n\n2,b\n",
         0,
         1,
         {{"1", "a"}, {"2", "b"}}},
        {"wider: later one-field records", "a,b\n\nc\n\n", 0, 0, {{"a", "b"}, {"c"}}},
        {"wider: a one-field title and the names skipped",
         "Sales report\n\nid,amount\n1,10\n\n2,20\n\n",
         0,
         2,
         {{"1", "10"}, {"2", "20"}}},
        {"wider: a one-field title skipped",
         "Sales report\n\r\nid,amount\r\n1,10\r\n\r\n",
         0,
         1,
         {{"id", "amount"}, {"1", "10"}}},
        {"wider: lines of blanks trimmed", " \n\t,\n \n", Trim, 0, {{null, null}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool onlyEmptyLinesAreNulls : {false, true})
            EXPECT_EQ(readText(c.input, ',', c.flags, c.skip, onlyEmptyLinesAreNulls), c.expected);
    }
    MemoryInput input("\n\na\n\n\n");
    CSVFile file(input.stream, ',', 0);
    char** fields = nullptr;
    ASSERT_EQ(file.readRecord(&fields), 1);
    EXPECT_EQ(fields[0], nullptr);
    EXPECT_EQ(file.getRowCount(), 1);
    EXPECT_EQ(file.getByteCount(), 0u);
    while (file.readRecord(nullptr) > 0) {
    }
    EXPECT_EQ(file.getRowCount(), 5);
    EXPECT_EQ(file.getByteCount(), 1u);
}

// A file of only empty lines says nothing of its columns.
TEST(CsvReadTest, OnlyEmptyLinesAreWhatTheReaderIsTold) {
    // A file of only empty lines holds what the reader was told it holds.
    EXPECT_EQ(readText("\n\r\n\n"), std::vector<Record>{});
    EXPECT_EQ(readText("\n\r\n\n", ',', 0, 0, true), (std::vector<Record>{{null}, {null}, {null}}));
    // Skipping looks for a line that holds something: none is left.
    EXPECT_EQ(readText("\n\n", ',', 0, 1, true), std::vector<Record>{});
    // A one-column export of NULL rows under its title.
    EXPECT_EQ(readText("V\n\n\n", ',', 0, 1, true), (std::vector<Record>{{null}, {null}}));
    EXPECT_EQ(readText("V\n\n\n", ',', 0, 1), std::vector<Record>{});
}

TEST(CsvReadTest, SkipDiscardsWholeRecordsAndTheirCounts) {
    MemoryInput input("\"one\ntwo\",x\nskip\nkeep,me\nlast\n");
    CSVFile file(input.stream, ',', 0);
    file.skipCount = 2;
    char** fields = nullptr;
    ASSERT_EQ(file.readRecord(&fields), 2);
    EXPECT_STREQ(fields[0], "keep");
    EXPECT_EQ(file.getRowCount(), 1);
    EXPECT_EQ(file.getByteCount(), 6u);
    ASSERT_EQ(file.readRecord(&fields), 1);
    EXPECT_EQ(file.readRecord(&fields), 0);
    EXPECT_EQ(file.getRowCount(), 2);
    EXPECT_EQ(file.getByteCount(), 10u);
}

TEST(CsvReadTest, ByteCountSumsDecodedTrimmedFields) {
    MemoryInput input(" \"a\"\"b\" , c\\td ,\n");
    CSVFile file(input.stream, ',', Trim | CSVFile::escape);
    ASSERT_EQ(file.readRecord(nullptr), 3);
    EXPECT_EQ(file.getByteCount(), 3u + 3u);
    EXPECT_EQ(file.getRowCount(), 1);
}

TEST(CsvReadTest, RecordsLargerThanEveryBufferReadWhole) {
    const std::string big(100000, 'x');
    const std::string quoted = "\"" + std::string(5000, ',') + "\"";
    std::string text = big + ",\"" + big + "\"\n" + quoted + "\nend\n";
    std::string manyFields;
    for (int i = 0; i < 1000; ++i)
        manyFields += std::to_string(i) + ",";
    text += manyFields + "\n";
    const auto records = readText(text);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], (Record{big, big}));
    EXPECT_EQ(records[1], (Record{std::string(5000, ',')}));
    EXPECT_EQ(records[2], (Record{"end"}));
    ASSERT_EQ(records[3].size(), 1001u);
    EXPECT_EQ(records[3][999], "999");
    EXPECT_EQ(records[3][1000], null);
}

TEST(CsvReadTest, UnterminatedQuoteNamesTheRecordWhereItOpened) {
    EXPECT_SQL_ERROR(readText("a,b\n\nc,\"d\ne,f\ng,h\n"), -5,
                     "Unterminated quoted field in record 2 opened on line 3");
    // Counted from the file's first record, skipped ones included.
    EXPECT_SQL_ERROR(readText("x\ny\n\"z", ',', 0, 1), -5,
                     "Unterminated quoted field in record 3 opened on line 3");
    // A quote in the middle of a field opens quotes too. (The first record
    // makes the file one column: the empty line is record 3.)
    EXPECT_SQL_ERROR(readText("a\nb\"c\"d,\"e\n\"\n\nf\"g\nh\n"), -5,
                     "Unterminated quoted field in record 4 opened on line 5");
}

TEST(CsvReadTest, NulByteIsRefusedNamingItsRecord) {
    using namespace std::string_literals;
    // Unquoted, quoted, after an escape, and in a skipped record.
    EXPECT_SQL_ERROR(readText("1,a\n100,ab\0cd,x\n"s), -5, "NUL byte in record 2 on line 2");
    EXPECT_SQL_ERROR(readText("\"a\nb\0\"\n"s), -5, "NUL byte in record 1 on line 2");
    EXPECT_SQL_ERROR(readText("a\\\0\n"s, ',', CSVFile::escape), -5,
                     "NUL byte in record 1 on line 1");
    EXPECT_SQL_ERROR(readText("\0\nb\n"s, ',', 0, 1), -5, "NUL byte in record 1 on line 1");
}

// Told to, the reader takes a UTF-8 byte order mark at the very start of the
// input for no text: the input reads as it does without the mark (records,
// counters, skipping, the file's shape and the record and line an error
// names), and an input without one reads as ever. Anywhere else, or not
// told, the mark is text.
TEST(CsvReadTest, LeadingByteOrderMarkIsNoTextWhenAsked) {
    const std::string mark = "\xEF\xBB\xBF";
    const auto read = [](const std::string& text, char separator, int flags, int skip,
                         bool onlyEmptyLinesAreNulls, bool skipMark) {
        MemoryInput input(text);
        CSVFile file(input.stream, separator, flags, plainCodePage);
        file.skipCount = skip;
        file.onlyEmptyLinesAreNulls = onlyEmptyLinesAreNulls;
        file.skipByteOrderMark = skipMark;
        return readOutcome(file);
    };
    using namespace std::string_literals;
    std::vector<std::pair<std::string, char>> inputs;
    for (const ReadCase& c : readCases)
        inputs.emplace_back(c.input, c.separator);
    for (const std::string& text : {""s, "\n"s, "\n1,a\n"s, "\na\n\nb\n"s, "\nT\n\nV\n\na\n"s,
                                    "id,name\n1,a\n"s, "a,b\n\"c\nd"s, "\"x\ny\"\nz\n"s,
                                    // Past the first piece and line buffer.
                                    std::string(1020, 'x') + "\"q,\"\n" + std::string(3000, 'y')})
        inputs.emplace_back(text, ',');
    for (const auto& [text, separator] : inputs)
        for (int flags = 0; flags < 16; ++flags)
            for (int skip = 0; skip < 3; ++skip)
                for (const bool nulls : {false, true}) {
                    SCOPED_TRACE(testing::Message() << text << " flags " << flags << " skip "
                                                    << skip << (nulls ? " nulls" : ""));
                    const Outcome plain = read(text, separator, flags, skip, nulls, false);
                    EXPECT_EQ(read(mark + text, separator, flags, skip, nulls, true), plain);
                    EXPECT_EQ(read(text, separator, flags, skip, nulls, true), plain);
                }

    const struct {
        const char* name;
        std::string input;
        bool skipMark;
        std::vector<Record> expected;
    } cases[] = {
        {"not told", mark + "1,a\n", false, {{mark + "1", "a"}}},
        {"further on",
         "1," + mark + "a\n" + mark + "2,b\n",
         true,
         {{"1", mark + "a"}, {mark + "2", "b"}}},
        {"a second mark", mark + mark + "1\n", true, {{mark + "1"}}},
        {"a mark cut short", "\xEF\xBB"s + "1\n", true, {{"\xEF\xBB"s + "1"}}},
        {"only the mark", mark, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.input, ',', 0, 0, false, c.skipMark).records, c.expected);
    }
}

TEST(CsvReadTest, ReadFailureIsNoEndOfInput) {
    FILE* directory = std::fopen("/", "r");
    ASSERT_NE(directory, nullptr);
    CSVFile file(directory, ',', 0);
    EXPECT_SQL_ERROR(file.readRecord(nullptr), -36, "Failed to read the input: Is a directory");
    std::fclose(directory);
}

void expectSameAsByteAtATime(const std::string& text, char separator, int flags, int skip) {
    for (const CodePageBytes* codePage : {&plainCodePage, &shiftJisBytes})
        for (const bool onlyEmptyLinesAreNulls : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << (onlyEmptyLinesAreNulls ? "empty lines are nulls" : "")
                         << (codePage == &shiftJisBytes ? " Shift_JIS" : ""));
            const Outcome expected = readWith<ByteCsvReader>(text, separator, flags, skip,
                                                             onlyEmptyLinesAreNulls, *codePage);
            const Outcome actual =
                readWith<CSVFile>(text, separator, flags, skip, onlyEmptyLinesAreNulls, *codePage);
            EXPECT_EQ(actual.records, expected.records);
            EXPECT_EQ(actual.counters, expected.counters);
            EXPECT_EQ(actual.error, expected.error);
        }
}

// In Shift_JIS the second byte of a character is text: neither separator,
// escape nor line end. ポ is 83 7C ('|'), 表 95 5C ('\\'), ソ 83 5C.
TEST(CsvReadTest, SecondBytesOfCharactersAreText) {
    const std::string po = "\x83\x7c", hyo = "\x95\x5c", so = "\x83\x5c";
    const struct {
        const char* name;
        std::string input;
        char separator;
        int flags;
        std::vector<Record> expected;
    } cases[] = {
        {"separator byte", po + "|x\n", '|', 0, {{po, "x"}}},
        {"backslash byte before a tab, a quote and an escape outside quotes",
         "\"" + hyo + "\t" + so + "\"\"" + so + "\"\\\\\"\",y\n",
         ',',
         CSVFile::escape,
         {{hyo + "\t" + so + "\"" + so + "\\", "y"}}},
        {"backslash byte before text",
         hyo + "x\\t" + so + "\n",
         ',',
         CSVFile::escape,
         {{hyo + "x\t" + so}}},
        {"in quotes",
         "\"" + po + "\"\"" + hyo + "\"|\n",
         '|',
         CSVFile::escape,
         {{po + "\"" + hyo, null}}},
        {"backslash separator", hyo + "\\" + so + "\n", '\\', 0, {{hyo, so}}},
        {"lead before a line end", "\x83\na|b\n", '|', 0, {{"\x83"}, {"a", "b"}}},
        {"lead before a separator", "\x83,b\n", ',', 0, {{"\x83", "b"}}},
        {"half-width kana are one byte", "\xb1|\xb2\n", '|', 0, {{"\xb1", "\xb2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readText(c.input, c.separator, c.flags, 0, false, shiftJisBytes), c.expected);
        expectSameAsByteAtATime(c.input, c.separator, c.flags, 0);
    }
    // Read as single bytes, the same line splits inside the character.
    EXPECT_EQ(readText(po + "|x\n", '|'), (std::vector<Record>{{"\x83", null, "x"}}));
}

// With escape, a backslash right after a second byte 0x5C is either the byte
// doubled (earlier writers: hyo x as 95 5C 5C x) or an escape (hyo, a tab as
// 95 5C 5C t): refused, naming the record. Without escape it is text.
TEST(CsvReadTest, BackslashAfterSecondByteBackslashIsRefused) {
    const std::string hyo = "\x95\x5c";
    for (const std::string& input :
         {"a\n\"" + hyo + "\\x\"\n", "a\n\"" + hyo + "\\t\"\n", "a\n" + hyo + "\\\\\n"}) {
        EXPECT_SQL_ERROR(readText(input, ',', CSVFile::escape, 0, false, shiftJisBytes), -5,
                         "Backslash after a character ending in byte 0x5C in record 2 on line 2: "
                         "an escape or that byte doubled, as files written with escape by older "
                         "versions have it");
        expectSameAsByteAtATime(input, ',', CSVFile::escape, 0);
    }
    EXPECT_EQ(readText("\"" + hyo + "\\x\"\n", ',', 0, 0, false, shiftJisBytes),
              (std::vector<Record>{{hyo + "\\x"}}));
}

// CSVFile copies runs of plain bytes at once; the byte-at-a-time reader it
// replaced must read every input the same, across piece boundaries too.
TEST(CsvReadTest, SameAsTheByteAtATimeReader) {
    for (const ReadCase& c : readCases) {
        SCOPED_TRACE(c.name);
        for (int flags = 0; flags < 16; ++flags)
            expectSameAsByteAtATime(c.input, c.separator, flags, 0);
    }

    using namespace std::string_literals;
    const std::string pieces[] = {"a",        "b",    "xyz", " ",        "\t",       ",",    ";",
                                  "\"",       "\"\"", "\\",  "\n",       "\r\n",     "\r",   "\0"s,
                                  "\xc3\xa9", "|",    "\n",  "\x83\x7c", "\x95\x5c", "\x83", "\n"};
    const char separators[] = {',', ';', '\t', ' ', '|'};
    std::mt19937 random(4180);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int length = std::uniform_int_distribution<int>(0, 2600)(random);
        while (static_cast<int>(text.size()) < length) {
            // Mostly runs of plain text, so that records cross 1024-byte pieces.
            const int roll = std::uniform_int_distribution<int>(0, 99)(random);
            if (roll < 30)
                text += std::string(std::uniform_int_distribution<size_t>(1, 300)(random), 'p');
            else
                text += pieces[static_cast<size_t>(roll) % std::size(pieces)];
        }
        // Quotes and NUL bytes would stop most inputs early: some rounds go without.
        if (round % 3 == 0)
            std::erase_if(text, [](char c) { return c == '"' || c == '\0'; });
        const char separator = separators[round % 5];
        for (int flags = 0; flags < 16; ++flags) {
            SCOPED_TRACE(testing::Message() << "round " << round << " flags " << flags);
            expectSameAsByteAtATime(text, separator, flags, round % 3);
        }
    }
}

}  // namespace

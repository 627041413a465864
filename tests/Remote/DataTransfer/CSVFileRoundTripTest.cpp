// Every record the writer writes reads back as the same fields: hostile texts
// in one- and two-field records, under every mix of options that an export
// and its import share (the separator and escapes on both sides, enclosing
// and a title row when writing, trimming when reading).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CsvTestSupport.h"

namespace {

// NULL beside the empty text and blanks, every separator, quotes, line ends,
// backslashes and escape look-alikes, text above ASCII, and a text longer
// than a read piece.
const std::vector<Field> hostile = {
    null,
    "",
    " ",
    "  two blanks  ",
    "\t",
    ",",
    ";",
    "|",
    "a,b;c\td|e f",
    "\"",
    "\"\"",
    "say \"hi\"",
    "\n",
    "a\nb",
    "\r\n",
    "a\rb",
    "\\",
    "a\\nb",
    "ends\\",
    "\\N",
    "NULL",
    "#",
    "caf\xc3\xa9 \xe2\x82\xac",
    "\xf0\x9f\x99\x82",
    std::string(1500, 'x') + "\"\n" + std::string(1500, 'y'),
};

// One-field records starting with NULL and ending with two.
std::vector<Record> oneColumn() {
    std::vector<Record> records;
    for (const Field& value : hostile)
        records.push_back({value});
    records.push_back({null});
    records.push_back({null});
    return records;
}

// Every value on either side of NULL, the empty text, a blank, a quote and a
// backslash.
std::vector<Record> twoColumns() {
    std::vector<Record> records;
    for (const Field& value : hostile)
        for (const Field& neighbour : {null, Field(""), Field(" "), Field("\""), Field("\\")}) {
            records.push_back({value, neighbour});
            records.push_back({neighbour, value});
        }
    return records;
}

TEST(CsvRoundTripTest, EveryRecordWrittenReadsBackTheSame) {
    // A title row has a title per column, as an export writes it.
    const Record titles[] = {{"V"}, {"V", "W"}};
    const char separators[] = {',', ';', '\t', ' ', '|'};
    const int trims[] = {0, CSVFile::trimLeading, CSVFile::trimTrailing, Trim};
    int mixes = 0;
    for (const bool single : {true, false}) {
        const std::vector<Record> records = single ? oneColumn() : twoColumns();
        for (const char separator : separators)
            for (const int escape : {0, int(CSVFile::escape)})
                for (const int enclose : {0, int(CSVFile::enclose)})
                    for (const bool titled : {false, true})
                        for (const int trim : trims) {
                            SCOPED_TRACE(testing::Message()
                                         << (single ? "one" : "two") << " column(s), separator "
                                         << int(separator) << " escape " << escape << " enclose "
                                         << enclose << " titles " << titled << " trim " << trim);
                            const std::string text = writeText(records, separator, escape | enclose,
                                                               titled ? &titles[!single] : nullptr);
                            EXPECT_EQ(readText(text, separator, escape | trim, titled), records);
                            ++mixes;
                        }
    }
    EXPECT_EQ(mixes, 2 * 5 * 2 * 2 * 2 * 4);
}

// In Shift_JIS, texts whose characters end in '|', '\\' or other ASCII
// bytes (ポイント, 表示, ソ, 能) read back under every separator, the
// backslash among them where escapes are off.
TEST(CsvRoundTripTest, ShiftJisTextsReadBackTheSame) {
    const std::vector<Field> texts = {
        "\x83|\x83"
        "C\x83\x93\x83g",            // ポイント
        "\x95\\\x8e\xa6",            // 表示
        "\x83\\|\x94\\\\",           // ソ|能 and a backslash
        "\x95\\\"\x95\\\n\x95\\\t",  // 表 before a quote, a line feed, a tab at the end
        "\"\x83|\"",                 // "ポ"
        "\x83|,\x83"
        "C;\x83\x93\t\x83g ",  // ポ,イ;ン<tab>ト<blank>
        "\x83",                // a lead byte alone
        null,
        "",
        "\\",
        "a|b\\c",
    };
    std::vector<Record> twoColumns, oneColumn;
    for (const Field& a : texts) {
        oneColumn.push_back({a});
        for (const Field& b : texts)
            twoColumns.push_back({a, b});
    }
    const Record titles[] = {{"\x95\\", "\x83|"}, {"\x83|"}};
    const char separators[] = {',', ';', '\t', ' ', '|', '\\'};
    const int trims[] = {0, Trim};
    for (const char separator : separators)
        for (const int escape : {0, int(CSVFile::escape)})
            for (const int enclose : {0, int(CSVFile::enclose)})
                for (const bool titled : {false, true})
                    for (const int trim : trims) {
                        // A backslash cannot both separate and escape.
                        if (separator == '\\' && escape)
                            continue;
                        SCOPED_TRACE(testing::Message()
                                     << "separator " << int(separator) << " escape " << escape
                                     << " enclose " << enclose << " titles " << titled << " trim "
                                     << trim);
                        for (const std::vector<Record>* records : {&twoColumns, &oneColumn}) {
                            const Record* title = &titles[records == &oneColumn];
                            const std::string text =
                                writeText(*records, separator, escape | enclose,
                                          titled ? title : nullptr, shiftJisBytes);
                            EXPECT_EQ(readText(text, separator, escape | trim, titled, false,
                                               shiftJisBytes),
                                      *records);
                        }
                    }
}

}  // namespace

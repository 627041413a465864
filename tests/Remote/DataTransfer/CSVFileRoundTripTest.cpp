// Every record the writer writes reads back as the same fields: hostile texts
// in one- and two-field records, under every mix of options that an export
// and its import share (the separator and escapes on both sides, enclosing
// and a title row when writing, trimming when reading).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CsvTestSupport.h"

namespace {

const Field null = std::nullopt;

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
    const Record titles = {"V", "W"};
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
                                                               titled ? &titles : nullptr);
                            EXPECT_EQ(readText(text, separator, escape | trim, titled, single),
                                      records);
                            ++mixes;
                        }
    }
    EXPECT_EQ(mixes, 2 * 5 * 2 * 2 * 2 * 4);
}

}  // namespace

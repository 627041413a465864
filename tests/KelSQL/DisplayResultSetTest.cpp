// Result display: table and vertical layouts against hand-checked goldens.

#include "KelSQL/DisplayResultSet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FakeConnection.h"
#include "Foundation/Stream.h"
#include "KelSQL/VisibleControls.h"

namespace {

enum class Layout { Horizontal, Vertical };

// Prints a fake result set and returns the text written.
std::string render(std::vector<FakeColumn> columns, std::vector<FakeRow> rows, int mode,
                   bool header, Layout layout = Layout::Horizontal, int batchSize = 1000) {
    auto* resultSet = new FakeResultSet(std::move(columns), std::move(rows));
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    {
        DisplayResultSet display(resultSet, batchSize, mode, nullptr);
        if (layout == Layout::Horizontal)
            display.printHorizontal(out, header);
        else
            display.printVertical(out, header);
    }
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    resultSet->release();
    return text;
}

constexpr int Full = DisplayResultSet::ShowNull | DisplayResultSet::SplitLines;
constexpr int Plain = DisplayResultSet::ShowNull;

TEST(DisplayResultSetTest, TableWithCentredHeaderAndRightAlignedNumbers) {
    const std::string got =
        render({{"ID", Integer}, {"NAME", Varchar}, {"D", Double}},
               {{"1", "a", "1.5"}, {"12345", "hello", std::nullopt}}, Full, true);
    // Columns: ID 5 wide (widest cell), NAME 5 (label + 1), D 6 ("<null>").
    // Labels centred (an odd remainder goes right); integers right-aligned,
    // doubles not.
    EXPECT_EQ(got,
              "\n"
              "  ID   NAME    D    \n"
              " ----- ----- ------ \n"
              "\n"
              "     1 a     1.5    \n"
              " 12345 hello <null> \n"
              "\n");
}

TEST(DisplayResultSetTest, NarrowCellsCentredInWideColumns) {
    // A label wider than its cells: the block of cells is centred, numbers
    // right-aligned within the block.
    const std::string got =
        render({{"QUANTITY", Decimal}, {"X", Varchar}}, {{"5", "ab"}, {"10", "c"}}, Full, true);
    EXPECT_EQ(got,
              "\n"
              " QUANTITY  X  \n"
              " --------- -- \n"
              "\n"
              "     5     ab \n"
              "    10     c  \n"
              "\n");
}

TEST(DisplayResultSetTest, MultiLineCellsContinueWithMark) {
    const std::string got =
        render({{"A", Varchar}, {"B", Varchar}}, {{"x\ny", "1"}, {"z", "2"}}, Full, true);
    EXPECT_EQ(got,
              "\n"
              " A  B  \n"
              " -- -- \n"
              "\n"
              " x  1  \n"
              "\xC2\xBBy     \n"
              " z  2  \n"
              "\n");
    // Mode 1 (EXPLAIN, SHOW): no header, line feeds pass unchanged.
    EXPECT_EQ(render({{"A", Varchar}}, {{"x\ny"}}, Plain, false), " x\ny \n\n");
}

TEST(DisplayResultSetTest, CellLinesEndingInLineFeedGiveAnEmptyLastLine) {
    const std::string got = render({{"T", Varchar}}, {{"a\nb\n"}}, Full, true);
    EXPECT_EQ(got,
              "\n"
              " T  \n"
              " -- \n"
              "\n"
              " a  \n"
              "\xC2\xBB"
              "b  \n"
              "\xC2\xBB"
              "   \n"
              "\n");
}

TEST(DisplayResultSetTest, WideAndAccentedTextStaysAligned) {
    // Display widths: "日本語" 6 columns (9 bytes), "café" 4 (5 bytes),
    // "e" + combining acute 1 (3 bytes).
    const std::string got =
        render({{"NAME", Varchar}, {"N", Integer}},
               {{"日本語", "1"}, {"café", "22"}, {"e\xCC\x81", "3"}, {"abc", "4"}}, Full, true);
    EXPECT_EQ(got,
              "\n"
              "  NAME  N  \n"
              " ------ -- \n"
              "\n"
              " 日本語  1 \n"
              " café   22 \n"
              " e\xCC\x81       3 \n"
              " abc     4 \n"
              "\n");
}

TEST(DisplayResultSetTest, DisplayWidthAgreesWithUnicodeData) {
    // Expected widths from Python's unicodedata: east_asian_width W or F
    // counts 2, combining (Mn) 0, everything else 1. The code pages are read
    // as characters, not bytes.
    struct WidthCase {
        const char* codeset;
        const char* text;
        int width;
    };
    for (const WidthCase& c : {
             WidthCase{"UTF-8", "abc", 3}, WidthCase{"UTF-8", "café", 4},
             WidthCase{"UTF-8", "日本語", 6}, WidthCase{"UTF-8", "한국", 4},
             WidthCase{"UTF-8", "\xEF\xBC\xA1", 2},  // U+FF21
             WidthCase{"UTF-8", "\xEF\xBD\xB1", 1},  // U+FF71
             WidthCase{"UTF-8", "e\xCC\x81", 1}, WidthCase{"UTF-8", "\xF0\x9F\x98\x80", 2},
             WidthCase{"UTF-8", "\xFF", 1}, WidthCase{"UTF-8", "", 0},
             WidthCase{"ISO-8859-1", "caf\xE9", 4},
             // 日本語 表, half-width ｱ, ポ: trail bytes 0x7B, 0x5C, 0x7C.
             WidthCase{"SHIFT_JIS", "\x93\xFA\x96{\x8C\xEA \x95\x5C", 9},
             WidthCase{"SHIFT_JIS", "\xB1\x83\x7C", 3}, WidthCase{"GBK", "\x82\x83 x", 4},  // 們 x
             WidthCase{"BIG5", "\xB3\x5C\xA5\x5C", 4},    // 許功
             WidthCase{"EUC-JP", "\xC6\xFC\x8E\xB1", 3},  // 日 and half-width ｱ
         }) {
        SCOPED_TRACE(std::string(c.codeset) + " " + c.text);
        LocalCharacters characters(c.codeset);
        EXPECT_EQ(DisplayResultSet::displayWidth(c.text, std::strlen(c.text), characters, false),
                  c.width);
    }
}

TEST(DisplayResultSetTest, ControlsCountOneOrTheColumnsOfTheirCode) {
    // In a file a control is one character; at a terminal it is shown as
    // "\xHH" and takes those four columns. Tab and line feed are never codes.
    struct ControlCase {
        const char* codeset;
        const char* text;
        int inFile, atTerminal;
    };
    for (const ControlCase& c : {
             ControlCase{"UTF-8", "a\tb", 3, 3}, ControlCase{"UTF-8", "a\nb", 3, 3},
             ControlCase{"UTF-8", "\x1b[2J", 4, 7}, ControlCase{"UTF-8", "x\x7f", 2, 5},
             ControlCase{"UTF-8", "\xC2\x9B", 1, 4},          // U+009B, a C1 control
             ControlCase{"ISO-8859-1", "\x9B\xE9", 2, 5},     // the same control, then é
             ControlCase{"SHIFT_JIS", "\x83\x80\x7F", 3, 6},  // ム, then DEL
         }) {
        SCOPED_TRACE(std::string(c.codeset) + " " + c.text);
        LocalCharacters characters(c.codeset);
        const size_t length = std::strlen(c.text);
        EXPECT_EQ(DisplayResultSet::displayWidth(c.text, length, characters, false), c.inFile);
        EXPECT_EQ(DisplayResultSet::displayWidth(c.text, length, characters, true), c.atTerminal);
    }
}

// The table as a terminal shows it: printed through the stream that writes
// controls as codes, with the widths counting the codes.
std::string renderAtTerminal(std::vector<FakeColumn> columns, std::vector<FakeRow> rows) {
    auto* resultSet = new FakeResultSet(std::move(columns), std::move(rows));
    char* buffer = nullptr;
    size_t size = 0;
    FILE* screen = open_memstream(&buffer, &size);
    FILE* shown = openVisibleControls(screen, "UTF-8");
    {
        DisplayResultSet display(resultSet, 1000,
                                 DisplayResultSet::ShowNull | DisplayResultSet::SplitLines, nullptr,
                                 true);
        display.printHorizontal(shown, true);
    }
    std::fclose(shown);
    std::fclose(screen);
    std::string text(buffer, size);
    std::free(buffer);
    resultSet->release();
    return text;
}

TEST(DisplayResultSetTest, ControlsKeepTheTableAlignedInFilesAndAtTheTerminal) {
    const std::vector<FakeRow> rows = {{"A\x1b"
                                        "B",
                                        "1"},
                                       {"xyz", "22"}};
    EXPECT_EQ(renderAtTerminal({{"V", Varchar}, {"N", Integer}}, rows),
              "\n"
              "   V    N  \n"
              " ------ -- \n"
              "\n"
              " A\\x1bB  1 \n"
              " xyz    22 \n"
              "\n");
    EXPECT_EQ(render({{"V", Varchar}, {"N", Integer}}, rows, Full, true),
              "\n"
              "  V  N  \n"
              " --- -- \n"
              "\n"
              " A\x1b"
              "B  1 \n"
              " xyz 22 \n"
              "\n");
}

TEST(DisplayResultSetTest, NoRowsPrintNothing) {
    EXPECT_EQ(render({{"A", Varchar}}, {}, Full, true), "");
    EXPECT_EQ(render({{"A", Varchar}}, {}, Full, true, Layout::Vertical), "");
}

TEST(DisplayResultSetTest, ExactlyOneBatchOfRows) {
    std::vector<FakeRow> rows;
    std::string expected = "\n  N   \n ---- \n\n";
    for (int i = 1; i <= 1000; ++i) {
        rows.push_back({std::to_string(i)});
        char line[32];
        std::snprintf(line, sizeof line, " %4d \n", i);
        expected += line;
    }
    expected += "\n";
    // The second batch is empty: one line feed ends the output, no second
    // header, no second trailing line feed.
    EXPECT_EQ(render({{"N", Integer}}, rows, Full, true), expected);
}

TEST(DisplayResultSetTest, LaterBatchesWidenColumnsWithoutNewHeader) {
    const std::string got =
        render({{"V", Varchar}}, {{"a"}, {"b"}, {"longer"}}, Full, true, Layout::Horizontal, 2);
    EXPECT_EQ(got,
              "\n"
              " V  \n"
              " -- \n"
              "\n"
              " a  \n"
              " b  \n"
              " longer \n"
              "\n");
}

// The batches printBatchToStream writes, one string per call, until a call
// writes nothing; the header goes with the first batch only.
std::vector<std::string> renderBatches(std::vector<FakeColumn> columns, std::vector<FakeRow> rows,
                                       int mode, int batchSize) {
    auto* resultSet = new FakeResultSet(std::move(columns), std::move(rows));
    std::vector<std::string> batches;
    {
        DisplayResultSet display(resultSet, batchSize, mode, nullptr);
        for (bool first = true;; first = false) {
            Stream stream;
            display.printBatchToStream(stream, first);
            batches.push_back(stream.toString().getString());
            if (batches.back().empty())
                break;
        }
    }
    resultSet->release();
    return batches;
}

TEST(DisplayResultSetTest, BatchesToAStreamMatchTheTable) {
    struct Case {
        const char* what;
        std::vector<FakeColumn> columns;
        std::vector<FakeRow> rows;
        int batchSize;
    };
    const Case cases[] = {
        {"aligned numbers and nulls",
         {{"ID", Integer}, {"NAME", Varchar}, {"D", Double}},
         {{"1", "a", "1.5"}, {"12345", "hello", std::nullopt}},
         1000},
        {"multi-line cells", {{"A", Varchar}, {"B", Varchar}}, {{"x\ny", "1"}, {"z", "2\n"}}, 1000},
        {"a later batch widens", {{"V", Varchar}}, {{"a"}, {"b"}, {"longer"}}, 2},
        {"wide characters", {{"W", Varchar}}, {{"\xE6\x97\xA5\xE6\x9C\xAC"}, {"e\xCC\x81"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> batches =
            renderBatches(c.columns, c.rows, Full, c.batchSize);
        ASSERT_GE(batches.size(), 2u);
        EXPECT_EQ(batches.back(), "");  // the exhausted result writes nothing
        std::string joined;
        for (const std::string& batch : batches)
            joined += batch;
        // The table layout is the same text with its closing line feed.
        EXPECT_EQ(joined + "\n",
                  render(c.columns, c.rows, Full, true, Layout::Horizontal, c.batchSize));
        EXPECT_EQ(batches.size(), (c.rows.size() + c.batchSize - 1) / c.batchSize + 1);
    }

    // Without the header a batch is its rows alone; no rows write nothing.
    EXPECT_EQ(renderBatches({{"N", Integer}}, {{"7"}, {"10"}}, Full, 1000),
              (std::vector<std::string>{"\n N  \n -- \n\n  7 \n 10 \n", ""}));
    EXPECT_EQ(renderBatches({{"N", Integer}}, {}, Full, 1000), std::vector<std::string>{""});
}

TEST(DisplayResultSetTest, VerticalLayoutWithBanners) {
    const std::string banner1 = std::string(36, '=') + " Row #1 " + std::string(36, '=') + "\n";
    const std::string banner2 = std::string(36, '=') + " Row #2 " + std::string(36, '=') + "\n";
    const std::string got =
        render({{"ID", Integer}, {"NOTE", Varchar}}, {{"1", "two\nlines"}, {"2", std::nullopt}},
               Full, true, Layout::Vertical);
    EXPECT_EQ(got,
              banner1 + "ID: 1\nNOTE: two\nlines\n" + banner2 + "ID: 2\nNOTE: <null>\n" + "\n");
    EXPECT_EQ(banner1.size(), 81u);

    // Row numbers continue across batches; the banner stays 80 wide.
    std::vector<FakeRow> rows(12, FakeRow{"x"});
    const std::string many = render({{"C", Varchar}}, rows, Full, true, Layout::Vertical, 5);
    const std::string banner12 = std::string(36, '=') + " Row #12 " + std::string(35, '=') + "\n";
    EXPECT_NE(many.find(banner12), std::string::npos);
    EXPECT_EQ(banner12.size(), 81u);
}

}  // namespace

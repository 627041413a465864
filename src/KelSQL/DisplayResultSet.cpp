// DisplayResultSet: prints a result set as an aligned table or one block per row.
#include "KelSQL/DisplayResultSet.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <new>

#include <unicode/uchar.h>

#include "Foundation/ScopeGuard.h"
#include "Foundation/Stream.h"
#include "KelSQL/VisibleControls.h"
#include "Kelvo/ResultSet.h"
#include "Kelvo/ResultSetMetaData.h"

namespace {

// JDBC type codes of the columns printed right-aligned.
constexpr int JdbcTinyint = -6;
constexpr int JdbcBigint = -5;
constexpr int JdbcNumeric = 2;
constexpr int JdbcDecimal = 3;
constexpr int JdbcInteger = 4;
constexpr int JdbcSmallint = 5;

constexpr const char* NullText = "<null>";
constexpr const char* ContinuationMark = "\xC2\xBB";  // U+00BB
constexpr int BannerWidth = 80;

// Runs a FILE printer into memory and appends what it wrote to the stream,
// so that both targets share one layout code path.
template <typename Print>
void printToStream(Stream& stream, Print&& print) {
    char* bytes = nullptr;
    size_t length = 0;
    // Collects whatever the printer writes into a growing heap buffer; bytes and length are only
    // valid once the stream has been closed.
    FILE* memory = open_memstream(&bytes, &length);
    if (!memory)
        throw std::bad_alloc();
    // The scope guard closes the memory stream only when the printer threw before the explicit
    // close, and frees the buffer on every path.
    bool closed = false;
    ScopeExit release([&] {
        if (!closed)
            std::fclose(memory);
        std::free(bytes);
    });
    print(memory);
    closed = true;
    // Closing flushes the stream and sets bytes and length; a failed close is reported as an
    // allocation failure.
    if (std::fclose(memory) != 0)
        throw std::bad_alloc();
    stream.putSegment(length, bytes, true);
}

// Terminal columns for a decoded code point: NUL, controls, combining marks and format characters
// take none, East Asian wide or fullwidth characters take two, all others one.
int codePointWidth(int32_t c) {
    if (c == 0 || u_iscntrl(c))
        return 0;
    const int category = u_charType(c);
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK || category == U_FORMAT_CHAR)
        return 0;
    const int eastAsian = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    return eastAsian == U_EA_WIDE || eastAsian == U_EA_FULLWIDTH ? 2 : 1;
}

}  // namespace

// Sums the columns the text occupies, one decoded character at a time; a byte sequence that does
// not decode counts one column, and a shown control counts ShownControlWidth only when controls
// are shown.
int DisplayResultSet::displayWidth(const char* text, size_t length, LocalCharacters& characters,
                                   bool controlsShown) {
    int width = 0;
    for (size_t i = 0; i < length;) {
        const LocalCharacters::Character c = characters.next(text + i, length - i);
        if (c.codePoint < 0)
            width += 1;
        else if (isShownControl(c.codePoint))
            width += controlsShown ? ShownControlWidth : 1;
        else if (c.codePoint < 0x80)  // the rest of ASCII, tab and line feed included
            width += 1;
        else
            width += codePointWidth(c.codePoint);
        // Advances by the character's byte length, so multi-byte characters are measured once.
        i += c.length;
    }
    return width;
}

DisplayResultSet::DisplayResultSet(Kelvo::ResultSet* resultSet, int batchSize, int mode,
                                   FILE* outputHandle, bool controlsShown)
    : resultSet(resultSet),
      metaData(resultSet->getMetaData()),
      batchSize(batchSize),
      columnCount(metaData->getColumnCount()),
      showNull(mode & ShowNull),
      splitLines(mode & SplitLines),
      outputHandle(outputHandle),
      mode(mode),
      controlsShown(controlsShown) {
    // Metadata columns are numbered from 1, these vectors from 0.
    labels.resize(static_cast<size_t>(columnCount));
    labelWidths.resize(static_cast<size_t>(columnCount));
    layouts.resize(static_cast<size_t>(columnCount));
    for (int i = 0; i < columnCount; ++i) {
        const char* label = metaData->getColumnLabel(i + 1);
        labels[i] = label ? label : "";
        labelWidths[i] =
            displayWidth(labels[i].getString(), labels[i].length(), characters, controlsShown);
        // One column more than the label's width; columnWidth starts here and only grows in
        // addLine.
        layouts[i].labelWidth = labelWidths[i] + 1;
        layouts[i].columnWidth = layouts[i].labelWidth;
        layouts[i].rightAligned = isNumericColumn(i);
    }
}

DisplayResultSet::~DisplayResultSet() = default;

bool DisplayResultSet::isNumericColumn(int column) {
    switch (metaData->getColumnType(column + 1)) {
    case JdbcTinyint:
    case JdbcBigint:
    case JdbcNumeric:
    case JdbcDecimal:
    case JdbcInteger:
    case JdbcSmallint:
        return true;
    default:
        return false;
    }
}

// Widens the column to fit the line; widestCell is never reset between batches, so a column never
// narrows. Example: label width 4 gives labelWidth 5, and a line of width 8 makes columnWidth 8.
void DisplayResultSet::addLine(Cell& cell, int column, String text, bool continued, int width) {
    ColumnLayout& layout = layouts[static_cast<size_t>(column)];
    layout.widestCell = std::max(layout.widestCell, width);
    layout.columnWidth = std::max(layout.labelWidth, layout.widestCell);
    cell.push_back(CellLine{std::move(text), width, continued});
}

// Fills rows with up to batchSize rows (all remaining rows when batchSize is 0), each cell split
// into display lines, and sets atEnd once the result set has no more rows.
void DisplayResultSet::fetchBatch() {
    rows.clear();
    rowsInBatch = 0;
    // Per column the cell text still to split and where its next line
    // starts: lines are cut off in place, so a long text is walked once.
    struct Pending {
        String text;
        size_t at = 0;
    };
    std::vector<Pending> pending(static_cast<size_t>(columnCount));
    while (batchSize == 0 || rowsInBatch < batchSize) {
        if (!resultSet->next()) {
            atEnd = true;
            break;
        }
        Row row(static_cast<size_t>(columnCount));
        bool anyContinued = false;
        for (int c = 0; c < columnCount; ++c) {
            // The length counts the bytes of UTF-8 text, which may hold NULs,
            // but the UTF-16 units of text converted to the local code page:
            // the text runs to its terminator, or as far as the length says.
            int32_t length = 0;
            const char* value = resultSet->getString(c + 1, &length);
            const size_t bytes =
                value ? std::max(std::strlen(value), static_cast<size_t>(std::max(length, 0))) : 0;
            // Without a value the cell is an empty string.
            String text = value ? String(bytes, value) : String();
            bool continued = false;
            // The null marker replaces the value, so it is never split into lines.
            if (showNull && resultSet->wasNull()) {
                text = NullText;
            } else if (splitLines) {
                // Only the first line is kept now; the rest is saved in pending and added line by
                // line below.
                if (const void* feed = std::memchr(text.getString(), '\n', text.length())) {
                    const size_t at =
                        static_cast<size_t>(static_cast<const char*>(feed) - text.getString());
                    pending[c] = Pending{text, at + 1};
                    text = String(at, text.getString());
                    continued = true;
                    anyContinued = true;
                }
            }
            const int width =
                displayWidth(text.getString(), text.length(), characters, controlsShown);
            addLine(row[c], c, std::move(text), continued, width);
        }
        // Each pass adds exactly one line to every column, so all cells of a row end with the same
        // number of lines, which printRow relies on. Example: cells "x\ny\nz" and "q" give lines
        // x,y,z and q,"","".
        while (anyContinued) {
            anyContinued = false;
            for (int c = 0; c < columnCount; ++c) {
                Pending& rest = pending[c];
                const char* start = rest.text.getString() + rest.at;
                const size_t left = rest.text.length() - rest.at;
                // A column with nothing pending, or already used up, gets an empty line.
                const void* feed = left > 0 ? std::memchr(start, '\n', left) : nullptr;
                const size_t lineLength =
                    feed ? static_cast<size_t>(static_cast<const char*>(feed) - start) : left;
                String line(lineLength, start);
                const bool continued = feed != nullptr;
                if (continued) {
                    // Skips the line and its line feed, so the next pass starts after it.
                    rest.at += lineLength + 1;
                } else {
                    rest = Pending{};
                }
                anyContinued |= continued;
                const int width =
                    displayWidth(line.getString(), line.length(), characters, controlsShown);
                addLine(row[c], c, std::move(line), continued, width);
            }
        }
        rows.push_back(std::move(row));
        ++rowsInBatch;
    }
    // Rows are ordered cell by cell, and within a cell line by line, by strcmp byte order.
    if (mode & SortBatch)
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return std::lexicographical_compare(
                a.begin(), a.end(), b.begin(), b.end(), [](const Cell& x, const Cell& y) {
                    return std::lexicographical_compare(
                        x.begin(), x.end(), y.begin(), y.end(),
                        [](const CellLine& p, const CellLine& q) {
                            return std::strcmp(p.text.getString(), q.text.getString()) < 0;
                        });
                });
        });
}

void DisplayResultSet::pad(int count, char c, FILE* out) {
    for (int i = 0; i < count; ++i)
        std::fputc(c, out);
}

// Centres each label: for columnWidth 8 and label width 4 the difference 4 gives two spaces before
// and three after, the extra one separating the columns; a row of dashes follows under each
// column.
void DisplayResultSet::printHeader(FILE* out) {
    std::fputc(' ', out);
    for (int c = 0; c < columnCount; ++c) {
        const int difference = layouts[c].columnWidth - labelWidths[c];
        pad(difference / 2, ' ', out);
        std::fputs(labels[c].getString(), out);
        pad(difference - difference / 2 + 1, ' ', out);
    }
    std::fputs("\n ", out);
    for (int c = 0; c < columnCount; ++c) {
        pad(layouts[c].columnWidth, '-', out);
        std::fputc(' ', out);
    }
    std::fputs("\n\n", out);
}

void DisplayResultSet::printRow(const Row& row, FILE* out) {
    // Every cell of a row holds the same number of lines, so the first cell gives the count.
    const size_t lineCount = row.empty() ? 0 : row[0].size();
    for (size_t l = 0; l < lineCount; ++l) {
        std::fputs(l == 0 ? " " : ContinuationMark, out);
        for (int c = 0; c < columnCount; ++c) {
            const ColumnLayout& layout = layouts[c];
            const CellLine& line = row[c][l];
            // The widest cell is centred in the column; a right-aligned line is then pushed right
            // by its shortfall. Example: columnWidth 8, widestCell 6, line width 3: lead 1 + 3 =
            // 4, then 8 - 4 - 3 + 1 = 2 trailing spaces.
            int lead = (layout.columnWidth - layout.widestCell) / 2;
            if (layout.rightAligned)
                lead += layout.widestCell - line.width;
            pad(lead, ' ', out);
            // fwrite keeps any NUL bytes in the text, which fputs would stop at.
            std::fwrite(line.text.getString(), 1, line.text.length(), out);
            pad(layout.columnWidth - lead - line.width + 1, ' ', out);
        }
        std::fputc('\n', out);
    }
}

void DisplayResultSet::printHeaderToStream(Stream& stream) {
    printToStream(stream, [&](FILE* out) { printHeader(out); });
}

void DisplayResultSet::printRowToStream(const Row& row, Stream& stream) {
    printToStream(stream, [&](FILE* out) { printRow(row, out); });
}

// Prints one batch; an empty batch prints nothing, not even the header.
void DisplayResultSet::printBatchToStream(Stream& stream, bool header) {
    fetchBatch();
    if (rowsInBatch == 0)
        return;
    if (header) {
        stream.putCharacter('\n');
        printHeaderToStream(stream);
    }
    for (const Row& row : rows)
        printRowToStream(row, stream);
}

// Reads batches until the result set ends; the header, preceded by a blank line, is printed once,
// before the first batch with rows. Returns the number of rows printed.
int64_t DisplayResultSet::printHorizontal(FILE* out, bool header) {
    bool first = true;
    int64_t printed = 0;
    while (!atEnd) {
        fetchBatch();
        if (first && header && rowsInBatch > 0) {
            std::fputc('\n', out);
            printHeader(out);
            first = false;
        }
        for (const Row& row : rows)
            printRow(row, out);
        printed += rowsInBatch;
        std::fflush(out);
    }
    // A closing blank line follows when a header was printed or the last batch had rows.
    if (rowsInBatch > 0 || !first)
        std::fputc('\n', out);
    std::fflush(out);
    return printed;
}

void DisplayResultSet::printRowBanner(int64_t rowNumber, FILE* out) {
    char number[32];
    // The banner " Row #n " is digits + 7 characters wide, centred in BannerWidth columns of '='.
    // Example: row 12 gives b = 9, c = 36, then 80 - 36 - 9 = 35 signs after.
    const int digits = std::snprintf(number, sizeof number, "%" PRId64, rowNumber);
    const int b = digits + 7;
    const int c = 40 - b / 2;
    pad(c, '=', out);
    std::fprintf(out, " Row #%s ", number);
    // A number so long that the banner already fills the width gets no trailing signs.
    if (c + b < BannerWidth)
        pad(BannerWidth - c - b, '=', out);
    std::fputc('\n', out);
}

// Writes each cell's lines on their own lines, stopping after the first line that is not
// continued; with labels, "label: " is written before the cell's first line only.
void DisplayResultSet::printRecord(const Row& row, FILE* out, bool withLabels) {
    for (int c = 0; c < columnCount; ++c) {
        if (withLabels)
            std::fprintf(out, "%s: ", labels[c].getString());
        for (const CellLine& line : row[c]) {
            std::fwrite(line.text.getString(), 1, line.text.length(), out);
            std::fputc('\n', out);
            if (!line.continued)
                break;
        }
    }
}

int64_t DisplayResultSet::printVertical(FILE* out, bool withLabels) {
    // Rows are numbered from 1, so the count printed is n - 1.
    int64_t n = 1;
    while (!atEnd) {
        fetchBatch();
        for (const Row& row : rows) {
            if (withLabels)
                printRowBanner(n, out);
            printRecord(row, out, withLabels);
            ++n;
        }
        std::fflush(out);
    }
    // A closing blank line follows only when at least one row was printed.
    if (n > 1)
        std::fputc('\n', out);
    std::fflush(out);
    return n - 1;
}

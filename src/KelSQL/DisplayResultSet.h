#pragma once
// DisplayResultSet: prints one result set on a stdio stream, as an aligned
// table or as one block per row. Rows are fetched and printed in batches, so
// at most one batch is held; column widths grow from batch to batch.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Foundation/LocalCodeset.h"
#include "Foundation/StringClass.h"

class Stream;

namespace Kelvo {
class ResultSet;
class ResultSetMetaData;
}  // namespace Kelvo

class DisplayResultSet {
public:
    // Mode bits: 1 show "<null>", 2 split multi-line texts and print the
    // header and labels, 4 sort each batch.
    static constexpr int ShowNull = 1;
    static constexpr int SplitLines = 2;
    static constexpr int SortBatch = 4;

    // The result set is not owned. The output handle is kept but not used.
    // With controlsShown the text goes to a stream that writes controls as
    // codes (a terminal's), and the widths count each code's columns.
    DisplayResultSet(Kelvo::ResultSet* resultSet, int batchSize, int mode, FILE* outputHandle,
                     bool controlsShown = false);
    virtual ~DisplayResultSet();

    DisplayResultSet(const DisplayResultSet&) = delete;
    DisplayResultSet& operator=(const DisplayResultSet&) = delete;

    // Both print every remaining row and return how many they printed.
    int64_t printHorizontal(FILE* out, bool header);
    int64_t printVertical(FILE* out, bool labels);

    // Fetches one batch and, when it holds rows, appends it to the stream in
    // the table layout, after a line feed and the header when header is set.
    // Once the result is exhausted it writes nothing.
    void printBatchToStream(Stream& stream, bool header);

    // Replaces the row batch with the next rows.
    void fetchBatch();
    bool isNumericColumn(int column);

    // Terminal columns a text in the code page of `characters` takes: wide
    // East Asian characters count 2, combining marks 0; a byte that starts
    // no character counts 1. A control character counts 1, as one character,
    // or, with controlsShown, the columns of the code it is shown as.
    static int displayWidth(const char* text, size_t length, LocalCharacters& characters,
                            bool controlsShown);

private:
    struct CellLine {
        String text;
        int width = 0;           // display width of text
        bool continued = false;  // more lines of this cell follow
    };
    using Cell = std::vector<CellLine>;
    using Row = std::vector<Cell>;
    struct ColumnLayout {
        int widestCell = 0;   // widest text seen in the column
        int labelWidth = 0;   // the label's width plus one
        int columnWidth = 0;  // the larger of the two
        bool rightAligned = false;
    };

    void addLine(Cell& cell, int column, String text, bool continued, int width);
    void printHeader(FILE* out);
    void printRow(const Row& row, FILE* out);
    // Exactly what printHeader and printRow write, appended to a stream.
    void printHeaderToStream(Stream& stream);
    void printRowToStream(const Row& row, Stream& stream);
    void printRecord(const Row& row, FILE* out, bool labels);
    static void printRowBanner(int64_t rowNumber, FILE* out);
    static void pad(int count, char c, FILE* out);

    Kelvo::ResultSet* resultSet;  // not owned
    Kelvo::ResultSetMetaData* metaData;
    int batchSize;  // rows per batch; 0 no limit
    int columnCount;
    std::vector<Row> rows;  // the current batch
    std::vector<String> labels;
    std::vector<int> labelWidths;  // display widths of the labels
    std::vector<ColumnLayout> layouts;
    int rowsInBatch = 0;
    bool atEnd = false;
    bool showNull;
    bool splitLines;
    FILE* outputHandle;  // kept; nothing reads it
    int mode;
    bool controlsShown;          // the output shows controls as codes
    LocalCharacters characters;  // reads the local code page for the widths
};

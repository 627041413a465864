#pragma once
// Rows for the kelloader benchmarks: plain fields, or fields that need
// quoting (separators, quotes, line ends, UTF-8), and their CSV text.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Remote/DataTransfer/CSVFile.h"

using BenchRows = std::vector<std::vector<std::string>>;

// Row r, column c: a number, a word, or (quoted) a text that needs quotes.
inline std::string benchField(int row, int column, bool quoted) {
    if (column % 5 == 0)
        return std::to_string(row * 31 + column);
    if (!quoted)
        return "value" + std::to_string(row % 1000) + "_" + std::to_string(column);
    switch (column % 5) {
    case 1:
        return "Smith, John";
    case 2:
        return "say \"hi\" " + std::to_string(row);
    case 3:
        return "two\nlines";
    default:
        return "caf\xc3\xa9 \xe2\x82\xac" + std::to_string(column);
    }
}

inline BenchRows makeBenchRows(int rows, int columns, bool quoted) {
    BenchRows out(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            out[static_cast<size_t>(r)].push_back(benchField(r, c, quoted));
    return out;
}

// The rows as CSVFile writes them with the flags.
inline std::string benchCsv(const BenchRows& rows, int flags) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    {
        CSVFile file(stream, ',', flags);
        for (const auto& row : rows) {
            for (const auto& field : row)
                file.writeField(field.c_str());
            file.endRecord(false);
        }
        file.flush();
    }
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

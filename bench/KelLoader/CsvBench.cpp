// Client CPU of the delimited-file layer: rows/s and MB/s of CSVFile reading
// and writing over rows of 5 and 50 columns, with plain fields or fields that
// need quoting (separators, quotes, line ends, UTF-8), in memory streams.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Remote/DataTransfer/CSVFile.h"

namespace {

constexpr int Rows = 20000;

// Row r, column c: a number, a word, or (quoted) a text that needs quotes.
std::string fieldText(int row, int column, bool quoted)
{
    if (column % 5 == 0)
        return std::to_string(row * 31 + column);
    if (!quoted)
        return "value" + std::to_string(row % 1000) + "_" + std::to_string(column);
    switch (column % 5) {
    case 1: return "Smith, John";
    case 2: return "say \"hi\" " + std::to_string(row);
    case 3: return "two\nlines";
    default: return "caf\xc3\xa9 \xe2\x82\xac" + std::to_string(column);
    }
}

std::vector<std::vector<std::string>> makeRows(int columns, bool quoted)
{
    std::vector<std::vector<std::string>> rows(Rows);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < columns; ++c)
            rows[static_cast<size_t>(r)].push_back(fieldText(r, c, quoted));
    return rows;
}

std::string writeAll(const std::vector<std::vector<std::string>>& rows, int flags, uint64_t* fieldBytes)
{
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
        if (fieldBytes)
            *fieldBytes = file.getByteCount();
    }
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Arguments: columns, quoted (0 or 1).
void BM_CsvRead(benchmark::State& state)
{
    const auto rows = makeRows(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::string text = writeAll(rows, 0, nullptr);
    int64_t records = 0;
    for (auto _ : state) {
        FILE* stream = fmemopen(text.data(), text.size(), "r");
        CSVFile file(stream, ',', 0);
        char** fields = nullptr;
        while (file.readRecord(&fields) > 0)
            benchmark::DoNotOptimize(fields[0]);
        records += file.getRowCount();
        std::fclose(stream);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

// Arguments: columns, quoted (0 or 1), flags.
void BM_CsvWrite(benchmark::State& state)
{
    const auto rows = makeRows(static_cast<int>(state.range(0)), state.range(1) != 0);
    const int flags = static_cast<int>(state.range(2));
    const size_t fileSize = writeAll(rows, flags, nullptr).size();
    FILE* sink = std::fopen("/dev/null", "w");
    int64_t records = 0;
    for (auto _ : state) {
        CSVFile file(sink, ',', flags);
        for (const auto& row : rows) {
            for (const auto& field : row)
                file.writeField(field.c_str());
            file.endRecord(false);
        }
        file.flush();
        records += file.getRowCount();
    }
    std::fclose(sink);
    state.SetBytesProcessed(static_cast<int64_t>(fileSize) * state.iterations());
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CsvRead)->ArgsProduct({{5, 50}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvWrite)
    ->ArgsProduct({{5, 50}, {0, 1}, {0, CSVFile::escape, CSVFile::enclose}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

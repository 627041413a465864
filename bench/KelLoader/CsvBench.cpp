// Client CPU of the delimited-file layer: rows/s and MB/s of CSVFile reading
// and writing over rows of 5 and 50 columns, with plain fields or fields that
// need quoting (separators, quotes, line ends, UTF-8), in memory streams.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchRows.h"
#include "Remote/DataTransfer/CSVFile.h"

namespace {

constexpr int Rows = 20000;

// Arguments: columns, quoted (0 or 1).
void BM_CsvRead(benchmark::State& state) {
    const BenchRows rows =
        makeBenchRows(Rows, static_cast<int>(state.range(0)), state.range(1) != 0);
    std::string text = benchCsv(rows, 0);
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
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

// Arguments: columns, quoted (0 or 1), flags.
void BM_CsvWrite(benchmark::State& state) {
    const BenchRows rows =
        makeBenchRows(Rows, static_cast<int>(state.range(0)), state.range(1) != 0);
    const int flags = static_cast<int>(state.range(2));
    const size_t fileSize = benchCsv(rows, flags).size();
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
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CsvRead)->ArgsProduct({{5, 50}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvWrite)
    ->ArgsProduct({{5, 50}, {0, 1}, {0, CSVFile::escape, CSVFile::enclose}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Client CPU of the delimited-file layer: rows/s and MB/s of CSVFile reading
// and writing over rows of 5 and 50 columns, with plain fields or fields that
// need quoting (separators, quotes, line ends, UTF-8), in memory streams;
// reading side by side with the byte-at-a-time reader CSVFile replaced.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchRows.h"
#include "Remote/DataTransfer/ByteCsvReader.h"
#include "Remote/DataTransfer/CSVFile.h"

namespace {

constexpr int Rows = 20000;

// Arguments: columns, quoted (0 or 1), flags. Reader is CSVFile, or the
// byte-at-a-time reader it replaced as the anchor of the same run.
template <typename Reader>
void BM_CsvRead(benchmark::State& state) {
    const BenchRows rows =
        makeBenchRows(Rows, static_cast<int>(state.range(0)), state.range(1) != 0);
    const int flags = static_cast<int>(state.range(2));
    std::string text = benchCsv(rows, 0);
    int64_t records = 0;
    int64_t fieldCount = 0;
    for (auto _ : state) {
        FILE* stream = fmemopen(text.data(), text.size(), "r");
        Reader file(stream, ',', flags);
        char** fields = nullptr;
        while (int count = file.readRecord(&fields)) {
            benchmark::DoNotOptimize(fields[0]);
            fieldCount += count;
        }
        records += file.getRowCount();
        std::fclose(stream);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["s/field"] = benchmark::Counter(
        static_cast<double>(fieldCount), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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

// On a loaded machine the fastest repetition is the steadiest figure: run
// with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true.
double fastest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

constexpr int Trim = CSVFile::trimLeading | CSVFile::trimTrailing;
BENCHMARK(BM_CsvRead<CSVFile>)
    ->Name("BM_CsvRead")
    ->ArgsProduct({{5, 50}, {0, 1}, {0, Trim}})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvRead<ByteCsvReader>)
    ->Name("BM_CsvReadByteAtATime")
    ->ArgsProduct({{5, 50}, {0, 1}, {0, Trim}})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvWrite)
    ->ArgsProduct({{5, 50}, {0, 1}, {0, CSVFile::escape, CSVFile::enclose}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

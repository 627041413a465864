/*
 * Times String's printf-style format on a short mixed line and on one padded out to two thousand
 * characters, the brace-style formatArgs, and copy construction from an existing String. Each loop
 * reuses one String and hands getString to DoNotOptimize so the formatted text counts as used.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Foundation/StringClass.h"

namespace {

void printfShort(benchmark::State& state) {
    String text;
    int64_t n = 0;
    for (auto _ : state) {
        text.format("row %I64d of %s: %p", n++, "table", static_cast<void*>(&text));
        benchmark::DoNotOptimize(text.getString());
    }
}
BENCHMARK(printfShort);

void printfLong(benchmark::State& state) {
    String text;
    for (auto _ : state) {
        // The width of 2000 pads the 7 to 2000 characters, so each call produces 2005 characters
        // with the "|tail" suffix.
        text.format("%2000d|%s", 7, "tail");
        benchmark::DoNotOptimize(text.getString());
    }
}
BENCHMARK(printfLong);

void braceFormat(benchmark::State& state) {
    String text;
    int64_t n = 0;
    for (auto _ : state) {
        text.formatArgs("row {} of {}: {:.3f}", n++, "table", 2.5);
        benchmark::DoNotOptimize(text.getString());
    }
}
BENCHMARK(braceFormat);

void copyShared(benchmark::State& state) {
    const String text("a shared text block");
    for (auto _ : state) {
        String copy(text);
        benchmark::DoNotOptimize(copy.getString());
    }
}
BENCHMARK(copyShared);

}  // namespace

BENCHMARK_MAIN();

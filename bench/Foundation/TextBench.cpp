/*
 * Measures throughput over one shared sample: UTF-8 validation, CRC-32 and 32-bit MurmurHash3 over
 * the whole sample, and case mapping of its first 256 bytes. sampleText builds the sample on the
 * first call and returns the same string afterwards. The byte benchmarks report iterations times
 * the sample size as bytes processed, so their rates are in bytes per second.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "Foundation/MurmurHash3.h"
#include "Foundation/StringClass.h"
#include "Foundation/Util.h"

namespace {

// 64 KiB of mixed ASCII and multi-byte UTF-8.
const std::string& sampleText() {
    static const std::string text = [] {
        std::string s;
        // Whole copies of the line are appended until the size reaches 65536, so the sample ends
        // on a line boundary and can run a little past 64 KiB.
        while (s.size() < 65536)
            s += "plain ascii words, caf\xC3\xA9, \xE2\x82\xAC 12.50, \xF0\x9F\x98\x80; ";
        return s;
    }();
    return text;
}

void validateUtf8(benchmark::State& state) {
    const std::string& text = sampleText();
    for (auto _ : state)
        benchmark::DoNotOptimize(String::isValidUtf8(text.size(), text.data()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(validateUtf8);

void crc32(benchmark::State& state) {
    const std::string& text = sampleText();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Util::crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(crc32);

void murmur32(benchmark::State& state) {
    const std::string& text = sampleText();
    for (auto _ : state)
        benchmark::DoNotOptimize(MurmurHash3_x86_32(text.data(), text.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(murmur32);

void upperCase(benchmark::State& state) {
    const std::string text = sampleText().substr(0, 256);
    for (auto _ : state)
        benchmark::DoNotOptimize(String::caseMap(text.c_str(), 0).length());
}
BENCHMARK(upperCase);

}  // namespace

// Streams: small appends into the inline segment, and reading a large
// many-segment stream front to back (linear thanks to the read cursor).

#include <benchmark/benchmark.h>

#include <string>

#include "Foundation/StackStream.h"

static void BM_StackStreamSmallMessage(benchmark::State& state) {
    for (auto _ : state) {
        // The stream is built and destroyed in every iteration, so its setup and teardown are part
        // of the small-message time.
        StackStream stream;
        for (int i = 0; i < 100; ++i)
            stream.putCharacter(static_cast<char>('a' + i % 26));
        stream.putCString("<Connect Database=\"db\"/>\n", true);
        benchmark::DoNotOptimize(stream.getLength());
    }
}
BENCHMARK(BM_StackStreamSmallMessage);

static void BM_SequentialReadAcrossSegments(benchmark::State& state) {
    Stream* stream = new Stream();
    const std::string block(1000, 'x');
    // The stream is filled once, before timing, with range(0) segments of 1000 bytes each; with
    // Arg(100) it holds 100,000 bytes.
    for (int64_t i = 0; i < state.range(0); ++i)
        stream->putSegment(block.size(), block.data(), true);
    for (auto _ : state) {
        size_t sum = 0;
        // One byte is read every 100 bytes, which gives ten reads per 1000-byte segment and the
        // factor of 10 in the items count.
        for (size_t offset = 0; offset < stream->getLength(); offset += 100)
            sum += *stream->getPointer(offset);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 10);
    stream->release();
}
BENCHMARK(BM_SequentialReadAcrossSegments)->Arg(100)->Arg(1000)->Arg(10000);

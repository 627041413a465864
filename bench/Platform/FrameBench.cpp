// What a peer's length word alone costs the reader: a frame header of 1 GiB
// followed by a few bytes and a hang-up. Reports the largest buffer the
// reader reserved and the heap mapped at that moment (MB); the time is that
// of connecting and reading to the hang-up.
#include <benchmark/benchmark.h>

#include "Foundation/Exception.h"
#include "Foundation/Stream.h"
#include "LoopbackPeer.h"
#include "Platform/Socket.h"
#include "WatchedBuffer.h"

namespace {

constexpr int connections = 200;

void BM_OneGigabyteHeaderThenHangUp(benchmark::State& state) {
    // Each connection gets the 1 GiB header, ten bytes, and a close.
    LoopbackPeer peer(
        [](LoopbackPeer& p) {
            const uint8_t partial[] = {0x40, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
            p.sendAll(partial, sizeof partial);
            p.closeNow();
        },
        connections);
    uint64_t largest = 0;
    uint64_t mapped = 0;
    for (auto _ : state) {
        Socket socket;
        socket.connect("127.0.0.1", peer.getPort());
        Stream reply(new WatchedBuffer(&largest, &mapped));
        try {
            socket.readMessageInto(reply);
        } catch (const PlatformException&) {
        }
    }
    state.counters["reserved_MB"] = static_cast<double>(largest) / (1 << 20);
    state.counters["heap_mapped_MB"] = static_cast<double>(mapped) / (1 << 20);
}
BENCHMARK(BM_OneGigabyteHeaderThenHangUp)->Iterations(connections)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

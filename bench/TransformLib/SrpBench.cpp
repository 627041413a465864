// The SRP-6a arithmetic of one login: the group, the client key A and the
// shared secret S from a server's B.
#include <benchmark/benchmark.h>

#include "TransformLib/RemotePassword.h"

namespace {

void srpClientLogin(benchmark::State& state) {
    RemotePassword server;
    const String salt = server.generateSalt();
    const String verifier = server.computeVerifier("USER", "password", salt.getString());
    const String serverKey = server.getServerKey(verifier.getString());
    for (auto _ : state) {
        RemotePassword client;
        benchmark::DoNotOptimize(client.getClientKey());
        client.computeClientSecret("USER", "password", salt.getString(), serverKey.getString());
        benchmark::DoNotOptimize(client.S.getLength());
    }
}

}  // namespace

BENCHMARK(srpClientLogin)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

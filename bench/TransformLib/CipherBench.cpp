// Connection cipher throughput on request-sized (1 KiB) and bulk (64 KiB)
// frames, through our transforms and, as the baseline that `openssl speed
// -evp` measures, straight EVP calls on the same buffer.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "TransformLib/Ciphers.h"
#include "TransformLib/StringTransform.h"

namespace {

// Each iteration encrypts the buffer in place, so every pass runs over the previous pass's
// ciphertext and the loop times only the transform, never allocation or key setup.
void cipherTransform(benchmark::State& state, const char* name) {
    const size_t frame = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> buffer(frame, 0x5A);
    std::unique_ptr<CipherTransform> cipher(
        Ciphers::createCipher(name, nullptr, CipherTransform::Encrypt));
    const uint8_t key[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    StringTransform keySource(sizeof key, key, false);
    // Key and IV are set once before the timed loop, so the reported rate excludes cipher set-up.
    cipher->initialize(keySource, cipher->generateIV());
    for (auto _ : state) {
        cipher->transform(frame, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
    // Bytes are iterations times frame size: 1000 iterations of a 1024-byte frame report 1,024,000
    // bytes, which makes each rate comparable with the EVP baseline of the same frame.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame));
}

void evpBaseline(benchmark::State& state, const EVP_CIPHER* type) {
    const size_t frame = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> buffer(frame, 0x5A);
    // The unlisted key and IV bytes are zero; AES-128 reads only the first 16 key bytes.
    const uint8_t key[32] = {1, 2, 3};
    const uint8_t iv[16] = {4, 5, 6};
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, type, nullptr, key, iv);
    int out = 0;
    for (auto _ : state) {
        // Input and output are the same buffer; in CTR mode the output is as long as the input.
        EVP_EncryptUpdate(context, buffer.data(), &out, buffer.data(), static_cast<int>(frame));
        benchmark::DoNotOptimize(buffer.data());
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame));
}

}  // namespace

// Each Arg becomes state.range(0), the frame size in bytes.
BENCHMARK_CAPTURE(cipherTransform, RC4, "RC4")->Arg(1024)->Arg(65536);
BENCHMARK_CAPTURE(cipherTransform, AES_128_CTR, "AES-128-CTR")->Arg(1024)->Arg(65536);
BENCHMARK_CAPTURE(cipherTransform, AES_256_CTR, "AES-256-CTR")->Arg(1024)->Arg(65536);
BENCHMARK_CAPTURE(evpBaseline, AES_128_CTR, EVP_aes_128_ctr())->Arg(1024)->Arg(65536);
BENCHMARK_CAPTURE(evpBaseline, AES_256_CTR, EVP_aes_256_ctr())->Arg(1024)->Arg(65536);

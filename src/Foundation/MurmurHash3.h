#pragma once
// The three published MurmurHash3 variants; results equal the reference's.

#include <cstddef>
#include <cstdint>

uint32_t MurmurHash3_x86_32(const void* key, int length, uint32_t seed, uint32_t* out) noexcept;
// Seed 1; a length above 2147483647 throws PlatformKind::Conversion.
uint32_t MurmurHash3_x86_32(const void* key, size_t length);
void MurmurHash3_x86_128(const void* key, int length, uint32_t seed, uint32_t out[4]) noexcept;
void MurmurHash3_x64_128(const void* key, int length, uint32_t seed, uint64_t out[2]) noexcept;

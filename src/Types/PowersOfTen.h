#pragma once
// Powers of ten for the exact decimals: up to 10^18 from a constant table of
// machine words, larger ones as GMP integers kept in a small per-thread cache
// (alignments, digit recounts and rounding ask for the same few powers over
// and over).

#include <gmp.h>

#include <cstdint>

namespace PowersOfTen {

inline constexpr uint32_t WordLimit = 19;  // 10^0 .. 10^18 fit a machine word

inline constexpr uint64_t Words[WordLimit] = {1ULL,
                                              10ULL,
                                              100ULL,
                                              1000ULL,
                                              10000ULL,
                                              100000ULL,
                                              1000000ULL,
                                              10000000ULL,
                                              100000000ULL,
                                              1000000000ULL,
                                              10000000000ULL,
                                              100000000000ULL,
                                              1000000000000ULL,
                                              10000000000000ULL,
                                              100000000000000ULL,
                                              1000000000000000ULL,
                                              10000000000000000ULL,
                                              100000000000000000ULL,
                                              1000000000000000000ULL};

// 10^n as a GMP integer. The result stays valid until this thread asks for
// several other powers; use it at once.
mpz_srcptr big(uint32_t n);

// integer *= 10^n, integer /= 10^n (exact, truncating, floor or ceiling).
void multiply(mpz_ptr integer, uint32_t n);
void divideExact(mpz_ptr integer, uint32_t n);
void divideTruncate(mpz_ptr integer, uint32_t n);
void divideFloor(mpz_ptr integer, uint32_t n);
void divideCeiling(mpz_ptr integer, uint32_t n);
// Whether 10^n divides the integer.
bool divides(mpz_srcptr integer, uint32_t n);
// Sign of |integer| - 10^n.
int compareMagnitude(mpz_srcptr integer, uint32_t n);

}  // namespace PowersOfTen

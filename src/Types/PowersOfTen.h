#pragma once
// Powers of ten for the exact decimals: up to 10^18 from a constant table of
// machine words, larger ones as GMP integers kept in a small per-thread cache
// (alignments, digit recounts and rounding ask for the same few powers over
// and over).

#include <gmp.h>

#include <array>
#include <cstdint>

#include "Foundation/SafeInt.h"

namespace PowersOfTen {

inline constexpr uint32_t WordLimit = 19;  // 10^0 .. 10^18 fit a machine word

// The same powers as unsigned words, for GMP's unsigned-long arguments.
inline constexpr auto Words = [] {
    std::array<uint64_t, WordLimit> words{};
    for (uint32_t n = 0; n < WordLimit; ++n)
        words[n] = static_cast<uint64_t>(SafeInt::detail::PowersOfTen[n]);
    return words;
}();

// Decimal digits of a magnitude (1 to 20); 1 for zero.
constexpr int32_t digitsOf(uint64_t magnitude) noexcept {
    int32_t digits = 1;
    while (digits < static_cast<int32_t>(WordLimit) &&
           magnitude >= Words[static_cast<size_t>(digits)])
        ++digits;
    return digits == static_cast<int32_t>(WordLimit) && magnitude >= 10000000000000000000ULL
               ? 20
               : digits;
}

// 10^n as a GMP integer, from the thread's cache, or made for this use once
// the thread's end released the cache. Valid while the object lives, until
// the thread asks for several other powers; use it at once.
class Big {
public:
    explicit Big(uint32_t n);
    ~Big();
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
    mpz_srcptr get() const { return value; }

private:
    mpz_t own;           // the power when no cache lends it
    bool owned = false;  // whether own holds it
    mpz_srcptr value;    // the cache's or own
};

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

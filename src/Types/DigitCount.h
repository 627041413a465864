#pragma once
// Decimal facts about a GMP integer without writing it out in decimal.

#include <gmp.h>

#include <array>
#include <cstdint>

#include "Types/PowersOfTen.h"

namespace DigitCount {

// Exact number of decimal digits of |integer|; 1 for zero.
int32_t exact(mpz_srcptr integer);

// Whether the integer is a non-zero multiple of ten (so a trailing fraction
// zero could be folded into the scale).
bool endsInZero(mpz_srcptr integer);

namespace detail {

__extension__ typedef unsigned __int128 Wide;

// floor(n log10(2)) in 64-bit fixed point: exact for any bit count GMP holds.
inline uint32_t digitsBelow(uint64_t n) noexcept {
    return static_cast<uint32_t>((static_cast<Wide>(n) * 0x4D104D427DE7FBCCull) >> 64);
}

// 10^0 .. 10^38, all that fit 128 bits.
inline constexpr auto wideTens = [] {
    std::array<Wide, 39> tens{};
    Wide power = 1;
    for (Wide& ten : tens) {
        ten = power;
        power *= 10;
    }
    return tens;
}();

}  // namespace detail

// Digits of a two-word magnitude whose high word is not zero: those of
// 2^(b-1) for its bit length b, or one more when it reaches the next power.
inline int32_t ofTwoWords(uint64_t high, uint64_t low) noexcept {
    const detail::Wide value = static_cast<detail::Wide>(high) << 64 | low;
    const uint64_t bits = 128 - static_cast<uint64_t>(__builtin_clzll(high));
    const uint32_t k = detail::digitsBelow(bits - 1) + 1;
    return static_cast<int32_t>(k < detail::wideTens.size() && value >= detail::wideTens[k] ? k + 1
                                                                                           : k);
}

// The digit count of a non-zero integer of one or two words that is not a
// multiple of ten when `trimming` (nothing to fold); false, with `digits`
// untouched, for any other integer. Small decimals take this path after
// nearly every operation.
inline bool ofSmall(mpz_srcptr integer, bool trimming, int32_t& digits) noexcept {
    static_assert(sizeof(mp_limb_t) == 8, "64-bit limbs");
    const int size = integer->_mp_size < 0 ? -integer->_mp_size : integer->_mp_size;
    if (size != 1 && size != 2)
        return false;
    const mp_limb_t* limbs = integer->_mp_d;  // read in place: no call on this path
    // A multiple of ten is even, and 2^64 = 1 (mod 5): the sum of the words
    // decides divisibility by 5.
    if (trimming && (limbs[0] & 1) == 0 &&
        (size == 1 ? limbs[0] % 5 : (limbs[0] % 5 + limbs[1] % 5) % 5) == 0)
        return false;
    digits = size == 1 ? PowersOfTen::digitsOf(limbs[0]) : ofTwoWords(limbs[1], limbs[0]);
    return true;
}

}  // namespace DigitCount

// Decimal digit facts about a GMP integer.
#include "Types/DigitCount.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DigitCount {

int32_t exact(mpz_srcptr integer) {
    const size_t size = mpz_size(integer);
    if (size == 0)
        return 1;
    const mp_limb_t* limbs = integer->_mp_d;  // read in place: no call on this path
    if (size == 1) {
        const uint64_t value = limbs[0];
        int32_t digits = 1;
        while (digits < 19 && value >= PowersOfTen::Words[digits])
            ++digits;
        return digits == 19 && value >= 10000000000000000000ULL ? 20 : digits;
    }
    if (size == 2)
        return ofTwoWords(limbs[1], limbs[0]);
    // |x| has b bits: 2^(b-1) <= |x| < 2^b. Its digits are those of 2^(b-1)
    // or one more; they differ only when a power 10^k lies between, and then
    // the leading bits of |x| against those of 10^k decide. Only a value
    // within a hair of 10^k is compared with the power itself.
    const mp_limb_t top = limbs[size - 1];
    const int shift = __builtin_clzll(top);
    const uint64_t bits = size * 64 - static_cast<uint64_t>(shift);
    const uint32_t k = detail::digitsBelow(bits - 1) + 1;
    if (detail::digitsBelow(bits) + 1 == k)
        return static_cast<int32_t>(k);  // no power of ten between 2^(b-1) and 2^b
    // 10^k = lead x 2^b with lead in [0.5, 1): the same bit length as |x|.
    // The lead of the power asked for last is kept, k and the lead as a float
    // packed in one word: neighbouring values share their digit counts, and
    // any thread may read or replace the word.
    static std::atomic<uint64_t> lastLead{0};
    const uint64_t word = lastLead.load(std::memory_order_relaxed);
    float leadBits;
    if (word >> 32 == k) {
        const uint32_t low = static_cast<uint32_t>(word);
        std::memcpy(&leadBits, &low, sizeof(leadBits));
    } else {
        const double t = static_cast<double>(k) * 3.32192809488736234787;
        leadBits = static_cast<float>(std::exp2(t - std::floor(t) - 1));
        uint32_t low;
        std::memcpy(&low, &leadBits, sizeof(low));
        lastLead.store(static_cast<uint64_t>(k) << 32 | low, std::memory_order_relaxed);
    }
    const double lead = leadBits;
    const uint64_t leadingBits = shift == 0 ? top : top << shift | limbs[size - 2] >> (64 - shift);
    const double leading = static_cast<double>(static_cast<int64_t>(leadingBits >> 11)) * 0x1p-53;
    if (leading > lead * (1 + 1e-6))
        return static_cast<int32_t>(k + 1);
    if (leading < lead * (1 - 1e-6))
        return static_cast<int32_t>(k);
    return static_cast<int32_t>(PowersOfTen::compareMagnitude(integer, k) >= 0 ? k + 1 : k);
}

bool endsInZero(mpz_srcptr integer) {
    if (mpz_sgn(integer) == 0 || mpz_odd_p(integer))
        return false;
    const size_t size = mpz_size(integer);
    if (size <= 4) {
        // 2^64 = 1 (mod 5): x mod 5 is the sum of its limbs mod 5.
        const mp_limb_t* limbs = integer->_mp_d;
        uint64_t sum = 0;
        for (size_t i = 0; i < size; ++i)
            sum += limbs[i] % 5;
        return sum % 5 == 0;
    }
    // 256 = 1 (mod 5): x mod 5 is the sum of its bytes mod 5. The sums of
    // 2^56 bytes or fewer fit 64 bits.
    const size_t bytes = mpz_size(integer) * sizeof(mp_limb_t);
    const unsigned char* data = reinterpret_cast<const unsigned char*>(mpz_limbs_read(integer));
    uint64_t sum = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step: one sum-of-absolute-differences against zero.
    __m128i first = _mm_setzero_si128(), second = _mm_setzero_si128();
    for (; i + 32 <= bytes; i += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16));
        first = _mm_add_epi64(first, _mm_sad_epu8(a, _mm_setzero_si128()));
        second = _mm_add_epi64(second, _mm_sad_epu8(b, _mm_setzero_si128()));
    }
    const __m128i both = _mm_add_epi64(first, second);
    sum += static_cast<uint64_t>(_mm_cvtsi128_si64(both)) +
           static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(both, both)));
#endif
    for (; i < bytes; ++i)
        sum += data[i];
    return sum % 5 == 0;
}

}  // namespace DigitCount

// Powers of ten and exact scaling arithmetic for the decimals.
#include "Types/PowersOfTen.h"

#include "Foundation/ThreadKept.h"

namespace PowersOfTen {

namespace {

// The most recently used large powers of a thread (ThreadKept). Eight
// entries hold every power one operation needs, at most about 80 KB at the digit limit.
class Cache {
public:
    Cache() {
        for (Entry& entry : mEntries)
            mpz_init(entry.value);
    }
    ~Cache() {
        for (Entry& entry : mEntries)
            mpz_clear(entry.value);
    }
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    mpz_srcptr get(uint32_t n) {
        ++mClock;
        Entry* oldest = &mEntries[0];
        for (Entry& entry : mEntries) {
            if (entry.used && entry.exponent == n) {
                entry.used = mClock;
                return entry.value;
            }
            if (entry.used < oldest->used)
                oldest = &entry;
        }
        mpz_ui_pow_ui(oldest->value, 10, n);
        oldest->exponent = n;
        oldest->used = mClock;
        return oldest->value;
    }

private:
    struct Entry {
        uint32_t exponent = 0;  // n of the power held
        uint64_t used = 0;      // clock of the last use; 0 while empty
        mpz_t value;            // 10^n
    };
    Entry mEntries[8];
    uint64_t mClock = 0;  // counts lookups, orders the entries by last use
};

}  // namespace

Big::Big(uint32_t n) {
    if (Cache* cache = ThreadKept<Cache>::find()) {
        value = cache->get(n);
        return;
    }
    mpz_init(own);
    mpz_ui_pow_ui(own, 10, n);
    owned = true;
    value = own;
}

Big::~Big() {
    if (owned)
        mpz_clear(own);
}

void multiply(mpz_ptr integer, uint32_t n) {
    if (n < WordLimit)
        mpz_mul_ui(integer, integer, Words[n]);
    else
        mpz_mul(integer, integer, Big(n).get());
}

void divideExact(mpz_ptr integer, uint32_t n) {
    if (n < WordLimit)
        mpz_divexact_ui(integer, integer, Words[n]);
    else
        mpz_divexact(integer, integer, Big(n).get());
}

void divideTruncate(mpz_ptr integer, uint32_t n) {
    if (n < WordLimit)
        mpz_tdiv_q_ui(integer, integer, Words[n]);
    else
        mpz_tdiv_q(integer, integer, Big(n).get());
}

void divideFloor(mpz_ptr integer, uint32_t n) {
    if (n < WordLimit)
        mpz_fdiv_q_ui(integer, integer, Words[n]);
    else
        mpz_fdiv_q(integer, integer, Big(n).get());
}

void divideCeiling(mpz_ptr integer, uint32_t n) {
    if (n < WordLimit)
        mpz_cdiv_q_ui(integer, integer, Words[n]);
    else
        mpz_cdiv_q(integer, integer, Big(n).get());
}

bool divides(mpz_srcptr integer, uint32_t n) {
    if (n < WordLimit)
        return mpz_divisible_ui_p(integer, Words[n]) != 0;
    return mpz_divisible_p(integer, Big(n).get()) != 0;
}

int compareMagnitude(mpz_srcptr integer, uint32_t n) {
    if (n < WordLimit)
        return mpz_cmpabs_ui(integer, Words[n]);
    return mpz_cmpabs(integer, Big(n).get());
}

}  // namespace PowersOfTen

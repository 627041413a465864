// The binary forms of exact decimals: the order-preserving byte form (sign
// byte 3 or 2, 16-bit magnitude length, magnitude; every byte after the
// first inverted for a negative value) and the 64-bit word form of the wire.

#include <cstring>
#include <memory>

#include "Foundation/Error.h"
#include "Foundation/SQLError.h"
#include "Types/ArbitraryDecimal.h"

namespace {

constexpr uint8_t NonNegative = 3;
constexpr uint8_t Negative = 2;

}  // namespace

uint32_t ArbitraryDecimal::byteSize() const noexcept {
    const size_t bits = mpz_sgn(integer) == 0 ? 1 : mpz_sizeinbase(integer, 2);
    return static_cast<uint32_t>((bits + 7) / 8 + HEADER_SIZE);
}

uint32_t ArbitraryDecimal::exportBytes(uint8_t* buffer, uint32_t length) const {
    if (length < byteSize())
        return 0xFFFFFFFF;
    size_t count = 0;
    if (mpz_sgn(integer) != 0)
        mpz_export(buffer + HEADER_SIZE, &count, 1, 1, 1, 0, integer);
    buffer[0] = mpz_sgn(integer) < 0 ? Negative : NonNegative;
    buffer[1] = static_cast<uint8_t>(count >> 8);
    buffer[2] = static_cast<uint8_t>(count);
    const uint32_t total = static_cast<uint32_t>(count + HEADER_SIZE);
    if (buffer[0] == Negative)
        for (uint32_t i = 1; i < total; ++i)
            buffer[i] = static_cast<uint8_t>(~buffer[i]);
    return total;
}

void ArbitraryDecimal::importBytes(const uint8_t* bytes, uint32_t bufferSize) {
    if (bufferSize < HEADER_SIZE)
        return;
    const bool negative = bytes[0] == Negative;
    const uint8_t flip = negative ? 0xFF : 0x00;
    const uint32_t byteCount = static_cast<uint32_t>((bytes[1] ^ flip) << 8 | (bytes[2] ^ flip));
    // The bytes come from outside: a length that overruns them is an error,
    // never a read past the end.
    PRECONDITION(byteCount <= (bufferSize - HEADER_SIZE));
    const uint8_t* magnitude = bytes + HEADER_SIZE;
    std::unique_ptr<uint8_t[]> inverted;
    if (negative) {
        inverted.reset(new uint8_t[byteCount ? byteCount : 1]);
        for (uint32_t i = 0; i < byteCount; ++i)
            inverted[i] = static_cast<uint8_t>(~magnitude[i]);
        magnitude = inverted.get();
    }
    mpz_import(integer, byteCount, 1, 1, 1, 0, magnitude);
    if (negative)
        mpz_neg(integer, integer);
    setWithinLimit(nullptr);
}

void ArbitraryDecimal::importWords(int32_t newScale, int32_t sign, int32_t nWords,
                                   const uint8_t* words) {
    PRECONDITION(nWords >= 0);
    mpz_import(integer, static_cast<size_t>(nWords), 1, 8, 1, 0, words);
    if (sign < 0)
        mpz_neg(integer, integer);
    scale = static_cast<uint32_t>(newScale);
    setWithinLimit(nullptr);
}

void ArbitraryDecimal::exportMagnitude(uint8_t* destination) const {
    // Whole words: the most significant one is padded with zero bytes.
    const uint32_t bytes = magnitudeBytes();
    if (bytes == 0)
        return;
    const size_t used = (mpz_sizeinbase(integer, 2) + 7) / 8;
    std::memset(destination, 0, bytes - used);
    mpz_export(destination + (bytes - used), nullptr, 1, 1, 1, 0, integer);
}

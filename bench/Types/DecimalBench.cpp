// Exact decimals beside the same work done directly on GMP integers, at 20,
// 100, 1000 and 25000 digits: the ratio of each pair is the cost of the
// decimal layer (scale handling, digit recount, trailing-zero trim, text
// layout). Goal: at most 1.5 times raw GMP from 1000 digits on.
//
// Operands carry two fraction digits. Each decimal operation starts from a
// copy of its left operand, as in-place arithmetic must; the GMP side copies
// too. Division keeps the six extra places the decimal quotient keeps, so
// both divide the same integers.

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <random>
#include <string>
#include <vector>

#include "Types/ArbitraryDecimal.h"

namespace {

std::string randomDigits(size_t count, uint64_t seed) {
    std::mt19937_64 random(seed);
    std::string digits;
    for (size_t i = 0; i < count; ++i)
        digits += static_cast<char>('0' + (i == 0 ? 1 + random() % 9 : random() % 10));
    if (digits.back() == '0')
        digits.back() = '7';  // no trailing zero for the recount to fold
    return digits;
}

// "ddd.dd" for the decimal side, "ddddd" for GMP.
std::string withPoint(const std::string& digits) {
    return digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
}

ArbitraryDecimal decimalOf(const std::string& digits) {
    const std::string text = withPoint(digits);
    ArbitraryDecimal value;
    value.parse(text.data(), text.size());
    return value;
}

// Two GMP integers that live for one benchmark.
struct GmpPair {
    GmpPair(const std::string& a, const std::string& b) {
        mpz_init_set_str(left, a.c_str(), 10);
        mpz_init_set_str(right, b.c_str(), 10);
        mpz_init(result);
        mpz_init(remainder);
    }
    ~GmpPair() {
        mpz_clear(left);
        mpz_clear(right);
        mpz_clear(result);
        mpz_clear(remainder);
    }
    GmpPair(const GmpPair&) = delete;
    GmpPair& operator=(const GmpPair&) = delete;
    mpz_t left, right, result, remainder;
};

size_t digitsOf(const benchmark::State& state) {
    return static_cast<size_t>(state.range(0));
}

// Multiplication keeps the product within the digit limit: two halves.
size_t factorDigits(const benchmark::State& state) {
    return digitsOf(state) / 2;
}

void DecimalAdd(benchmark::State& state) {
    const ArbitraryDecimal a = decimalOf(randomDigits(digitsOf(state), 1));
    const ArbitraryDecimal b = decimalOf(randomDigits(digitsOf(state) - 1, 2));
    ArbitraryDecimal r;
    for (auto _ : state) {
        r = a;
        r.add(b);
        benchmark::DoNotOptimize(r);
    }
}

void GmpAdd(benchmark::State& state) {
    GmpPair p(randomDigits(digitsOf(state), 1), randomDigits(digitsOf(state) - 1, 2));
    for (auto _ : state) {
        mpz_set(p.result, p.left);
        mpz_add(p.result, p.result, p.right);
        benchmark::DoNotOptimize(p.result);
    }
}

void DecimalMultiply(benchmark::State& state) {
    const ArbitraryDecimal a = decimalOf(randomDigits(factorDigits(state), 3));
    const ArbitraryDecimal b = decimalOf(randomDigits(factorDigits(state), 4));
    ArbitraryDecimal r;
    for (auto _ : state) {
        r = a;
        r.multiply(b);
        benchmark::DoNotOptimize(r);
    }
}

void GmpMultiply(benchmark::State& state) {
    GmpPair p(randomDigits(factorDigits(state), 3), randomDigits(factorDigits(state), 4));
    for (auto _ : state) {
        mpz_set(p.result, p.left);
        mpz_mul(p.result, p.result, p.right);
        benchmark::DoNotOptimize(p.result);
    }
}

// A dividend of the full size by a divisor of half of it.
void DecimalDivide(benchmark::State& state) {
    const ArbitraryDecimal a = decimalOf(randomDigits(digitsOf(state) - 6, 5));
    const ArbitraryDecimal b = decimalOf(randomDigits(factorDigits(state), 6));
    ArbitraryDecimal r;
    for (auto _ : state) {
        r = a;
        r.divide(b);
        benchmark::DoNotOptimize(r);
    }
}

void GmpDivide(benchmark::State& state) {
    GmpPair p(randomDigits(digitsOf(state) - 6, 5), randomDigits(factorDigits(state), 6));
    for (auto _ : state) {
        mpz_mul_ui(p.result, p.left, 1000000);
        mpz_tdiv_qr(p.result, p.remainder, p.result, p.right);
        benchmark::DoNotOptimize(p.result);
    }
}

void DecimalParse(benchmark::State& state) {
    const std::string text = withPoint(randomDigits(digitsOf(state), 7));
    ArbitraryDecimal r;
    for (auto _ : state) {
        r.parse(text.data(), text.size());
        benchmark::DoNotOptimize(r);
    }
}

void GmpParse(benchmark::State& state) {
    const std::string text = randomDigits(digitsOf(state), 7);
    mpz_t r;
    mpz_init(r);
    for (auto _ : state) {
        mpz_set_str(r, text.c_str(), 10);
        benchmark::DoNotOptimize(r);
    }
    mpz_clear(r);
}

void DecimalPrint(benchmark::State& state) {
    const ArbitraryDecimal value = decimalOf(randomDigits(digitsOf(state), 8));
    std::vector<char> buffer(value.getStringLength());
    for (auto _ : state) {
        value.toString(buffer.size(), buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
}

void GmpPrint(benchmark::State& state) {
    mpz_t value;
    mpz_init_set_str(value, randomDigits(digitsOf(state), 8).c_str(), 10);
    std::vector<char> buffer(mpz_sizeinbase(value, 10) + 2);
    for (auto _ : state) {
        mpz_get_str(buffer.data(), 10, value);
        benchmark::DoNotOptimize(buffer.data());
    }
    mpz_clear(value);
}

#define DIGITS ->Arg(20)->Arg(100)->Arg(1000)->Arg(25000)

BENCHMARK(DecimalAdd) DIGITS;
BENCHMARK(GmpAdd) DIGITS;
BENCHMARK(DecimalMultiply) DIGITS;
BENCHMARK(GmpMultiply) DIGITS;
BENCHMARK(DecimalDivide) DIGITS;
BENCHMARK(GmpDivide) DIGITS;
BENCHMARK(DecimalParse) DIGITS;
BENCHMARK(GmpParse) DIGITS;
BENCHMARK(DecimalPrint) DIGITS;
BENCHMARK(GmpPrint) DIGITS;

}  // namespace

BENCHMARK_MAIN();

#pragma once
// Scale work shared by the conversions and the arithmetic: doubles moved by
// powers of ten, and the operand alignment of scaled division and modulo
// (true on 64-bit overflow: the caller then computes exactly).
#include <cstdint>

double scaleDouble(double x, int32_t n) noexcept;
bool alignForDivision(int64_t& p, int64_t& q, int32_t& rp, int32_t& rq, int32_t& want) noexcept;
// Whether the value's mantissa at its own scale can be moved to the scale
// without leaving the int64 range (exact integer kinds only).
bool fitsInt64AtScale(const class Value& value, int32_t scale);
// Trailing zeros of a mantissa folded into a positive scale; zero has scale 0.
void foldTrailingZeros(int64_t& m, int32_t& scale) noexcept;
bool alignForModulo(int64_t& p, int64_t& q, int32_t& rp, int32_t& rq, int32_t target) noexcept;

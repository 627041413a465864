#pragma once
// The value model's internal signal of a 64-bit overflow: number parsers
// throw it, the value conversions catch it and fall back to exact decimals.

#include "Foundation/Exception.h"

class MathException : public Exception {
public:
    MathException() noexcept;
    MathException(const MathException& other) noexcept;
    ~MathException() override = default;
    MathException& operator=(const MathException&) = delete;

    const char* getMessage() const noexcept override { return "Uncaught internal math error."; }
};

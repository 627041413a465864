// MathException: the value model's internal 64-bit overflow signal.
#include "Types/MathException.h"

MathException::MathException() noexcept {
    exceptionHook(this, "MathException");
}

MathException::MathException(const MathException& other) noexcept : Exception(other) {}

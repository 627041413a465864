#include "Types/MathException.h"

MathException::MathException() noexcept {
    exceptionHook(this, "MathException");
}

MathException::MathException(const MathException& other) noexcept : Exception(other) {}

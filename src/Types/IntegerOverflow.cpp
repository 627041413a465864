// Whether integer arithmetic would leave its type's range.
#include "Types/IntegerOverflow.h"

namespace {

template <typename T>
bool overflows(int operation, T a, T b) noexcept {
    T result;
    switch (operation) {
    case 0:
        return __builtin_add_overflow(a, b, &result);
    case 1:
        return __builtin_sub_overflow(a, b, &result);
    case 2:
        return __builtin_mul_overflow(a, b, &result);
    default:
        return false;
    }
}

}  // namespace

bool IntegerOverflow::wouldOverflow(Type type, int operation, int64_t a, int64_t b) noexcept {
    // The operands are read at the width, as the narrower stores hold them.
    switch (type) {
    case Type::SmallInt:
        return overflows<int16_t>(operation, static_cast<int16_t>(a), static_cast<int16_t>(b));
    case Type::Integer:
        return overflows<int32_t>(operation, static_cast<int32_t>(a), static_cast<int32_t>(b));
    case Type::BigInt:
        return overflows<int64_t>(operation, a, b);
    default:
        return false;
    }
}

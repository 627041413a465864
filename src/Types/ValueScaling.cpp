// Scale work shared by the value conversions and arithmetic.
#include "Types/ValueScaling.h"

#include "Foundation/Util.h"
#include "Types/IntegerOverflow.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"

namespace {

// x x 10^n in steps of at most 10^10, each checked first; false on overflow.
bool multiplyByPowerOfTen(int64_t& x, int32_t n) noexcept {
    // n = 25 goes in steps of 10, 10 and 5; when false is returned, x may already hold a partial
    // product.
    while (n > 0) {
        int32_t step = n > 10 ? 10 : n;
        int64_t factor = Util::PowersOfTen[step];
        if (IntegerOverflow::wouldOverflow(Type::BigInt, 2, x, factor))
            return false;
        x *= factor;
        n -= step;
    }
    return true;
}

}  // namespace

// Divides by 10^n for positive n and multiplies for negative n, so 12345 with n = 2 gives 123.45.
double scaleDouble(double x, int32_t n) noexcept {
    if (n > 0) {
        for (; n > 10; n -= 10)
            x /= static_cast<double>(Util::PowersOfTen[10]);
        return x / static_cast<double>(Util::PowersOfTen[n]);
    }
    if (n < 0) {
        n = -n;
        for (; n > 10; n -= 10)
            x *= static_cast<double>(Util::PowersOfTen[10]);
        return x * static_cast<double>(Util::PowersOfTen[n]);
    }
    return x;
}

// Moves the divisor's scale onto the dividend, lifts p until |p| >= |q| when want > 0, and then
// brings p to the want scale. For 1.50 / 0.3 (150 at scale 2, 3 at scale 1, want 2) this leaves p
// = 1500 at rp 2 and q = 3 at scale 0, and 1500 / 3 is 5.00.
bool alignForDivision(int64_t& p, int64_t& q, int32_t& rp, int32_t& rq, int32_t& want) noexcept {
    int32_t i = rq;
    rq = 0;
    if (rp < i) {
        if (!multiplyByPowerOfTen(p, i - rp))
            return true;
        rp = 0;
    } else {
        rp -= i;
    }
    if (p != 0 && want > 0) {
        auto magnitude = [](int64_t v) {
            // Unsigned magnitudes, so INT64_MIN needs no negation in int64.
            return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        };
        while (magnitude(p) < magnitude(q)) {
            if (!multiplyByPowerOfTen(p, 1))
                return true;
            ++rp;
        }
    }
    if (rp < want) {
        if (!multiplyByPowerOfTen(p, want - rp))
            return true;
        rp = want;
    }
    want = rq > rp ? rq : rp;
    return false;
}

// Raises both operands to at least the target scale: 7 at scale 0 and 2.5 (25 at scale 1) with
// target 1 give 70 and 25.
bool alignForModulo(int64_t& p, int64_t& q, int32_t& rp, int32_t& rq, int32_t target) noexcept {
    if (rp < target) {
        if (!multiplyByPowerOfTen(p, target - rp))
            return true;
        rp = target;
    }
    if (rq < target) {
        if (!multiplyByPowerOfTen(q, target - rq))
            return true;
        rq = target;
    }
    return false;
}

bool fitsInt64AtScale(const Value& value, int32_t scale) {
    if (!TypeUtil::isIntegerType(value.type) && value.type != Type::ScaledNumeric)
        return false;
    int32_t own = value.getScale();
    // A scale at or below the value's own always counts as fitting.
    if (scale <= own)
        return true;
    int64_t m = value.convertToInteger(own, Type::BigInt, true);
    return multiplyByPowerOfTen(m, scale - own);
}

void foldTrailingZeros(int64_t& m, int32_t& scale) noexcept {
    if (m == 0) {
        scale = 0;
        return;
    }
    // 1500 at scale 3 becomes 15 at scale 1, while 1500 at scale 1 stops at 150 at scale 0.
    while (scale > 0 && m % 10 == 0) {
        m /= 10;
        --scale;
    }
}

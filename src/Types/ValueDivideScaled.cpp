// A quotient at a wanted number of fraction digits: 64-bit scaled division
// while both operands fit there, exact decimals otherwise.
#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Types/ScaledNumber.h"
#include "Types/Value.h"

using SQLEngine::SQLError;

namespace {

// Gives a Numeric its own decimal. Any other value becomes its integer count at its own scale, so
// 1.5 stored as 15 at scale 1 stays 15 at scale 1.
void decimalOf(const Value& value, ArbitraryDecimal& out) {
    if (value.type == Type::Numeric) {
        out = value.getNumeric();
        return;
    }
    int32_t scale = value.getScale();
    out.set(value.convertToInteger(scale, Type::BigInt, false), scale);
}

}  // namespace

// The target scale t is *scale when it is positive and 0 otherwise. When both operands fit 64 bits
// at t, each count is moved to t; for example, 1.5 at t = 2 becomes 150. Otherwise both become
// decimals and are divided at t, with a zero divisor raising "divide by zero".
void Value::divideScaled(const Value& dividend, const Value& divisor, int32_t* scale) {
    const int32_t t = scale && *scale > 0 ? *scale : 0;
    if (dividend.fitsScaledInt64(t) && divisor.fitsScaledInt64(t)) {
        const int32_t s1 = dividend.getScale();
        const int32_t s2 = divisor.getScale();
        int64_t x = Util::scaleByPowerOfTen(dividend.convertToInteger(s1, Type::BigInt, false), s1,
                                            t, false);
        int64_t y = Util::scaleByPowerOfTen(divisor.convertToInteger(s2, Type::BigInt, false), s2,
                                            t, false);
        const auto places = static_cast<uint32_t>(t);
        ScaledResult quotient =
            ScaledNumber<int64_t>(x, places).divide(ScaledNumber<int64_t>(y, places));
        // When the quotient is not flagged exact, its mantissa is rounded from its own scale to t
        // and stored as BigInt.
        if (!quotient.exact) {
            setBigInt(Util::scaleByPowerOfTen(quotient.mantissa,
                                              static_cast<int32_t>(quotient.scale), t, true),
                      t);
            return;
        }
        // A quotient beyond 64 bits at that scale stays exact.
        quotient.decimal.round(t);
        if (quotient.decimal.fitsInt64(0)) {
            setBigInt(quotient.decimal.getInt64(),
                      static_cast<int32_t>(quotient.decimal.getScale()));
            return;
        }
        setNumeric(&quotient.decimal);
        return;
    }
    ArbitraryDecimal x;
    ArbitraryDecimal y;
    decimalOf(dividend, x);
    decimalOf(divisor, y);
    if (y.sign() == 0)
        throw SQLError(SqlCode::InvalidValue, "divide by zero");
    x.divideAtScale(y, t);
    setNumeric(&x);
}

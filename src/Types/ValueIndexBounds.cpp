// Index bounds: the nearest value of a column's type and scale strictly
// below or above a given value, and whether a value is the column's least.
#include "Foundation/Exception.h"
#include "Foundation/Util.h"
#include "Types/TypeDescriptor.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"

namespace {

// Types other than SmallInt and Integer get the int64 bounds.
int64_t minimumOf(Type type) {
    return type == Type::SmallInt ? INT16_MIN : type == Type::Integer ? INT32_MIN : INT64_MIN;
}

int64_t maximumOf(Type type) {
    return type == Type::SmallInt ? INT16_MAX : type == Type::Integer ? INT32_MAX : INT64_MAX;
}

bool isNarrow(Type type) {
    return type == Type::SmallInt || type == Type::Integer;
}

bool isIndexInteger(Type type) {
    return TypeUtil::isIntegerType(type) || type == Type::ScaledNumeric;
}

// m at the descriptor's scale, moved one unit down (or up) unless that
// already lies below (above) the value.
bool step(int64_t& m, int32_t scale, const TypeDescriptor& descriptor, bool below) {
    const Type type = descriptor.getType();
    // b is m at the column's scale. For example, 2.0 (20 at scale 1) going below at scale 0 gives
    // b = 2, which scales back to 20. That is not below 20, so b moves down to 1.
    int64_t b = Util::scaleByPowerOfTen(m, scale, descriptor.getScale(), false);
    // For SmallInt and Integer, a b outside the type's range has no neighbour.
    if (isNarrow(type) && (b < minimumOf(type) || b > maximumOf(type)))
        return false;
    int64_t back = Util::scaleByPowerOfTen(b, descriptor.getScale(), scale, false);
    if (below && !(back < m)) {
        // A step past the type's least or greatest value has no result.
        if (b == minimumOf(type))
            return false;
        --b;
    } else if (!below && !(back > m)) {
        if (b == maximumOf(type))
            return false;
        ++b;
    }
    m = b;
    return true;
}

}  // namespace

// Both wrappers share step, so each takes a mantissa at its scale and on success leaves it at the
// descriptor's scale.
bool Value::stepBelow(int64_t& mantissa, int32_t scale, const TypeDescriptor& descriptor) {
    return step(mantissa, scale, descriptor, true);
}

bool Value::stepAbove(int64_t& mantissa, int32_t scale, const TypeDescriptor& descriptor) {
    return step(mantissa, scale, descriptor, false);
}

namespace {

// The value becomes the descriptor's type holding m at the descriptor's scale.
void setBound(Value& value, int64_t m, const TypeDescriptor& descriptor) {
    // The bound is built as a BigInt at the column's scale and then converted into the column's
    // type.
    Value bound;
    bound.setBigInt(m, descriptor.getScale());
    value.convertFrom(descriptor.getType(), descriptor.getScale(), bound, nullptr, -1, false);
}

// Converts the value to the column's type first, and a conversion that throws yields false.
// Because convertTo keeps exact numerics as they are, the value may still be Numeric afterwards,
// which the later branches handle.
bool nextBound(Value& value, const TypeDescriptor& descriptor, bool below) {
    try {
        value.convertTo(descriptor);
    } catch (const Exception&) {
        return false;
    }
    const Type target = descriptor.getType();
    if (isIndexInteger(value.type)) {
        const int32_t scale = value.getScale();
        int64_t m = value.convertToInteger(scale, Type::BigInt, false);
        if (!step(m, scale, descriptor, below))
            return false;
        setBound(value, m, descriptor);
        return true;
    }
    // A Numeric gets a bound only toward an integer or ScaledNumeric column.
    if (value.type != Type::Numeric || !isIndexInteger(target))
        return false;
    const ArbitraryDecimal& decimal = value.getNumeric();
    if (decimal.sign() < 0) {
        // The value below x is minus the value above |x|.
        Value magnitude;
        ArbitraryDecimal positive(decimal);
        positive.abs();
        magnitude.setNumeric(&positive);
        // The neighbour of |x| on the opposite side is found first and then negated.
        if (!nextBound(magnitude, descriptor, !below))
            return false;
        const int64_t m = magnitude.convertToInteger(descriptor.getScale(), Type::BigInt, false);
        setBound(value, -m, descriptor);
        return true;
    }
    int64_t m;
    int32_t scale;
    if (decimal.fitsInt64(0)) {
        m = decimal.getInt64();
        scale = static_cast<int32_t>(decimal.getScale());
    } else {
        // A decimal too wide for 64 bits is rescaled to the column's scale (at least 0), and it
        // must fit 64 bits after that.
        ArbitraryDecimal rescaled(decimal);
        rescaled.rescale(
            static_cast<uint32_t>(descriptor.getScale() > 0 ? descriptor.getScale() : 0));
        if (!rescaled.fitsInt64(0))
            return false;
        m = rescaled.getInt64();
        scale = static_cast<int32_t>(rescaled.getScale());
        if (below && rescaled.compare(decimal) < 0) {
            // Already the largest value of that scale below this one.
            if (isNarrow(target) && (m < minimumOf(target) || m > maximumOf(target)))
                return false;
            setBound(value, m, descriptor);
            return true;
        }
    }
    if (!step(m, scale, descriptor, below))
        return false;
    setBound(value, m, descriptor);
    return true;
}

}  // namespace

// The descriptor is taken by value. On false the value may already hold the converted form.
bool Value::setNextBelow(TypeDescriptor descriptor) {
    return nextBound(*this, descriptor, true);
}

bool Value::setNextAbove(TypeDescriptor descriptor) {
    return nextBound(*this, descriptor, false);
}

// False when the type has no least value, or when the comparison throws.
bool Value::isMinimum(TypeDescriptor descriptor) const {
    Value least;
    if (!least.setMinimum(descriptor))
        return false;
    try {
        return least.compare(*this) == 0;
    } catch (const Exception&) {
        return false;
    }
}

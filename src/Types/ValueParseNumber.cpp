// Text (or the hexadecimal text of bytes) turned into the number it spells:
// a 64-bit scaled number when it fits, an exact decimal when it does not.
#include <cstring>

#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Types/MathException.h"
#include "Types/ScaledNumber.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueErrors.h"

using SQLEngine::SQLError;

namespace {

// m x 10^k, false when it leaves the int64 range (or reaches INT64_MAX).
bool scaleUp(int64_t& m, int32_t k) {
    // Zero stays zero at any k; a k above 18 fails, since 10^19 exceeds the int64 range.
    if (m == 0)
        return true;
    if (k > 18)
        return false;
    int64_t product;
    if (__builtin_mul_overflow(m, Util::PowersOfTen[k], &product) || product == INT64_MAX)
        return false;
    m = product;
    return true;
}

}  // namespace

// Replaces text, or bytes given as their 0x hex text, with the number it spells and returns true;
// it returns false when the text is not a number. k shifts the scale only when rescale is set and
// scalePointer is given.
bool Value::parseNumber(int32_t* scalePointer, bool rescale) {
    if (type == Type::Bytes) {
        String hex = Util::toHex(store.buffer.length,
                                 reinterpret_cast<const uint8_t*>(store.buffer.data), true);
        String text = String("0x") + hex.getString();
        setString(text.length(), text.getString());
    } else if (!TypeUtil::isCharacterType(type)) {
        return false;
    }
    const char* text = store.buffer.data ? store.buffer.data : "";
    const uint64_t length = store.buffer.length;
    const int32_t k = rescale && scalePointer ? *scalePointer : 0;
    int64_t m;
    int32_t s;
    try {
        int32_t trailingZeros = 0;
        ScaledNumber<int64_t> parsed(text, length, trailingZeros);
        m = parsed.getMantissa();
        s = static_cast<int32_t>(parsed.getScale());
        // The literal's own scale: the zeros the parser dropped come back.
        if (trailingZeros > 0 && !scaleUp(m, trailingZeros))
            throw MathException();
        // If the parser gives mantissa 15, scale 1 and one dropped zero, this yields 150 at scale
        // 2.
        s += trailingZeros;
        // A positive k adds scale: 150 at scale 2 with k = 1 becomes 1500 at scale 3.
        if (k > 0) {
            if (!scaleUp(m, k))
                throw MathException();
            s += k;
        } else if (k < 0) {
            // A negative k drops digits by integer division toward zero: 1234 at scale 2 with k =
            // -2 becomes 12 at scale 0. Past 18 digits, nothing is left.
            m = -k <= 18 ? m / Util::PowersOfTen[-k] : 0;
            s += k;
        }
    } catch (const MathException&) {
        // When the number is too large for int64 it becomes an exact decimal, rescaled by k but
        // never below scale 0. Only this path writes 0 to *scalePointer, and only when k is 0.
        try {
            ArbitraryDecimal exact;
            exact.parse(text, length);
            if (k != 0) {
                int64_t target = static_cast<int64_t>(exact.getScale()) + k;
                exact.rescale(static_cast<uint32_t>(target < 0 ? 0 : target));
            } else if (scalePointer) {
                *scalePointer = 0;
            }
            const Type declared = declaredType;
            setNumeric(&exact);
            declaredType = declared;
            return true;
        } catch (const MathException&) {
            return false;
        } catch (const SQLError&) {
            return false;
        }
    } catch (const SQLError&) {
        return false;
    }
    const Type declared = declaredType;
    // The narrowest kind whose range holds the mantissa is chosen, so 150 goes to SmallInt and
    // 100000 to Integer.
    if (m >= INT16_MIN && m <= INT16_MAX) {
        setSmallInt(static_cast<int16_t>(m), s);
    } else if (m >= INT32_MIN && m <= INT32_MAX) {
        setInteger(static_cast<int32_t>(m), s);
    } else {
        setBigInt(m, s);
    }
    // The mantissa and s are written straight into the store of the chosen kind.
    if (rescale || type == Type::BigInt) {
        // Rescaled numbers, and BigInt, keep the parsed scale.
        if (type == Type::SmallInt) {
            store.smallInt.value = static_cast<int16_t>(m);
            store.smallInt.scale = s;
        } else if (type == Type::Integer) {
            store.integer.value = static_cast<int32_t>(m);
            store.integer.scale = s;
        } else {
            store.bigInt.value = m;
            store.bigInt.scale = s;
        }
    }
    declaredType = declared;
    return true;
}

// A copy is taken first because parseNumber turns bytes into hex text; the error then quotes the
// original buffer, or empty text for other kinds.
void Value::toNumber() {
    Value copy;
    copy.assign(*this);
    if (!parseNumber(nullptr, false)) {
        const char* text = "";
        uint64_t length = 0;
        if (TypeUtil::isBufferType(copy.type)) {
            text = copy.store.buffer.data ? copy.store.buffer.data : "";
            length = copy.store.buffer.length;
        }
        raiseUnconvertibleString(text, static_cast<size_t>(length), Type::Number);
    }
}

// The text forms of exact decimals: the parser and the printed form.

#include <cctype>
#include <cstring>
#include <memory>

#include "Foundation/SQLError.h"
#include "Foundation/SafeInt.h"
#include "Types/ArbitraryDecimal.h"
#include "Types/DigitCount.h"
#include "Types/MathException.h"
#include "Types/PowersOfTen.h"

using SQLEngine::SQLError;

namespace {

bool isBlank(char c) {
    // No printable ASCII character is a blank in any locale: only the others
    // ask the locale.
    if (c > ' ' && c < 0x7f)
        return false;
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Advances the caller's cursor in place and never reads at or past end, so the text need not be
// NUL-terminated.
void skipBlanks(const char*& cursor, const char* end) {
    while (cursor < end && isBlank(*cursor))
        ++cursor;
}

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Marked noreturn, so the parse branches that call it need no value or return after the call.
[[noreturn]] void malformed() {
    throw SQLError(SqlCode::InvalidValue, "Malformed string input to numeric conversion.");
}

// Digit values (not characters) of a number, gathered for GMP; on the stack
// when short. Holds at most one digit beyond the limit: more only count.
class DigitBuffer {
public:
    // The text cannot hold more digits than characters, so the remaining length bounds the count;
    // the cap at DigitLimit + 1 keeps a huge input from allocating more. For example, 10
    // characters give capacity 10 in mInline, while 100 characters go to the heap.
    explicit DigitBuffer(uint64_t textLength) {
        const uint64_t wanted = textLength < ArbitraryDecimal::DigitLimit + 1u
                                    ? textLength
                                    : ArbitraryDecimal::DigitLimit + 1u;
        mCapacity = static_cast<size_t>(wanted);
        if (mCapacity > sizeof(mInline)) {
            mHeap.reset(new unsigned char[mCapacity]);
            mValues = mHeap.get();
        }
    }
    DigitBuffer(const DigitBuffer&) = delete;
    DigitBuffer& operator=(const DigitBuffer&) = delete;

    // A value past capacity is dropped but still counted, so count() can exceed what values()
    // holds. That only happens when count passes DigitLimit + 1, and parse throws on any count
    // above DigitLimit before setFromDigits reads the values.
    void take(unsigned value) noexcept {
        if (mCount < mCapacity)
            mValues[mCount] = static_cast<unsigned char>(value);
        ++mCount;
    }
    size_t count() const noexcept { return mCount; }
    const unsigned char* values() const noexcept { return mValues; }

private:
    unsigned char mInline[64];
    std::unique_ptr<unsigned char[]> mHeap;
    unsigned char* mValues = mInline;  // the digit values, most significant first
    size_t mCapacity = 0;              // values that fit
    size_t mCount = 0;                 // digits seen, kept or not
};

// Only called on characters isHexDigit accepted; OR with 0x20 lowers 'A'..'F', so 'C' becomes 'c'
// and gives 12.
unsigned hexValue(char c) noexcept {
    return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

// The integer from digit values, straight into the limbs.
void setFromDigits(mpz_ptr integer, const DigitBuffer& digits, bool hexadecimal, bool negative) {
    // Leading zero values are stripped here because parse's own zero loop stops at the point. For
    // example, "0.05" leaves the values 0 and 5 in the buffer, and 5 alone is converted.
    const unsigned char* values = digits.values();
    size_t count = digits.count();
    while (count > 0 && *values == 0) {
        ++values;
        --count;
    }
    // An all-zero or empty buffer sets plain zero; the sign is not applied, so there is no
    // negative zero.
    if (count == 0) {
        mpz_set_ui(integer, 0);
        return;
    }
    if (!hexadecimal && count <= 38) {
        // Up to 38 digits fit two words: no call into GMP's base conversion.
        __extension__ typedef unsigned __int128 Wide;
        Wide value = 0;
        for (size_t i = 0; i < count; ++i)
            value = value * 10 + values[i];
        mp_limb_t* limbs = mpz_limbs_write(integer, 2);
        limbs[0] = static_cast<mp_limb_t>(value);
        limbs[1] = static_cast<mp_limb_t>(value >> 64);
        // Stripping leading zeros made the first value non-zero, so the value is non-zero and one
        // limb is enough whenever the high one is zero.
        const mp_size_t size = limbs[1] != 0 ? 2 : 1;
        mpz_limbs_finish(integer, negative ? -size : size);
        return;
    }
    // The 3322/1000 factor is a little above log2(10), so the bit estimate never falls short. For
    // example, 50 digits give 167 bits, and two spare limbs are added on top.
    const size_t bits = hexadecimal ? 4 * count : count * 3322 / 1000 + 1;
    mp_limb_t* limbs = mpz_limbs_write(integer, static_cast<mp_size_t>(bits / GMP_NUMB_BITS + 2));
    mp_size_t size =
        static_cast<mp_size_t>(mpn_set_str(limbs, values, count, hexadecimal ? 16 : 10));
    while (size > 0 && limbs[size - 1] == 0)
        --size;
    mpz_limbs_finish(integer, negative ? -size : size);
}

}  // namespace

// Reads optional blanks, a sign, an optional 0x prefix, digits, a fraction and an exponent, with
// blanks allowed between these parts and at both ends. The result is the digits as one integer
// with scale = fraction digits minus the exponent. For example, "1.25e1" gives 125 at scale 1,
// which is 12.5.
void ArbitraryDecimal::parse(const char* text, uint64_t length) {
    if (length > UINT32_MAX)
        throw SQLError(SqlCode::InvalidValue,
                       "String too large for numeric conversion: %llu characters",
                       static_cast<unsigned long long>(length));
    // Reset first: any throw before setFromDigits leaves the integer at zero with scale 0.
    mpz_set_ui(integer, 0);
    scale = 0;
    digitCount = 0;
    trimTrailingZeros = 1;
    const char* cursor = text;
    const char* const end = text + length;
    skipBlanks(cursor, end);
    bool negative = false;
    if (cursor < end && (*cursor == '+' || *cursor == '-'))
        negative = *cursor++ == '-';
    skipBlanks(cursor, end);
    bool hexadecimal = false;
    // The prefix is recognised only after the sign and blanks, and blanks may follow it. "0x"
    // alone is malformed because its 0 was taken as the prefix, not as a digit.
    if (end - cursor >= 2 && cursor[0] == '0' && (cursor[1] == 'x' || cursor[1] == 'X')) {
        hexadecimal = true;
        cursor += 2;
        skipBlanks(cursor, end);
    }
    // This loop also runs after a hex prefix, so "0x00" parses as zero.
    bool sawZero = false;  // leading zeros count as a mantissa: "0" is zero
    while (cursor < end && *cursor == '0') {
        sawZero = true;
        ++cursor;
    }
    DigitBuffer digits(static_cast<uint64_t>(end - cursor));
    uint64_t fractionDigits = 0, exponent = 0;
    bool negativeExponent = false;
    if (hexadecimal) {
        while (cursor < end && isHexDigit(*cursor))
            digits.take(hexValue(*cursor++));
        // The point and 'p' get their own messages here; otherwise they would only fail later as
        // trailing text.
        if (cursor < end && *cursor == '.')
            throw SQLError(SqlCode::InvalidValue, "Hexadecimal fractional part not supported.");
        if (cursor < end && (*cursor == 'p' || *cursor == 'P'))
            throw SQLError(SqlCode::InvalidValue,
                           "Hexadecimal exponential notation not supported.");
        if (!sawZero && digits.count() == 0)
            malformed();
    } else {
        while (cursor < end && isDecimalDigit(*cursor))
            digits.take(static_cast<unsigned>(*cursor++ - '0'));
        if (cursor < end && *cursor == '.') {
            ++cursor;
            while (cursor < end && isDecimalDigit(*cursor)) {
                digits.take(static_cast<unsigned>(*cursor++ - '0'));
                ++fractionDigits;
            }
        }
        // At least one digit is needed before or after the point: ".5" and "0." parse, while "."
        // and "-" are malformed.
        if (!sawZero && digits.count() == 0)
            malformed();
        // "1e" is malformed. The check that follows relies on parseDecimalU32 moving cursor past
        // the digits it consumes.
        if (cursor < end && (*cursor == 'e' || *cursor == 'E')) {
            ++cursor;
            skipBlanks(cursor, end);
            if (cursor < end && (*cursor == '+' || *cursor == '-'))
                negativeExponent = *cursor++ == '-';
            skipBlanks(cursor, end);
            const char* start = cursor;
            exponent = SafeInt::parseDecimalU32(cursor, end);
            if (cursor == start)
                malformed();
        }
    }
    if (cursor < end && isDecimalDigit(*cursor))
        throw MathException();  // the exponent overflows 32 bits
    skipBlanks(cursor, end);
    if (cursor != end)
        malformed();

    // The count includes fraction digits and zeros after the point, but not leading zeros before
    // it.
    if (digits.count() > static_cast<size_t>(DigitLimit))
        throw MathException();
    uint64_t newScale = fractionDigits;
    uint64_t excess = 0;
    // The fraction digits and a 32-bit exponent sum without overflow in 64 bits, so only the
    // 32-bit scale limit is checked. For example, "1.5e-3" gives 15 at scale 4.
    if (negativeExponent) {
        newScale += exponent;
        if (newScale > UINT32_MAX)
            throw MathException();
    } else if (exponent <= newScale) {
        newScale -= exponent;
    } else {
        excess = exponent - newScale;
        newScale = 0;
    }
    setFromDigits(integer, digits, hexadecimal, negative);
    digitCount = static_cast<int32_t>(digits.count());
    // On failure the integer is zeroed before the throw, so the object is not left holding a
    // partly scaled value.
    if (!scaleUpByPowerOfTen(digitCount, static_cast<int64_t>(excess))) {
        mpz_set_ui(integer, 0);
        digitCount = 1;
        throw MathException();
    }
    scale = static_cast<uint32_t>(newScale);
    countDigits();
}

// mpz_sizeinbase may count one digit too many, so this is an upper bound. The 3 covers the sign,
// the point and the NUL. For example, 0.05 (5 at scale 2) bounds at 5 bytes, and ".05" needs 4.
uint64_t ArbitraryDecimal::getStringLength() const noexcept {
    const uint64_t digits = mpz_sizeinbase(integer, 10);
    return (digits > scale ? digits : scale) + 3;
}

namespace {

// Puts the point into "-ddddd" written at the start of the buffer (the
// buffer holds at least the finished text and its NUL).
void placePoint(char* buffer, uint32_t scale) {
    char* digits = buffer + (buffer[0] == '-');
    const size_t count = std::strlen(digits);
    // Zero prints as "0" at any scale, and scale 0 needs no point.
    if (scale == 0 || (count == 1 && digits[0] == '0'))
        return;
    // The last scale digits and the NUL move one place right to open room for the point. For
    // example, "12345" at scale 2 becomes "123.45".
    if (count > scale) {
        std::memmove(digits + count - scale + 1, digits + count - scale, scale + 1);
        digits[count - scale] = '.';
        return;
    }
    // With no integer part, the point comes first and zeros pad the digits up to the scale, with
    // no leading 0. For example, "5" at scale 3 becomes ".005".
    const size_t zeros = scale - count;
    std::memmove(digits + 1 + zeros, digits, count + 1);
    digits[0] = '.';
    std::memset(digits + 1, '0', zeros);
}

}  // namespace

void ArbitraryDecimal::toString(uint64_t bufferLength, char* buffer) const {
    // Trailing fraction zeros are dropped from the text; the receiver keeps them.
    const bool needsTrim = scale > 0 && DigitCount::endsInZero(integer);
    ArbitraryDecimal trimmed;
    const ArbitraryDecimal* source = this;
    // This method is const, so trimming or a missing digit count (digitCount below 1) is handled
    // on a copy.
    if (needsTrim || digitCount < 1) {
        trimmed = *this;
        trimmed.countDigits();
        source = &trimmed;
    }
    if (bufferLength >= source->getStringLength()) {
        mpz_get_str(buffer, 10, source->integer);
        placePoint(buffer, source->scale);
        return;
    }
    // The bound above may be a few bytes generous: take the exact length.
    const uint64_t count = static_cast<uint64_t>(source->digitCount);
    // The body is the digits alone, digits plus a point, or a leading point followed by scale
    // places. For example, -0.05 has 1 digit at scale 2, so the body is 3, and with the sign and
    // the NUL it needs 5 bytes.
    const uint64_t body = source->scale == 0 || source->sign() == 0 ? count
                          : count > source->scale                   ? count + 1
                                                                    : source->scale + 1u;
    const uint64_t needed = body + (source->sign() < 0) + 1;
    if (bufferLength < needed)
        throw SQLError(SqlCode::Truncation, "string truncation during conversion");
    // A temporary buffer of the full bound takes the text, then exactly needed bytes, the NUL
    // included, go to the caller.
    std::unique_ptr<char[]> text(new char[source->getStringLength()]);
    mpz_get_str(text.get(), 10, source->integer);
    placePoint(text.get(), source->scale);
    std::memcpy(buffer, text.get(), needed);
}

String ArbitraryDecimal::toString() const {
    const uint64_t bound = getStringLength();
    char small[128];
    // Both branches hand over at least getStringLength bytes, so a short text stays on the stack
    // and only a long one allocates.
    if (bound <= sizeof(small)) {
        toString(sizeof(small), small);
        return String(small);
    }
    std::unique_ptr<char[]> text(new char[bound]);
    toString(bound, text.get());
    return String(text.get());
}

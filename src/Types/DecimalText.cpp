// The text forms of exact decimals: the parser and the printed form.

#include <cctype>
#include <cstring>
#include <memory>

#include "Foundation/SQLError.h"
#include "Foundation/SafeInt.h"
#include "Types/ArbitraryDecimal.h"
#include "Types/MathException.h"
#include "Types/PowersOfTen.h"

using SQLEngine::SQLError;

namespace {

bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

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

[[noreturn]] void malformed() {
    throw SQLError(-5, "Malformed string input to numeric conversion.");
}

// The digits of a number gathered into one NUL-terminated run for GMP,
// on the stack when short.
class DigitBuffer {
public:
    explicit DigitBuffer(size_t count) {
        mText = count < sizeof(mInline) ? mInline : (mHeap.reset(new char[count + 1]), mHeap.get());
    }
    DigitBuffer(const DigitBuffer&) = delete;
    DigitBuffer& operator=(const DigitBuffer&) = delete;
    char* get() noexcept { return mText; }

private:
    char mInline[64];
    std::unique_ptr<char[]> mHeap;
    char* mText;
};

// The spans of a number's text, found before any digit is converted.
struct NumberText {
    const char* whole = nullptr;     // integer digits after the leading zeros
    size_t wholeLength = 0;
    const char* fraction = nullptr;  // digits after the point
    size_t fractionLength = 0;
    bool sawZero = false;            // leading zeros were skipped
    bool negativeExponent = false;
    uint32_t exponent = 0;
};

}  // namespace

void ArbitraryDecimal::parse(const char* text, uint64_t length) {
    if (length > UINT32_MAX)
        throw SQLError(-5, "String too large for numeric conversion: %llu characters",
                       static_cast<unsigned long long>(length));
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
    if (end - cursor >= 2 && cursor[0] == '0' && (cursor[1] == 'x' || cursor[1] == 'X')) {
        hexadecimal = true;
        cursor += 2;
        skipBlanks(cursor, end);
    }
    NumberText number;
    while (cursor < end && *cursor == '0') {
        number.sawZero = true;
        ++cursor;
    }
    number.whole = cursor;
    if (hexadecimal) {
        while (cursor < end && isHexDigit(*cursor))
            ++cursor;
        number.wholeLength = static_cast<size_t>(cursor - number.whole);
        if (cursor < end && *cursor == '.')
            throw SQLError(-5, "Hexadecimal fractional part not supported.");
        if (cursor < end && (*cursor == 'p' || *cursor == 'P'))
            throw SQLError(-5, "Hexadecimal exponential notation not supported.");
        if (!number.sawZero && number.wholeLength == 0)
            malformed();
    } else {
        while (cursor < end && isDecimalDigit(*cursor))
            ++cursor;
        number.wholeLength = static_cast<size_t>(cursor - number.whole);
        if (cursor < end && *cursor == '.') {
            number.fraction = ++cursor;
            while (cursor < end && isDecimalDigit(*cursor))
                ++cursor;
            number.fractionLength = static_cast<size_t>(cursor - number.fraction);
        }
        if (!number.sawZero && number.wholeLength == 0 && number.fractionLength == 0)
            malformed();
        if (cursor < end && (*cursor == 'e' || *cursor == 'E')) {
            ++cursor;
            skipBlanks(cursor, end);
            if (cursor < end && (*cursor == '+' || *cursor == '-'))
                number.negativeExponent = *cursor++ == '-';
            skipBlanks(cursor, end);
            const char* digits = cursor;
            number.exponent = SafeInt::parseDecimalU32(cursor, end);
            if (cursor == digits)
                malformed();
        }
    }
    if (cursor < end && isDecimalDigit(*cursor))
        throw MathException();  // the exponent overflows 32 bits
    skipBlanks(cursor, end);
    if (cursor != end)
        malformed();

    const size_t collected = number.wholeLength + number.fractionLength;
    if (collected > static_cast<size_t>(DigitLimit))
        throw MathException();
    uint64_t newScale = number.fractionLength;
    uint64_t excess = 0;
    if (number.negativeExponent) {
        newScale += number.exponent;
        if (newScale > UINT32_MAX)
            throw MathException();
    } else if (number.exponent <= newScale) {
        newScale -= number.exponent;
    } else {
        excess = number.exponent - newScale;
        newScale = 0;
    }
    if (collected > 0) {
        DigitBuffer digits(collected);
        std::memcpy(digits.get(), number.whole, number.wholeLength);
        if (number.fractionLength)
            std::memcpy(digits.get() + number.wholeLength, number.fraction, number.fractionLength);
        digits.get()[collected] = '\0';
        mpz_set_str(integer, digits.get(), hexadecimal ? 16 : 10);
        if (negative)
            mpz_neg(integer, integer);
    }
    digitCount = static_cast<int32_t>(collected);
    if (!scaleUpByPowerOfTen(digitCount, static_cast<int64_t>(excess))) {
        mpz_set_ui(integer, 0);
        digitCount = 1;
        throw MathException();
    }
    scale = static_cast<uint32_t>(newScale);
    countDigits();
}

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
    if (scale == 0 || (count == 1 && digits[0] == '0'))
        return;
    if (count > scale) {
        std::memmove(digits + count - scale + 1, digits + count - scale, scale + 1);
        digits[count - scale] = '.';
        return;
    }
    const size_t zeros = scale - count;
    std::memmove(digits + 1 + zeros, digits, count + 1);
    digits[0] = '.';
    std::memset(digits + 1, '0', zeros);
}

}  // namespace

void ArbitraryDecimal::toString(uint64_t bufferLength, char* buffer) const {
    // Trailing fraction zeros are dropped from the text; the receiver keeps them.
    const bool needsTrim = scale > 0 && mpz_sgn(integer) != 0 && mpz_even_p(integer) &&
                           mpz_divisible_ui_p(integer, 10);
    ArbitraryDecimal trimmed;
    const ArbitraryDecimal* source = this;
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
    const uint64_t body = source->scale == 0 || source->sign() == 0 ? count
                          : count > source->scale                    ? count + 1
                                                                     : source->scale + 1u;
    const uint64_t needed = body + (source->sign() < 0) + 1;
    if (bufferLength < needed)
        throw SQLError(-9, "string truncation during conversion");
    std::unique_ptr<char[]> text(new char[source->getStringLength()]);
    mpz_get_str(text.get(), 10, source->integer);
    placePoint(text.get(), source->scale);
    std::memcpy(buffer, text.get(), needed);
}

String ArbitraryDecimal::toString() const {
    const uint64_t bound = getStringLength();
    char small[128];
    if (bound <= sizeof(small)) {
        toString(sizeof(small), small);
        return String(small);
    }
    std::unique_ptr<char[]> text(new char[bound]);
    toString(bound, text.get());
    return String(text.get());
}

// BigNumber: a non-negative arbitrary-precision integer that yields its bytes.
#include "TransformLib/BigNumber.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Foundation/Error.h"
#include "Foundation/Exception.h"
#include "TransformLib/HexDigits.h"

namespace {

// Turns any libtommath status other than MP_OKAY into a PlatformException that carries the
// library's own error text.
void checked(mp_err result) {
    if (result != MP_OKAY)
        throw PlatformException(PlatformKind::Text, "big number arithmetic failed: %s",
                                mp_error_to_string(result));
}

}  // namespace

// Every other constructor delegates here, so `value` has been through mp_init before any setter or
// arithmetic touches it.
BigNumber::BigNumber() : MPTransform(&value) {
    checked(mp_init(&value));
}

BigNumber::BigNumber(uint32_t number) : BigNumber() {
    setInt(number);
}

BigNumber::BigNumber(uint64_t length, const uint8_t* bytes) : BigNumber() {
    setBytes(length, bytes);
}

BigNumber::BigNumber(const char* hex) : BigNumber() {
    setHex(hex);
}

BigNumber::BigNumber(Transform& source) : BigNumber() {
    readFrom(source);
}

// Each branch writes into this object as the result. An unknown operation code is reported as an
// assertion failure.
BigNumber::BigNumber(int operation, const BigNumber& x, const BigNumber& y, const BigNumber& m)
    : BigNumber() {
    switch (operation) {
    case AddMod:
        addMod(*this, x, y, m);
        break;
    case SubMod:
        subMod(*this, x, y, m);
        break;
    case MulMod:
        mulMod(*this, x, y, m);
        break;
    case ExpMod:
        expMod(*this, x, y, m);
        break;
    default:
        Error::assertionFailed("BUGCHECK", __FILE__, __LINE__, "Invalid operation %d", operation);
    }
}

BigNumber::~BigNumber() {
    mp_clear(&value);
}

// Like every mutator here, this ends with reset(), so reading bytes starts again at the new value.
void BigNumber::setInt(uint32_t number) {
    mp_set_u32(&value, number);
    reset();
}

void BigNumber::setBytes(uint64_t length, const uint8_t* bytes) {
    // A zero length sets zero without reading `bytes`, which may then be null.
    if (length)
        checked(mp_from_ubin(&value, bytes, length));
    else
        mp_zero(&value);
    reset();
}

void BigNumber::setHex(const char* hex) {
    const size_t digits = hex ? strlen(hex) : 0;
    // The extra byte keeps the vector non-empty for an empty string. An odd digit count throws
    // inside decode before setBytes runs. For example, "0aff" gives 2 bytes and the value 2815.
    std::vector<uint8_t> bytes(digits / 2 + 1);
    HexDigits::decode(hex ? hex : "", digits, bytes.data());
    setBytes(digits / 2, bytes.data());
}

void BigNumber::readFrom(Transform& source) {
    uint8_t bytes[1032];
    // A longer source is cut to its first 1032 bytes. A short read makes the number from however
    // many bytes readFully returned.
    const uint64_t wanted = std::min<uint64_t>(source.getLength(), sizeof bytes);
    setBytes(readFully(source, wanted, bytes), bytes);
}

void BigNumber::clear() {
    mp_zero(&value);
    reset();
}

void BigNumber::addMod(BigNumber& result, const BigNumber& x, const BigNumber& y,
                       const BigNumber& m) {
    checked(mp_addmod(&x.value, &y.value, &m.value, &result.value));
    result.reset();
}

void BigNumber::subMod(BigNumber& result, const BigNumber& x, const BigNumber& y,
                       const BigNumber& m) {
    checked(mp_submod(&x.value, &y.value, &m.value, &result.value));
    result.reset();
}

void BigNumber::mulMod(BigNumber& result, const BigNumber& x, const BigNumber& y,
                       const BigNumber& m) {
    checked(mp_mulmod(&x.value, &y.value, &m.value, &result.value));
    result.reset();
}

void BigNumber::expMod(BigNumber& result, const BigNumber& x, const BigNumber& y,
                       const BigNumber& m) {
    checked(mp_exptmod(&x.value, &y.value, &m.value, &result.value));
    result.reset();
}

void BigNumber::add(BigNumber& result, const BigNumber& x, const BigNumber& y) {
    checked(mp_add(&x.value, &y.value, &result.value));
    result.reset();
}

bool BigNumber::isZero() const {
    return mp_iszero(&value);
}

bool BigNumber::isMultipleOf(const BigNumber& m) const {
    // mp_mod with a zero m fails, so checked throws rather than returning.
    BigNumber remainder;
    checked(mp_mod(&value, &m.value, &remainder.value));
    return remainder.isZero();
}

bool BigNumber::equals(const BigNumber& other) const {
    return mp_cmp(&value, &other.value) == MP_EQ;
}

String BigNumber::toHex() {
    // Rewinds first, so the hex covers every byte even after a partial read. toHexString rewinds
    // again afterwards.
    reset();
    return toHexString(*this);
}

void BigNumber::print(const char* label) {
    printf("%s: %s\n", label, toHex().getString());
}

#pragma once

#include <tommath.h>

#include "TransformLib/MPTransform.h"

// A non-negative arbitrary-precision integer that is also a byte source
// yielding its minimal big-endian bytes.
class BigNumber : public MPTransform {
public:
    enum Operation { AddMod = 0, SubMod = 1, MulMod = 2, ExpMod = 3 };

    BigNumber();
    explicit BigNumber(uint32_t value);
    BigNumber(uint64_t length, const uint8_t* bytes);
    explicit BigNumber(const char* hex);
    explicit BigNumber(Transform& source);
    // x op y modulo m; ExpMod is x to the power y.
    BigNumber(int operation, const BigNumber& x, const BigNumber& y, const BigNumber& m);
    ~BigNumber() override;
    BigNumber(const BigNumber&) = delete;
    BigNumber& operator=(const BigNumber&) = delete;

    void setInt(uint32_t value);
    void setBytes(uint64_t length, const uint8_t* bytes);
    // Hex digits of either case, an even number of them (else PlatformKind::Conversion).
    void setHex(const char* hex);
    // Imports at most the first 1032 bytes of the source.
    void readFrom(Transform& source);
    void clear();

    static void addMod(BigNumber& result, const BigNumber& x, const BigNumber& y,
                       const BigNumber& m);
    static void subMod(BigNumber& result, const BigNumber& x, const BigNumber& y,
                       const BigNumber& m);
    static void mulMod(BigNumber& result, const BigNumber& x, const BigNumber& y,
                       const BigNumber& m);
    static void expMod(BigNumber& result, const BigNumber& x, const BigNumber& y,
                       const BigNumber& m);
    static void add(BigNumber& result, const BigNumber& x, const BigNumber& y);

    bool isZero() const;
    // True when this is a multiple of m (this mod m == 0).
    bool isMultipleOf(const BigNumber& m) const;
    bool equals(const BigNumber& other) const;
    // Lower-case hex of the minimal bytes; "" for zero.
    String toHex();

    void print(const char* label);

private:
    mp_int value;  // the integer; cleared by the destructor
};

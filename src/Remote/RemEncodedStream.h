#pragma once
// The request writer of a connection: temporal values and decimals take the
// form of the engine's protocol version, which must be known first.

#include <cstdint>

#include "Encoding/EncodedOutputStream.h"

class ArbitraryDecimal;

class RemEncodedStream : public EncodedOutputStream {
public:
    explicit RemEncodedStream(Stream* target) noexcept : EncodedOutputStream(target) {}

    void encodeScaledTime(int64_t value, int32_t scale) override;
    void encodeScaledDate(int64_t value, int32_t scale, SQLContext* context) override;
    void encodeScaledTimestamp(int64_t value, int32_t scale) override;
    // The one-byte form below protocol version 20, the sized form from 20 on.
    void encodeDecimal(const ArbitraryDecimal& decimal);

    int32_t protocolVersion = 0;  // of the engine at the other end; 0 until known
};

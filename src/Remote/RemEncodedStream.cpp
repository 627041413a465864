// RemEncodedStream: temporal values and decimals in the form of the engine's protocol version.
#include "Remote/RemEncodedStream.h"

#include "Encoding/ProtocolVersions.h"
#include "Foundation/Error.h"
#include "Types/ScaledDate.h"

void RemEncodedStream::encodeScaledTime(int64_t value, int32_t scale) {
    ASSERT(protocolVersion > 0);
    EncodedOutputStream::encodeScaledTime(value, scale);
}

void RemEncodedStream::encodeScaledDate(int64_t value, int32_t scale, SQLContext* context) {
    ASSERT(protocolVersion > 0);
    // The engine reads a date as the UTC midnight of its local calendar day.
    EncodedOutputStream::encodeScaledDate(ScaledDate::normalize(value, scale, context), 0, context);
}

void RemEncodedStream::encodeScaledTimestamp(int64_t value, int32_t scale) {
    ASSERT(protocolVersion > 0);
    EncodedOutputStream::encodeScaledTimestamp(value, scale);
}

void RemEncodedStream::encodeDecimal(const ArbitraryDecimal& decimal) {
    ASSERT(protocolVersion > 0);
    if (protocolVersion < Protocol::Since::SizedDecimals)
        encodeArbitraryDecimal(decimal);
    else
        encodeArbitraryDecimal3(decimal);
}

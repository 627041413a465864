// Random text through both decimal parsers: the 64-bit scaled parser and the
// exact one. Each ends in a value or its error; whenever both accept a text
// they must agree on its value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Foundation/SQLError.h"
#include "Types/ArbitraryDecimal.h"
#include "Types/MathException.h"
#include "Types/ScaledNumber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;  // the exact parser's digit limit is far below; longer adds nothing
    const char* text = reinterpret_cast<const char*>(data);

    bool scaledAccepted = false;
    int64_t mantissa = 0;
    int32_t scale = 0;
    try {
        int32_t trailingZeros = 0;
        ScaledNumber<int64_t> scaled(text, size, trailingZeros);
        if (trailingZeros < 0)
            std::abort();
        mantissa = scaled.getMantissa();
        scale = static_cast<int32_t>(scaled.getScale());
        scaledAccepted = true;
    } catch (const SQLEngine::SQLError&) {
    } catch (const MathException&) {
    }

    ArbitraryDecimal exact;
    try {
        exact.parse(text, size);
    } catch (const SQLEngine::SQLError&) {
        return 0;
    } catch (const MathException&) {
        return 0;
    }
    if (scaledAccepted && ArbitraryDecimal(mantissa, scale).compare(exact) != 0)
        std::abort();
    return 0;
}

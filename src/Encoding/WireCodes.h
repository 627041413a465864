#pragma once
// The code bytes of the wire encoding: what each of the 256 codes is, and
// how many bytes follow it. One table lookup per item tells the decoder
// both.
#include <array>
#include <cstdint>
#include "Encoding/EsType.h"

namespace WireCodes {

// Codes the encoder writes; the others follow from these by offset.
enum : uint8_t {
    CodeInvalid = 0,
    CodeNull = 1,
    CodeTrue = 2,
    CodeFalse = 3,
    CodeBlobId = 8,  // then an integer code 52-59 and its bytes
    CodeClobId = 9,
    CodeIntMinus10 = 10,     // 10-51: -10..31 in the code itself
    CodeIntLength0 = 51,     // 52-59: + 1..8 signed bytes
    CodeScaledLength0 = 60,  // + 0..8 bytes after the scale byte
    CodeUtf8Count0 = 68,     // 69-72: + 1..4 length bytes
    CodeOpaqueCount0 = 72,   // 73-76: + 1..4 length bytes
    CodeDoubleLength0 = 77,  // + 0..8 leading bytes of the double
    CodeMillisecondsLength0 = 86,
    CodeNanosecondsLength0 = 95,
    CodeTimeLength0 = 104,
    CodeUtf8Length0 = 109,    // 109-148: texts of 0..39 bytes
    CodeOpaqueLength0 = 149,  // 149-188: bytes of 0..39
    CodeBlobIdLength0 = 189,
    CodeClobIdLength0 = 194,
    CodeOldDecimal = 199,
    CodeUuid = 200,
    CodeScaledDateLength0 = 200,       // 201-208
    CodeScaledTimeLength0 = 208,       // 209-216
    CodeScaledTimestampLength0 = 216,  // 217-224
    CodeDecimal = 225,                 // one-byte scale and length
    CodeLobStream = 226,               // 226-230
    CodeArrayLength0 = 230,            // 231-238
    CodeSizedDecimal = 239,            // sized scale and length
    CodeDebugBarrier = 240,
};

// Texts and opaque values up to this length fit the code byte.
constexpr uint64_t ShortLengthLimit = 39;

// The kind of each code.
extern const std::array<EsType, 256> codeTypes;

// Per code: the fixed byte count after the code (positive), 0 for nothing or
// a self-described amount, or minus the number of length bytes.
extern const std::array<int8_t, 256> codeLengths;

}  // namespace WireCodes

/*
 * Helpers shared by the transform tests: fromHex and toHex convert between lowercase hex text and
 * bytes, and drain reads any Transform into one vector until a read returns 0.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TransformLib/Transform.h"

namespace TestBytes {

inline std::vector<uint8_t> fromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    // Hex is taken in pairs; a trailing odd digit is dropped, so "abc" gives the single byte 0xab.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::string toHex(const uint8_t* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // High nibble first, lowercase digits: 0x0a becomes "0a".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

inline std::string toHex(const std::vector<uint8_t>& bytes) {
    return toHex(bytes.data(), bytes.size());
}

// Drains a transform in reads of at most `step` bytes.
inline std::vector<uint8_t> drain(Transform& source, uint64_t step = 4096) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(step);
    for (;;) {
        // A short read does not end the loop; only a read of 0 does.
        const uint64_t got = source.read(step, chunk.data());
        if (!got)
            break;
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<long>(got));
    }
    return out;
}

}  // namespace TestBytes

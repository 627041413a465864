// The RFC 4648 base64 encoder and decoder.
#include "Foundation/Base64.h"

#include <array>

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each character; -1 outside the alphabet.
constexpr std::array<int8_t, 256> DecodeTable = [] {
    // Every entry starts at -1 so that '=' and every byte outside the alphabet read as invalid;
    // the whole table is built at compile time.
    std::array<int8_t, 256> table{};
    for (int8_t& entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(Alphabet[i])] = static_cast<int8_t>(i);
    return table;
}();

}  // namespace

int base64Encode(const uint8_t* bytes, size_t length, char* output) {
    char* out = output;
    size_t i = 0;
    // Each full 3-byte group becomes 24 bits, split into four 6-bit indexes with the high bits
    // first.
    for (; i + 3 <= length; i += 3) {
        const uint32_t group =
            (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *out++ = Alphabet[(group >> 18) & 63];
        *out++ = Alphabet[(group >> 12) & 63];
        *out++ = Alphabet[(group >> 6) & 63];
        *out++ = Alphabet[group & 63];
    }
    // A tail of 1 or 2 bytes is zero-filled on the right and padded to four characters: "Ma" gives
    // group 0x4D6100, indexes 19, 22 and 4, so "TWE=".
    if (length - i == 1) {
        const uint32_t group = uint32_t{bytes[i]} << 16;
        *out++ = Alphabet[(group >> 18) & 63];
        *out++ = Alphabet[(group >> 12) & 63];
        *out++ = '=';
        *out++ = '=';
    } else if (length - i == 2) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
        *out++ = Alphabet[(group >> 18) & 63];
        *out++ = Alphabet[(group >> 12) & 63];
        *out++ = Alphabet[(group >> 6) & 63];
        *out++ = '=';
    }
    *out = 0;
    return static_cast<int>(out - output);
}

int base64Decode(const char* text, size_t length, uint8_t* output) {
    // A rejected text writes only a NUL at output[0] and returns 0.
    if (length % 4 != 0) {
        output[0] = 0;
        return 0;
    }
    uint8_t* out = output;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t group = 0;
        int characters = 0;
        for (; characters < 4; ++characters) {
            const auto c = static_cast<unsigned char>(text[i + characters]);
            if (c == '=')
                break;
            const int value = DecodeTable[c];
            // Returning 0 drops any bytes of earlier groups already written, and the NUL
            // overwrites the first of them.
            if (value < 0) {
                output[0] = 0;
                return 0;
            }
            group = (group << 6) | static_cast<uint32_t>(value);
        }
        // The shift aligns a short group as a full 24 bits: "TWE=" stops at 3 characters, 19<<12 |
        // 22<<6 | 4 shifted by 6 gives 0x4D6100, and the loop below takes 0x4D and 0x61, that is
        // "Ma".
        group <<= 6 * (4 - characters);
        // 4 characters give 3 bytes, 3 give 2, 2 give 1.
        for (int b = 0; b < characters - 1; ++b)
            *out++ = static_cast<uint8_t>(group >> (16 - 8 * b));
        // A group that begins with "=" has 0 characters and gives no bytes.
        if (characters < 4)
            break;  // anything after "=" is ignored
    }
    *out = 0;
    return static_cast<int>(out - output);
}

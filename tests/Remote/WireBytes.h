#pragma once
// Small helpers of the wire tests: hex texts to bytes and back, and one
// encoder over a stack stream.
#include <cstdint>
#include <string>
#include <vector>

#include "Encoding/EncodedOutputStream.h"
#include "Foundation/StackStream.h"

using Bytes = std::vector<uint8_t>;

// "3E 02 30 39" (blanks optional) as bytes.
inline Bytes hexBytes(const std::string& text) {
    Bytes out;
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

inline std::string hexText(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// An encoder and the stream it fills.
struct Encoder {
    StackStream stream;
    EncodedOutputStream out{&stream};

    Bytes bytes() const {
        Bytes result(stream.getLength());
        if (!result.empty())
            stream.getBytes(0, result.size(), result.data());
        return result;
    }
};

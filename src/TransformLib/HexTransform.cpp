// HexTransform: hex-encodes or decodes its source.
#include "TransformLib/HexTransform.h"

#include <vector>

#include "Foundation/Exception.h"
#include "TransformLib/HexDigits.h"

HexTransform::HexTransform(Transform* source, int mode) : source(source), mode(mode) {}

// Encode doubles the source length. Decode halves it and throws on an odd length, since two digits
// make each byte.
uint64_t HexTransform::getLength() {
    const uint64_t length = source->getLength();
    if (mode == Encode)
        return 2 * length;
    if (length % 2)
        throw PlatformException(PlatformKind::Conversion,
                                "Unable to transform hex string: length is odd %llu",
                                static_cast<unsigned long long>(length));
    return length / 2;
}

uint64_t HexTransform::read(uint64_t n, uint8_t* buffer) {
    if (mode == Encode) {
        // Encoding needs an even n so every byte's two digits fit. With n = 10, up to 5 source
        // bytes are read and become 10 digits.
        if (n % 2)
            throw PlatformException(
                PlatformKind::Conversion,
                "Unable to transform source into hex string: output buffer has odd length %llu",
                static_cast<unsigned long long>(n));
        std::vector<uint8_t> bytes(n / 2);
        const uint64_t got = source->read(n / 2, bytes.data());
        HexDigits::encode(bytes.data(), got, reinterpret_cast<char*>(buffer));
        return 2 * got;
    }
    // Reads up to 2n hex characters for n bytes. An odd count read makes decode throw.
    std::vector<char> text(2 * n, '\0');
    const uint64_t got = source->read(2 * n, reinterpret_cast<uint8_t*>(text.data()));
    HexDigits::decode(text.data(), got, buffer);
    return got / 2;
}

void HexTransform::reset() {
    source->reset();
}

// Reads until all the digits arrive or a read yields nothing.
String toHexString(Transform& source) {
    HexTransform hex(&source, HexTransform::Encode);
    const uint64_t length = hex.getLength();
    String text;
    if (length) {
        char* out = text.getBuffer(length);
        uint64_t done = 0;
        while (done < length) {
            const uint64_t got = hex.read(length - done, reinterpret_cast<uint8_t*>(out + done));
            if (!got)
                break;
            done += got;
        }
        out[length] = 0;
    }
    // Rewinds the source, so it can be read again after its hex is taken.
    source.reset();
    return text;
}

// Arbitrary bytes through the wire decoder, item by item, through the
// Value readers and as integer sets: only the decoder's own errors may come out, and nothing is
// read past the buffer (the sanitizer watches the bounds).
#include <roaring/roaring.hh>
#include <roaring/roaring64map.hh>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Encoding/EncodedInputStream.h"
#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Types/Value.h"

namespace {

// The decoder's kinds, and the SQL errors of decimals and item conversions.
void expectListed(const PlatformException& e) {
    const int kind = e.getKind();
    const bool prefixOk =
        (kind == 8 && std::strncmp(e.getMessage(), "Invalid data stream:", 20) == 0) ||
        (kind == 48 && std::strncmp(e.getMessage(), "Buffer overrun:", 15) == 0);
    if (!prefixOk)
        std::abort();
}

void expectListed(const SQLEngine::SQLError& e) {
    const int code = e.getSqlcode();
    if (code != -5 && code != -8 && code != -44)
        std::abort();
}

template <typename Step>
void drain(const uint8_t* data, size_t size, Step step) {
    EncodedInputStream in(data, size);
    try {
        while (in.position < in.end)
            step(in);
    } catch (const PlatformException& e) {
        expectListed(e);
    } catch (const SQLEngine::SQLError& e) {
        expectListed(e);
    }
    if (in.position > in.end || in.position < in.start)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that any read past the end is caught.
    std::vector<uint8_t> bytes(data, data + size);
    drain(bytes.data(), size, [](EncodedInputStream& in) {
        in.decode();
        if (in.currentType() == EsType::Utf8 || in.currentType() == EsType::Opaque) {
            if (in.data < in.start || in.data + in.length > in.end)
                std::abort();
        }
    });
    drain(bytes.data(), size, [](EncodedInputStream& in) {
        Value v;
        v.readFromStream(&in);
    });
    // A set never holds more members than the payload has bytes.
    drain(bytes.data(), size, [size](EncodedInputStream& in) {
        Roaring set;
        in.decodeBitmap(set);
        if (set.cardinality() > size)
            std::abort();
        in.isBlockPadding(size);
    });
    drain(bytes.data(), size, [size](EncodedInputStream& in) {
        Roaring64Map set;
        in.decodeBitmap(set);
        if (set.cardinality() > size)
            std::abort();
        in.isBlockPadding(0);
    });
    drain(bytes.data(), size, [](EncodedInputStream& in) {
        Value v;
        v.readCopyFromStream(&in);
        Value copy;
        copy.assign(v);
    });
    return 0;
}

// Integer sets in the wire encoding, and the block padding test.
#include <roaring/roaring.hh>
#include <roaring/roaring64map.hh>

#include <cstdint>
#include <limits>

#include "Encoding/EncodedInputStream.h"
#include "Encoding/EncodedOutputStream.h"
#include "Foundation/Exception.h"

namespace {

constexpr int64_t paddingBlock = 512;

template <typename Set>
void encodeMembers(EncodedOutputStream& out, const Set& set) {
    out.encodeInt(static_cast<int64_t>(set.cardinality()), 0);
    // The iterator's comparisons are non-const members, which C++20 finds
    // ambiguous with their reversed forms when written as operators.
    const auto stop = set.end();
    for (auto at = set.begin(); at.operator!=(stop); ++at)
        out.encodeInt(static_cast<int64_t>(*at), 0);
}

}  // namespace

void EncodedOutputStream::encodeBitmap(const Roaring& set) {
    encodeMembers(*this, set);
}

void EncodedOutputStream::encodeBitmap(const Roaring64Map& set) {
    encodeMembers(*this, set);
}

// A count that is no integer would be a field left by an earlier item; a
// negative one would leave its members to be read as the next items. A count
// beyond the payload needs no check: decoding stops at its end.
uint64_t EncodedInputStream::decodeBitmapCount() {
    const EsType kind = decode();
    if ((kind != EsType::Int32 && kind != EsType::Int64) || int64Value < 0)
        throw PlatformException(PlatformKind::MalformedData,
                                "Invalid data stream: Invalid bitmap count");
    return static_cast<uint64_t>(int64Value);
}

uint64_t EncodedInputStream::decodeBitmapMember(uint64_t highest) {
    const EsType kind = decode();
    if (kind != EsType::Int32 && kind != EsType::Int64)
        throw PlatformException(PlatformKind::MalformedData,
                                "Invalid data stream: Invalid bitmap member");
    const uint64_t member = static_cast<uint64_t>(int64Value);
    // A 32-bit set refuses what it cannot hold rather than keep a truncation.
    if (member > highest)
        throw PlatformException(PlatformKind::MalformedData,
                                "Invalid data stream: Bitmap member out of range");
    return member;
}

// Each member goes into the caller's set as it is read. A 64-bit member
// beyond 63 bits travels as a negative integer and is taken back as such.
void EncodedInputStream::decodeBitmap(Roaring& set) {
    for (uint64_t n = decodeBitmapCount(); n > 0; --n)
        set.add(static_cast<uint32_t>(decodeBitmapMember(std::numeric_limits<uint32_t>::max())));
}

void EncodedInputStream::decodeBitmap(Roaring64Map& set) {
    for (uint64_t n = decodeBitmapCount(); n > 0; --n)
        set.add(decodeBitmapMember(std::numeric_limits<uint64_t>::max()));
}

bool EncodedInputStream::isBlockPadding(uint64_t offset) const noexcept {
    if (position >= end)
        return true;
    const int64_t size = end - start;
    const int64_t last = position > start ? position - start - 1 : 0;
    const int64_t phase = static_cast<int64_t>(offset % paddingBlock);
    const int64_t blockStart = last - (last + phase) % paddingBlock;
    const int64_t from = blockStart > 0 ? blockStart : 0;
    const int64_t to = blockStart + paddingBlock < size ? blockStart + paddingBlock : size;
    for (int64_t i = from; i < to; ++i)
        if (start[i] != 0)
            return false;
    return true;
}

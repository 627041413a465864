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

uint64_t EncodedInputStream::decodeBitmapCount() {
    const EsType kind = decode();
    if ((kind != EsType::Int32 && kind != EsType::Int64) || int64Value < 0)
        throw PlatformException(PlatformKind::MalformedData,
                                "Invalid data stream: Invalid bitmap count");
    // Every member takes at least its code byte: a count the rest of the
    // payload cannot hold is refused before anything is inserted.
    const uint64_t count = static_cast<uint64_t>(int64Value);
    if (count > remaining())
        overrun(position, " bitmap count overrun", count, remaining());
    return count;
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

// The members go into a set of their own first, so that a failed read
// leaves the caller's set as it was.
void EncodedInputStream::decodeBitmap(Roaring& set) {
    Roaring read;
    for (uint64_t n = decodeBitmapCount(); n > 0; --n)
        read.add(static_cast<uint32_t>(decodeBitmapMember(std::numeric_limits<uint32_t>::max())));
    set |= read;
}

void EncodedInputStream::decodeBitmap(Roaring64Map& set) {
    Roaring64Map read;
    for (uint64_t n = decodeBitmapCount(); n > 0; --n)
        read.add(decodeBitmapMember(std::numeric_limits<uint64_t>::max()));
    set |= read;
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

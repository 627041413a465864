// Segmented streams: the inline first segment of a StackStream, heap
// segments behind it, and reads that cross segment boundaries.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "Foundation/StackStream.h"
#include "Foundation/Stream.h"

namespace {

// One segment as seen from outside: bytes written and bytes it can hold. The defaulted equality
// lets whole chains be compared as vectors.
struct SegmentShape {
    uint64_t used;
    uint64_t capacity;
    bool operator==(const SegmentShape&) const = default;
};

// Walks the buffer's chain from head through next in write order. A stream that never took a
// segment gives an empty vector, and an unused inline segment still shows as {0, 1024}.
std::vector<SegmentShape> shapeOf(const Stream& stream) {
    std::vector<SegmentShape> shape;
    for (StreamSegment* s = stream.getBuffer()->head; s; s = s->next)
        shape.push_back({s->used, s->capacity});
    return shape;
}

// Deterministic filler whose byte values run from 0 to 250, so a run can contain NUL bytes. That
// is why results are compared with explicit lengths instead of as C strings. A different seed
// shifts every byte, so successive appends differ.
std::string patternBytes(size_t n, unsigned seed = 1) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 7) % 251);
    return bytes;
}

// True when p falls in the half-open range [object, object + size). It tells the inline segment,
// which lives inside the StackStream object, apart from heap memory.
bool insideObject(const void* p, const void* object, size_t size) {
    auto* b = static_cast<const unsigned char*>(object);
    auto* q = static_cast<const unsigned char*>(p);
    return q >= b && q < b + size;
}

}  // namespace

TEST(StreamTest, CopiedAppendsIntoAFreshStackStreamFillInlineThenOneHeapSegment) {
    struct Case {
        size_t length;
        std::vector<SegmentShape> shape;
    };
    // 1 and 1024 bytes fit the 1024-byte inline segment. 1025 leaves 1 byte over, and that byte
    // gets a 1024-byte heap segment. 5000 leaves 5000 - 1024 = 3976, and the heap segment is sized
    // to exactly that remainder.
    const Case cases[] = {
        {1, {{1, 1024}}},
        {1024, {{1024, 1024}}},
        {1025, {{1024, 1024}, {1, 1024}}},
        {5000, {{1024, 1024}, {3976, 3976}}},
    };
    for (const Case& c : cases) {
        StackStream stream;
        const std::string bytes = patternBytes(c.length);
        stream.putSegment(bytes.size(), bytes.data(), true);
        EXPECT_EQ(shapeOf(stream), c.shape) << c.length;
        EXPECT_EQ(stream.getLength(), c.length);
        // Offset 0 must still resolve into the inline segment even when heap segments follow it.
        EXPECT_TRUE(insideObject(stream.getPointer(0), &stream, sizeof stream));
        EXPECT_EQ(std::string(stream.toString().getString(), stream.getLength()), bytes);
    }
}

TEST(StreamTest, AllocLeavesAnUnusableInlineSegmentOrTailGapEmpty) {
    StackStream big;
    // 2000 bytes cannot fit the inline segment, and alloc returns one contiguous block, so the
    // inline segment stays at 0 used and a 2000-byte segment follows. Offset 0 resolves past the
    // empty segment to the block, and the segment count leaves the empty one out.
    unsigned char* block = big.alloc(2000);
    EXPECT_EQ(shapeOf(big), (std::vector<SegmentShape>{{0, 1024}, {2000, 2000}}));
    EXPECT_EQ(big.getPointer(0), block);
    EXPECT_EQ(big.getSegmentCount(), 1u);
    EXPECT_EQ(big.getContiguousLength(0), 2000u);

    StackStream gap;
    gap.alloc(964);  // 60 bytes stay free in the inline segment
    EXPECT_EQ(gap.getTailSpace(), 60u);
    // Only 60 bytes remain, so the 100-byte block goes into a new 1024-byte segment and the
    // 60-byte gap stays unused. Offset 964 is the first byte of the new segment, and 1024 - 100 =
    // 924 bytes are left at the tail.
    unsigned char* hundred = gap.alloc(100);
    EXPECT_EQ(gap.getLength(), 1064u);
    EXPECT_EQ(shapeOf(gap), (std::vector<SegmentShape>{{964, 1024}, {100, 1024}}));
    EXPECT_EQ(gap.getPointer(964), hundred);
    EXPECT_EQ(gap.getTailSpace(), 924u);
}

TEST(StreamTest, UncopiedAppendRefersToCallerMemory) {
    static const char text[] = "caller owned";
    StackStream stream;
    // With copy false the segment points at text itself and is exactly 5 bytes long. The copied
    // "!" therefore cannot go into it and starts a 1024-byte segment.
    stream.putSegment(5, text, false);
    EXPECT_EQ(stream.getPointer(0), reinterpret_cast<const unsigned char*>(text));
    stream.putCString("!", true);
    EXPECT_EQ(shapeOf(stream), (std::vector<SegmentShape>{{5, 5}, {1, 1024}}));
    EXPECT_STREQ(stream.toString().getString(), "calle!");

    // A heap stream takes a header for the caller's bytes the same way.
    Stream* heap = new Stream(static_cast<StreamBuffer*>(new HeapStreamBuffer()));
    // The character opens a 1024-byte segment with 1 byte used. The borrowed 6 bytes then get
    // their own 6-byte segment starting at offset 1.
    heap->putCharacter('<');
    heap->putSegment(6, text, false);
    EXPECT_EQ(shapeOf(*heap), (std::vector<SegmentShape>{{1, 1024}, {6, 6}}));
    EXPECT_EQ(heap->getPointer(1), reinterpret_cast<const unsigned char*>(text));
    EXPECT_STREQ(heap->toString().getString(), "<caller");
    heap->release();
}

TEST(StreamTest, EmptyAppendsAndOutOfRangeReads) {
    StackStream stream;
    // Zero-length appends, including a null String and an empty C string, must not take a segment.
    // So tail stays null, and every read below reports nothing.
    stream.putSegment(0, "x", true);
    stream.putString(String(), true);
    stream.putCString("", true);
    EXPECT_EQ(stream.getLength(), 0u);
    EXPECT_EQ(stream.getBuffer()->tail, nullptr);  // nothing taken
    EXPECT_EQ(stream.flatten(), nullptr);
    EXPECT_TRUE(stream.toString().isEmpty());
    EXPECT_EQ(stream.getPointer(0), nullptr);
    EXPECT_EQ(stream.getSegmentCount(), 0u);

    stream.putCString("abc", true);
    // Zeroed so that the two copied bytes read back as a C string.
    char out[8] = {};
    // Offset 3 equals the length of "abc", so it is already past the end.
    EXPECT_EQ(stream.getPointer(3), nullptr);
    // Any offset at or past the length copies nothing, and so does a zero count.
    EXPECT_EQ(stream.getBytes(3, 5, out), 0u);
    EXPECT_EQ(stream.getBytes(4, 5, out), 0u);
    EXPECT_EQ(stream.getBytes(1, 0, out), 0u);
    // From offset 1 only 3 - 1 = 2 bytes exist, so the count of 100 is clamped to 2.
    EXPECT_EQ(stream.getBytes(1, 100, out), 2u);
    EXPECT_STREQ(out, "bc");
    EXPECT_EQ(stream.getContiguousLength(3), 0u);
    EXPECT_EQ(stream.findSegment(3), nullptr);
    EXPECT_EQ(stream.getSegmentOffset(3), 0u);
    EXPECT_EQ(stream.findSegment(99), nullptr);
}

TEST(StreamTest, ClearMakesTheInlineSegmentServeAgain) {
    StackStream stream;
    const std::string bytes = patternBytes(3000);
    stream.putSegment(bytes.size(), bytes.data(), true);
    // clear drops all 3000 bytes. The next append lands in the inline segment again, which shows
    // as a single {5, 1024} segment and a pointer inside the object.
    stream.clear();
    EXPECT_EQ(stream.getLength(), 0u);
    EXPECT_EQ(stream.getPointer(0), nullptr);
    stream.putCString("again", true);
    EXPECT_EQ(shapeOf(stream), (std::vector<SegmentShape>{{5, 1024}}));
    EXPECT_TRUE(insideObject(stream.getPointer(0), &stream, sizeof stream));
}

TEST(StreamTest, GetContiguousCopiesOnlyWhenSegmentsAreSplit) {
    StackStream one;
    one.putCString("single", true);
    unsigned char* holder = nullptr;
    // A single segment is already contiguous, so its own pointer comes back and holder is left
    // untouched.
    EXPECT_EQ(one.getContiguous(&holder), one.getPointer(0));
    EXPECT_EQ(holder, nullptr);

    StackStream two;
    const std::string bytes = patternBytes(1500);
    two.putSegment(bytes.size(), bytes.data(), true);
    holder = static_cast<unsigned char*>(malloc(16));  // the old block is freed
    // 1500 bytes span 1024 inline plus 476 in a heap segment, so getContiguous copies them into a
    // fresh block. It frees the block holder pointed to, stores the new block in holder, and the
    // caller frees it afterwards.
    unsigned char* flat = two.getContiguous(&holder);
    EXPECT_EQ(flat, holder);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(flat), 1500), bytes);
    free(holder);
}

// Mixed appends against a plain string model; reads at every boundary and
// from random offsets, forwards and backwards.
TEST(StreamTest, ReadsAcrossSegmentsAgreeWithAFlatModel) {
    // A fixed seed makes any failure replay identically.
    std::mt19937 random(20261214);
    for (int round = 0; round < 20; ++round) {
        StackStream stream;
        std::string model;
        std::list<std::string> keep;  // memory behind uncopied appends (never moves)
        for (int step = 0; step < 60; ++step) {
            // Odd rounds draw lengths below 3000, which often cross segment boundaries. Even
            // rounds draw lengths below 200, so many small appends share one segment.
            const size_t n = random() % (round % 2 ? 3000 : 200);
            const std::string bytes = patternBytes(n, static_cast<unsigned>(step));
            // Four ways to append: copied, borrowed, one character at a time, and alloc followed
            // by writing into the returned block.
            switch (random() % 4) {
            case 0:
                stream.putSegment(n, bytes.data(), true);
                break;
            case 1:
                keep.push_back(bytes);
                stream.putSegment(n, keep.back().data(), false);
                break;
            case 2:
                for (char c : bytes)
                    stream.putCharacter(c);
                break;
            default:
                // A zero-length step skips alloc. bytes is empty then, so the model stays in step.
                if (n)
                    memcpy(stream.alloc(n), bytes.data(), n);
                break;
            }
            model += bytes;
        }
        ASSERT_EQ(stream.getLength(), model.size());
        if (!model.empty()) {
            // flatten returns one malloc'd copy of all the bytes, freed here with free. It is only
            // called on a non-empty stream, because an empty stream yields null.
            unsigned char* flat = stream.flatten();
            ASSERT_TRUE(memcmp(flat, model.data(), model.size()) == 0);
            free(flat);
        }

        // Segment by segment, the way large values are read.
        std::string walked;
        for (size_t offset = 0; offset < stream.getLength();) {
            // The run is the byte count from offset to the end of its segment. A zero run would
            // stall the loop, hence the check, and the runs together must rebuild the model.
            const size_t run = stream.getContiguousLength(offset);
            ASSERT_GT(run, 0u);
            walked.append(reinterpret_cast<char*>(stream.getPointer(offset)), run);
            // findSegment plus getSegmentOffset must name the same byte that getPointer returns.
            EXPECT_EQ(stream.findSegment(offset)->data + stream.getSegmentOffset(offset),
                      stream.getPointer(offset));
            offset += run;
        }
        EXPECT_TRUE(walked == model);

        // out is model-sized, and a clamped copy never exceeds model.size() - offset bytes, so it
        // always fits.
        std::string out(model.size(), '\0');
        for (int probe = 0; probe < 50 && !model.empty(); ++probe) {
            const size_t offset = random() % model.size();
            // Counts reach up to 9 past the remaining bytes, so some probes ask beyond the end and
            // must be clamped to model.size() - offset.
            const size_t count = random() % (model.size() - offset + 10);
            const size_t copied = stream.getBytes(offset, count, out.data());
            ASSERT_EQ(copied, std::min(count, model.size() - offset));
            ASSERT_TRUE(out.compare(0, copied, model, offset, copied) == 0) << offset;
            ASSERT_EQ(*stream.getPointer(offset), static_cast<unsigned char>(model[offset]));
        }
    }
}

TEST(StreamTest, MinimumSegmentSizeAndPutStream) {
    // The argument sets the smallest heap segment. After 1024 bytes fill the first segment, the
    // remaining 1100 - 1024 = 76 bytes get a 4096-byte segment rather than one sized to 76.
    Stream* stream = new Stream(4096);
    const std::string bytes = patternBytes(1100);
    stream->putSegment(bytes.size(), bytes.data(), true);
    EXPECT_EQ(shapeOf(*stream), (std::vector<SegmentShape>{{1024, 1024}, {76, 4096}}));

    StackStream copy;
    copy.putCharacter('>');
    // putStream copies all 1100 bytes of the heap stream after the single character already
    // written.
    copy.putStream(stream, true);
    EXPECT_EQ(copy.getLength(), 1101u);
    EXPECT_EQ(std::string(copy.toString().getString(), copy.getLength()), ">" + bytes);
    stream->release();
}

TEST(StreamTest, FormatUsesStringFormatting) {
    StackStream stream;
    // Each call appends printf-style output, and the Windows I64 prefix is accepted.
    stream.format("%s=%d;", "port", 48004);
    stream.format("%I64d", static_cast<int64_t>(-5000000000LL));
    EXPECT_STREQ(stream.toString().getString(), "port=48004;-5000000000");
}

TEST(StreamTest, HeapStreamsTradeBuffers) {
    Stream* a = new Stream();
    Stream* b = new Stream();
    a->putCString("first", true);
    b->putCString("second", true);
    a->getPointer(2);  // leaves a read cursor behind
    a->swapBuffers(b);
    EXPECT_STREQ(a->toString().getString(), "second");
    EXPECT_STREQ(b->toString().getString(), "first");
    // After the swap, offset 5 of "second" must read 'd'. So state left by the earlier read must
    // not point into the old buffer.
    EXPECT_EQ(*a->getPointer(5), 'd');
    // A fresh empty buffer replaces the current one, so the length drops to 0.
    a->setBuffer(new HeapStreamBuffer());
    EXPECT_EQ(a->getLength(), 0u);
    a->release();
    b->release();
}

TEST(StreamDeathTest, StackStreamCannotGiveAwayItsBuffer) {
    // The threadsafe style re-runs the test binary for the death check. Exchanging away a
    // StackStream's buffer is fatal, with exit code 127 and a BUGCHECK report.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StackStream stream;
            stream.exchangeBuffer(nullptr);
        },
        testing::ExitedWithCode(127), "BUGCHECK");
}

/*
 * Exercises String as a shared, counted block. The tests cover null and empty forms, sharing on
 * copy as seen through shareCount, detaching when a shared copy is written or resized, and
 * explicit lengths that keep embedded NUL bytes. They also check the search, split, join, trim and
 * strip helpers, and hashing against xxHash. The rest cover append, substring bounds, placement in
 * caller storage, and share counts after many concurrent copies.
 */
#include <gtest/gtest.h>

#include <xxhash.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/Exception.h"
#include "Foundation/StringClass.h"

namespace {

TEST(String, EmptyFormsReadAlike) {
    const String null;
    const String empty("");
    // A zero length yields null whatever the pointer, and only a non-null "" gives a non-null
    // empty string. Even so, all three read as "", find nothing, and equal both "" and nullptr.
    const String noBytes(0, "abc");
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(noBytes.isNull());
    for (const String* s : {&null, &empty, &noBytes}) {
        EXPECT_EQ(s->length(), 0u);
        EXPECT_STREQ(s->getString(), "");
        EXPECT_EQ(s->indexOf('a'), -1);
        EXPECT_TRUE(s->equals(""));
        EXPECT_TRUE(s->equals(nullptr));
    }
    EXPECT_TRUE(String(static_cast<const char*>(nullptr)).isNull());
}

TEST(String, AssigningEmptyReleases) {
    String s("abc");
    // Assigning "", a zero-length piece or a null pointer each leave the string null.
    s = "";
    EXPECT_TRUE(s.isNull());
    s = "abc";
    s.assign(0, "x");
    EXPECT_TRUE(s.isNull());
    s = "abc";
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.isNull());
}

TEST(String, CopyOnWrite) {
    String first("first");
    String copy(first);
    EXPECT_EQ(first.shareCount(), 2);
    // Copying shares one block, so both strings hand out the same pointer. Assigning new text to
    // copy detaches it, and the count falls back to 1.
    EXPECT_EQ(first.getString(), copy.getString());
    copy = "other";
    EXPECT_STREQ(first.getString(), "first");
    EXPECT_STREQ(copy.getString(), "other");
    EXPECT_EQ(first.shareCount(), 1);

    String moved(std::move(copy));
    // Moving leaves the source null.
    EXPECT_TRUE(copy.isNull());
    EXPECT_STREQ(moved.getString(), "other");
    const String& self = moved;
    // Self-assignment through a reference must keep the text intact.
    moved = self;
    EXPECT_STREQ(moved.getString(), "other");
}

TEST(String, SetLengthReusesOnlyAnUnsharedLongEnoughBlock) {
    String s("abcdef");
    const char* block = s.getString();
    // Shrinking an unshared block keeps it in place. Growing to 10 must still leave the block
    // unshared.
    s.setLength(3);
    EXPECT_EQ(s.getString(), block);
    EXPECT_STREQ(s.getString(), "abc");
    s.setLength(10);
    EXPECT_EQ(s.length(), 10u);
    EXPECT_EQ(s.shareCount(), 1);

    String t("abcdef");
    String share(t);
    // t shares its block with share, so setLength gives t its own block and share keeps all six
    // bytes.
    t.setLength(2);
    EXPECT_NE(t.getString(), share.getString());
    EXPECT_STREQ(share.getString(), "abcdef");
}

TEST(String, ConstructionKeepsEmbeddedNul) {
    // With an explicit length the NUL at index 1 is kept. Comparing 4 bytes also checks the
    // terminator after "b".
    const String s(3, "a\0b");
    EXPECT_EQ(s.length(), 3u);
    EXPECT_EQ(memcmp(s.getString(), "a\0b", 4), 0);
    EXPECT_EQ(String('x').length(), 1u);
    // toCString returns a new[] copy that keeps the embedded NUL, so it is freed with delete[].
    char* copy = s.toCString();
    EXPECT_EQ(memcmp(copy, "a\0b", 4), 0);
    delete[] copy;
}

TEST(String, Search) {
    const String s("hello world");
    EXPECT_EQ(s.indexOf('o'), 4);
    // indexOf never matches the terminator, while lastIndexOf finds it at index 11, which is the
    // length.
    EXPECT_EQ(s.indexOf('\0'), -1);
    EXPECT_EQ(s.lastIndexOf('o'), 7);
    EXPECT_EQ(s.lastIndexOf('\0'), 11);
    EXPECT_EQ(s.lastIndexOf('z'), -1);
    EXPECT_EQ(String().lastIndexOf('a'), -1);
    // The static forms return -1 for an empty needle or a null haystack.
    EXPECT_EQ(String::indexOf("abcabc", "ca"), 2);
    EXPECT_EQ(String::indexOf("abc", ""), -1);
    EXPECT_EQ(String::indexOf(nullptr, "a"), -1);
    EXPECT_EQ(String::lastIndexOf("abcabc", 5, "bc"), 4);
    EXPECT_EQ(String::lastIndexOf("abcabc", 3, "bc"), 1);
    EXPECT_EQ(String::lastIndexOf("abcabc", 6, "bc"), -1);
    EXPECT_EQ(String::lastIndexOf("abcabc", 1, "bca"), -1);
    // find takes explicit lengths, so it searches past the NUL at index 1 and finds "cd" at 3. An
    // empty needle finds nothing.
    EXPECT_EQ(String::find("a\0bcd", 5, "cd", 2), 3);
    EXPECT_EQ(String::find("abcd", 4, "de", 2), -1);
    EXPECT_EQ(String::find("abcd", 4, "", 0), -1);
    // after returns the text past the first match, or "" when there is none. before, when there is
    // no match, returns the same block rather than a copy.
    EXPECT_STREQ(s.after(' '), "world");
    EXPECT_STREQ(s.after('z'), "");
    EXPECT_STREQ(s.before(' ').getString(), "hello");
    EXPECT_EQ(s.before('z').getString(), s.getString());
    EXPECT_TRUE(String("abc") < "abd");
    EXPECT_FALSE(String("abc") < "abc");
    // Bytes compare as unsigned: 'a' (0x61) is below 0xC3, which as a signed char would be
    // negative and sort first.
    EXPECT_TRUE(String("abc") < "\xC3");
}

TEST(String, HashIsXxh32WithItsSeed) {
    for (const char* text : {"", "a", "abc", "The quick brown fox jumps over the lazy dog"})
        EXPECT_EQ(String::hash(text), XXH32(text, strlen(text), 0x9747B28C)) << text;
    EXPECT_EQ(String::hash(nullptr), 0u);
    // The published value of the empty input with seed 0 shows the library.
    EXPECT_EQ(XXH32("", 0, 0), 0x02CC5D05u);
}

TEST(String, AppendAlwaysBuildsANewBlock) {
    String s("ab");
    const String shared(s);
    s += 'c';
    s += "de";
    s.append(int64_t{-12});
    // The length form takes only the first 2 bytes of "xyz".
    s.append(2, "xyz");
    EXPECT_STREQ(s.getString(), "abcde-12xy");
    // The copy taken before any append keeps "ab", because each append builds a new block.
    EXPECT_STREQ(shared.getString(), "ab");
    EXPECT_STREQ((shared + "!").getString(), "ab!");
    EXPECT_STREQ((String() + "x").getString(), "x");
    const char* before = s.getString();
    s.append(0, "");
    // Even a zero-length append replaces the block and keeps the same text.
    EXPECT_NE(s.getString(), before);
    EXPECT_STREQ(s.getString(), "abcde-12xy");
}

TEST(String, Substring) {
    const String s("abcde");
    EXPECT_STREQ(s.substring(1, 3).getString(), "bc");
    // Equal bounds give an empty but non-null string, unlike the other empty forms. A null source
    // reads back as "".
    EXPECT_STREQ(s.substring(3, 3).getString(), "");
    EXPECT_FALSE(s.substring(3, 3).isNull());
    EXPECT_STREQ(String().substring(0, 2).getString(), "");
    EXPECT_STREQ(s.substring(0, 5).getString(), "abcde");
    try {
        // An end past the length throws PlatformException of kind 1 rather than asserting.
        s.substring(0, 10);
        FAIL();
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.getKind(), 1);
        EXPECT_STREQ(e.getMessage(), "requested substring is out of bounds");
    }
}

TEST(StringDeathTest, SubstringWithEndBeforeBeginAsserts) {
    // An end below the begin index is an assertion, so the process exits with 127.
    EXPECT_EXIT(String("abc").substring(2, 1), testing::ExitedWithCode(127),
                "FAILED: endIndex >= beginIndex");
}

TEST(String, SplitSkipsEmptyPieces) {
    std::vector<String> out;
    // Empty pieces before, between and after the commas are skipped, which leaves "a" and "b".
    EXPECT_TRUE(String(",a,,b,").split(",", out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_STREQ(out[0].getString(), "a");
    EXPECT_STREQ(out[1].getString(), "b");
    std::vector<String> none;
    // The result is false when the output vector ends up empty.
    EXPECT_FALSE(String(",,,").split(",", none));
    EXPECT_FALSE(String().split(",", none));
    EXPECT_TRUE(String("a::b").split("::", none));
    EXPECT_EQ(none.size(), 2u);
    // Elements held before count too.
    EXPECT_TRUE(String(",").split(",", out));
}

TEST(String, JoinTrimStrip) {
    // A null element still takes its place as an empty piece between separators. An empty list
    // joins to null.
    EXPECT_STREQ(String::join({String("a"), String(), String("c")}, ", ").getString(), "a, , c");
    EXPECT_TRUE(String::join({}, ",").isNull());
    EXPECT_STREQ(String::trim("  \tab c\t ", " \t").getString(), "ab c");
    // Trimming away every character gives null.
    EXPECT_TRUE(String::trim("    ", " ").isNull());
    EXPECT_TRUE(String::trim("", " ").isNull());

    struct Case {
        int mode;
        const char* text;
        const char* token;
        const char* expected;
    };
    // Mode 0 strips the token repeatedly from both ends, mode 1 only from the front, and mode 2
    // only from the back. "xyx" keeps its trailing x because "xy" no longer fits there. "aaa"
    // loses one "aa" from the back and keeps a single a.
    const Case cases[] = {
        {0, "xyxyaxyxy", "xy", "a"},     {1, "xyxyaxyxy", "xy", "axyxy"},
        {2, "xyxyaxyxy", "xy", "xyxya"}, {0, "xyx", "xy", "x"},
        {0, "xyxy", "xy", ""},           {2, "aaa", "aa", "a"},
    };
    for (const Case& c : cases) {
        size_t length = 99;
        const String s =
            String::stripToken(c.mode, c.text, strlen(c.text), c.token, strlen(c.token), &length);
        EXPECT_STREQ(s.getString(), c.expected) << c.mode << " " << c.text;
        // length receives the length of the result.
        EXPECT_EQ(length, strlen(c.expected));
    }
    size_t untouched = 99;
    // An empty token returns the text unchanged and leaves length as it was passed in.
    EXPECT_STREQ(String::stripToken(0, "abc", 3, "", 0, &untouched).getString(), "abc");
    EXPECT_EQ(untouched, 99u);
    // Trailing spaces are not counted, and a text of only spaces gives 0.
    EXPECT_EQ(String::trimmedLength("ab  ", 4), 2u);
    EXPECT_EQ(String::trimmedLength("    ", 4), 0u);
}

TEST(String, TruncateAndChop) {
    String s("abcdef");
    // truncate never grows the string. It returns the resulting length, which is 6 for a limit of
    // 10.
    EXPECT_EQ(s.truncate(10), 6u);
    EXPECT_EQ(s.truncate(4), 4u);
    EXPECT_STREQ(s.getString(), "abcd");
    // chop removes and returns the last character. On an empty string it returns 0.
    EXPECT_EQ(s.chop(), 'd');
    EXPECT_STREQ(s.getString(), "abc");
    String empty;
    EXPECT_EQ(empty.chop(), 0);
    EXPECT_EQ(empty.truncate(3), 0u);
}

TEST(String, PlacedBlockInCallerStorage) {
    alignas(8) char storage[32];
    String s;
    // The header and the text must both fit in 32 bytes, so the 30 text bytes are cut to 32 -
    // HeaderSize - 1, which leaves room for the terminator.
    s.placeIn(storage, sizeof storage, "a text longer than the storage", 30);
    EXPECT_EQ(s.getString(), storage + String::HeaderSize);
    EXPECT_EQ(s.length(), sizeof storage - String::HeaderSize - 1);
    EXPECT_STREQ(s.getString(), "a text longer than ");
    s.forget();
    EXPECT_TRUE(s.isNull());
}

TEST(String, SharedCopiesOnManyThreads) {
    const String shared("shared between threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            // Four threads each make 20000 pairs of copies. After the joins every copy is gone, so
            // the count must be back to 1, which holds only if no increment or decrement was lost.
            for (int i = 0; i < 20000; ++i) {
                String copy(shared);
                String second = copy;
                ASSERT_EQ(second.length(), shared.length());
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared.shareCount(), 1);
}

}  // namespace

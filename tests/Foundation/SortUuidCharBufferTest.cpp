/*
 * Tests sortWithContext against std::sort on packed elements of four sizes, with a context that
 * counts comparisons. Then it checks Uuid parsing, formatting, field layout, hashing and random
 * generation, and CharBuffer growth and editing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "Foundation/CharBuffer.h"
#include "Foundation/Exception.h"
#include "Foundation/SortWithContext.h"
#include "Foundation/Uuid.h"

namespace {

// Packed elements of several sizes with a key in front; the context counts
// the comparisons.
template <size_t Size>
struct __attribute__((packed)) Element {
    int32_t key;
    // Filled with the key's low seven bits, so a check after sorting proves that key and padding
    // moved as one element.
    char padding[Size - 4];
};

template <size_t Size>
int compareElements(void* context, const void* a, const void* b) {
    // The context is an int counter of comparator calls.
    ++*static_cast<int*>(context);
    const int32_t x = static_cast<const Element<Size>*>(a)->key;
    const int32_t y = static_cast<const Element<Size>*>(b)->key;
    return x < y ? -1 : x > y ? 1 : 0;
}

template <size_t Size>
void checkSorts(std::mt19937& random) {
    for (size_t count : {0, 1, 2, 6, 7, 8, 40, 41, 100, 1000}) {
        // Range 3 makes most keys duplicates; a range of a million makes them mostly distinct.
        for (int range : {3, 1000000}) {  // many duplicates, then few
            std::vector<Element<Size>> items(count);
            for (size_t i = 0; i < count; ++i) {
                items[i].key = static_cast<int32_t>(random() % range);
                memset(items[i].padding, static_cast<int>(items[i].key & 0x7F), Size - 4);
            }
            std::vector<int32_t> expected;
            for (const auto& item : items)
                expected.push_back(item.key);
            std::sort(expected.begin(), expected.end());
            int calls = 0;
            // The comparator looks only at keys, so sorting the keys alone with std::sort gives
            // the expected order.
            sortWithContext(items.data(), count, Size, &calls, compareElements<Size>);
            for (size_t i = 0; i < count; ++i) {
                ASSERT_EQ(items[i].key, expected[i]) << "size " << Size << " count " << count;
                // Whole elements moved together.
                ASSERT_EQ(items[i].padding[Size - 5], static_cast<char>(items[i].key & 0x7F));
            }
        }
    }
}

TEST(SortWithContext, AgreesWithStdSortForAllSwapMethods) {
    // Sizes 8 and 16 are multiples of 8, 12 only of 4, and 5 of neither. One generator feeds all
    // four, so the data depends on this order.
    std::mt19937 random(42);
    checkSorts<8>(random);
    checkSorts<16>(random);
    checkSorts<12>(random);
    checkSorts<5>(random);
}

TEST(SortWithContext, SortedAndReversedInputs) {
    for (size_t count : {7, 41, 1000}) {
        std::vector<Element<8>> items(count);
        for (size_t i = 0; i < count; ++i)
            items[i].key = static_cast<int32_t>(i);
        int calls = 0;
        sortWithContext(items.data(), count, 8, &calls, compareElements<8>);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(items[i].key, static_cast<int32_t>(i));
        // Sorted input makes no swap in its partition pass: linear work.
        EXPECT_LT(calls, static_cast<int>(4 * count + 20));
        std::reverse(items.begin(), items.end());
        // calls is not reset, so the reversed pass has only its order checked.
        sortWithContext(items.data(), count, 8, &calls, compareElements<8>);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(items[i].key, static_cast<int32_t>(i));
    }
}

TEST(Uuid, TextRoundTripAndLayout) {
    Uuid uuid;
    EXPECT_TRUE(uuid.isNull());
    uuid.parse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_FALSE(uuid.isNull());
    // Parsing accepts upper case and toString writes lower case.
    EXPECT_STREQ(uuid.toString().getString(), "6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    EXPECT_EQ(uuid.data1, 0x6ba7b810u);
    EXPECT_EQ(uuid.node[0], 0x00);
    EXPECT_EQ(uuid.node[5], 0xc8);

    Uuid bytes;
    bytes.bytes()[8] = 0x12;
    bytes.bytes()[9] = 0x34;
    // The fourth group prints byte 9 before byte 8.
    EXPECT_STREQ(bytes.toString().getString(), "00000000-0000-0000-3412-000000000000");

    Uuid copy;
    copy = uuid;
    EXPECT_TRUE(copy == uuid);
    EXPECT_EQ(copy.hash(), uuid.hash());
    // The hash is data1 XOR twice the OR of the three 16-bit groups.
    EXPECT_EQ(uuid.hash(), 0x6ba7b810u ^ (2u * (0x9dadu | 0x11d1u | 0x80b4u)));
    copy.clear();
    EXPECT_TRUE(copy.isNull());
}

TEST(Uuid, ParseFailures) {
    for (const char* text : {"6ba7b810-9dad-11d1-80b4", "", "not a uuid"}) {
        Uuid uuid;
        try {
            uuid.parse(text);
            FAIL() << text;
        } catch (const PlatformException& e) {
            // Every malformed text throws PlatformException kind 8, with the text quoted in the
            // message.
            EXPECT_EQ(e.getKind(), 8);
            EXPECT_EQ(std::string(e.getMessage()), "Invalid UUID \"" + std::string(text) + "\"");
        }
    }
}

TEST(Uuid, GeneratedIdentifiersAreRandomVersion4) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        Uuid uuid;
        uuid.generate();
        EXPECT_FALSE(uuid.isNull());
        // The top four bits of data3 carry the version, 4 for random identifiers.
        EXPECT_EQ(uuid.data3 >> 12, 4);
        // All 100 identifiers must differ, and each must survive a round trip through its text.
        EXPECT_TRUE(seen.insert(uuid.toString().getString()).second);
        Uuid parsed;
        parsed.parse(uuid.toString().getString());
        EXPECT_TRUE(parsed == uuid);
    }
}

TEST(CharBuffer, GrowthRules) {
    // A requested capacity of 0 still gives 2.
    CharBuffer zero(0);
    EXPECT_EQ(zero.capacity(), 2u);
    zero.append('a');
    EXPECT_EQ(zero.capacity(), 4u);  // 1 + 1 + 1 >= 2: max(2 * 2, 1 + 1)
    zero.append(int64_t{-123});
    zero.prepend('>');
    EXPECT_EQ(std::string(zero.data(), zero.length()), ">a-123");
    EXPECT_GT(zero.capacity(), zero.length());
    zero.toUpper();
    EXPECT_EQ(std::string(zero.data(), zero.length()), ">A-123");
    zero.set("xy", 2);
    EXPECT_EQ(std::string(zero.data(), zero.length()), "xy");

    // The whole "hello" is kept whatever the second argument.
    CharBuffer text("hello", 2);
    EXPECT_EQ(std::string(text.data(), text.length()), "hello");
    EXPECT_GT(text.capacity(), text.length());
    std::string big(5000, 'q');
    // A 5000-character append grows the capacity past 5005 at once.
    text.append(big.c_str());
    EXPECT_EQ(text.length(), 5005u);
    EXPECT_GT(text.capacity(), text.length());
}

}  // namespace

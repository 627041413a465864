/*
 * Tests symbol keys, symbols and the interning map across collation categories 0, 1 and 2:
 * category 2 stores a name upper-cased, 0 and 1 keep it as given, and any other category raises
 * SQL error -17. A SymbolKey carries a raw hash, a folded hash and a 64-bit map key; SymbolMap
 * hands out one shared RefPtr<Symbol> per name and category and keeps apart names that share a
 * key. Symbols compare exactly within one category and ignore case across categories.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SQL/Symbol.h"
#include "SQL/SymbolMap.h"
#include "Support/SqlErrorExpect.h"

namespace {

// One worked key: the text, its category and the three values expected of SymbolKey.
struct KeyCase {
    std::string text;
    int32_t collation;
    uint32_t rawHash;
    uint32_t foldedHash;
    uint64_t mapKey;
};

// The map key's low word is the category's flag (0x400 for 0, 0x800 for 1, 0x200 for 2, as the
// empty names show) ORed with the length, and its high word is the raw hash: "abc" in category 0
// gives 0x400 | 3 = 0x403 under 0x00018823. In categories 1 and 2 the raw hash equals the folded
// one.
TEST(SymbolKey, HashesAndMapKeysMatchTheWorkedExamples) {
    const KeyCase cases[] = {
        {"abc", 0, 0x00018823, 0x00010C03, 0x0001882300000403ull},
        {"abc", 2, 0x00010C03, 0x00010C03, 0x00010C0300000203ull},
        {"ABC", 1, 0x00010C03, 0x00010C03, 0x00010C0300000803ull},
        {"", 0, 0, 0, 0x400},
        {"", 1, 0, 0, 0x800},
        {"", 2, 0, 0, 0x200},
        // A high byte is sign-extended and left alone by the fold table.
        {"\xE9", 0, 0xFFFFFFE9, 0xFFFFFFE9, 0xFFFFFFE900000401ull},
        {"\xE9", 2, 0xFFFFFFE9, 0xFFFFFFE9, 0xFFFFFFE900000201ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " category " + std::to_string(c.collation));
        SymbolKey key(c.text.data(), c.text.size(), c.collation);
        EXPECT_EQ(key.rawHash, c.rawHash);
        EXPECT_EQ(key.foldedHash, c.foldedHash);
        EXPECT_EQ(key.mapKey, c.mapKey);
        EXPECT_EQ(key.length, c.text.size());
    }
}

TEST(SymbolKey, LongNamesShareBitsWithTheCategoryFlag) {
    std::string name(600, 'A');  // 600 = 0x258: bit 0x200 is already set
    // Category 0: 0x400 | 0x258 = 0x658.
    EXPECT_EQ(SymbolKey(name.data(), name.size(), 0).mapKey & 0xFFFFFFFF, 0x658u);
    // Category 2: 0x200 | 0x258 leaves 0x258, so the flag disappears into the length.
    EXPECT_EQ(SymbolKey(name.data(), name.size(), 2).mapKey & 0xFFFFFFFF, 0x258u);
}

// A category above the range and a negative one both fail, in the key and in interning alike.
TEST(SymbolKey, RefusesUnknownCollationCategories) {
    EXPECT_SQL_ERROR(SymbolKey("a", 1, 3), -17,
                     "Missing collation handler for collation category 3");
    EXPECT_SQL_ERROR(SymbolKey("a", 1, -1), -17,
                     "Missing collation handler for collation category -1");
    SymbolMap map;
    EXPECT_SQL_ERROR(map.intern("a", 1, 3), -17,
                     "Missing collation handler for collation category 3");
}

TEST(Symbol, StoresTextByCategory) {
    EXPECT_STREQ(Symbol::create("MixedCase", 0)->getName(), "MixedCase");
    EXPECT_STREQ(Symbol::create("MixedCase", 1)->getName(), "MixedCase");
    // Only category 2 upper-cases, and it leaves the high byte as it is.
    EXPECT_STREQ(Symbol::create("MixedCase_\xE9", 2)->getName(), "MIXEDCASE_\xE9");
    auto empty = Symbol::create("", 2);
    EXPECT_STREQ(empty->getName(), "");
    EXPECT_EQ(empty->getLength(), 0u);
}

struct EqualityCase {
    const char* left;
    int32_t leftCollation;
    const char* right;
    int32_t rightCollation;
    bool equal;
};

// Equality needs equal lengths; within one category the bytes must match exactly, and across
// categories case is ignored.
TEST(Symbol, EqualityComparesExactlyWithinACategoryAndCaselessAcross) {
    const EqualityCase cases[] = {
        {"abc", 0, "ABC", 2, true},  // different categories: case ignored
        {"abc", 0, "ABC", 1, true},
        {"abc", 1, "ABC", 1, false},  // same category: exact, even caseless
        {"abc", 1, "abc", 1, true},
        {"abc", 0, "abc", 0, true},
        {"abc", 0, "abd", 0, false},
        {"abc", 0, "abcd", 2, false},  // lengths differ
        {"count", 2, "COUNT", 0, true},
        {"count", 0, "COUNT", 0, false},
        {"", 0, "", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.left) + "/" + std::to_string(c.leftCollation) + " vs " +
                     c.right + "/" + std::to_string(c.rightCollation));
        auto left = Symbol::create(c.left, c.leftCollation);
        auto right = Symbol::create(c.right, c.rightCollation);
        // Checked in both directions, so the rule must hold whichever side comes first.
        EXPECT_EQ(*left == *right, c.equal);
        EXPECT_EQ(*right == *left, c.equal);
    }
}

// equals follows the symbol's own category: category 0 matches case exactly, while 1 and 2 ignore
// it; null text never matches.
TEST(Symbol, EqualsPlainText) {
    auto exact = Symbol::create("abc", 0);
    auto caseless = Symbol::create("abc", 1);
    auto upper = Symbol::create("abc", 2);
    EXPECT_TRUE(exact->equals("abc"));
    EXPECT_FALSE(exact->equals("ABC"));
    EXPECT_TRUE(caseless->equals("ABC"));
    EXPECT_TRUE(upper->equals("aBc"));
    EXPECT_FALSE(exact->equals(nullptr));
    EXPECT_FALSE(exact->equals("abcd", 4));
    // A different length is refused without looking at the text.
    EXPECT_FALSE(exact->equals("abc", 2));
    // The symbol's own text pointer is equal whatever the length.
    EXPECT_TRUE(exact->equals(exact->getName(), 99));
}

// nameLess orders bytes as unsigned values, so 'A' (0x41) sorts before 'b' (0x62) and a high byte
// after both.
TEST(Symbol, NameLessIsByteOrder) {
    auto a = Symbol::create("A", 0);
    auto b = Symbol::create("b", 0);
    auto high = Symbol::create("\xE9", 0);
    EXPECT_TRUE(a->nameLess(*b));
    EXPECT_FALSE(b->nameLess(*a));
    EXPECT_TRUE(b->nameLess(*high));  // bytes compare unsigned
}

// Category 2 folds both spellings into one symbol with an upper-cased name; category 0 keeps the
// spellings apart and yields a different object from category 2 even for the same text.
TEST(SymbolMap, InterningSharesNamesByCategory) {
    SymbolMap map;
    RefPtr<Symbol> upper1 = map.intern("abc", 3, 2);
    RefPtr<Symbol> upper2 = map.intern("ABC", 3, 2);
    EXPECT_EQ(upper1.get(), upper2.get());
    EXPECT_STREQ(upper1->getName(), "ABC");

    RefPtr<Symbol> exact1 = map.intern("abc", 3, 0);
    RefPtr<Symbol> exact2 = map.intern("ABC", 3, 0);
    RefPtr<Symbol> exact3 = map.intern("abc", 3, 0);
    EXPECT_NE(exact1.get(), exact2.get());
    EXPECT_EQ(exact1.get(), exact3.get());
    EXPECT_NE(exact1.get(), upper1.get());

    // Interning reads only the given length of the text.
    RefPtr<Symbol> prefix = map.intern("abcdef", 3, 0);
    EXPECT_EQ(prefix.get(), exact1.get());
}

TEST(SymbolMap, NamesUnderOneKeyStayApart) {
    // "Aa" and "@A" hash alike in category 0; a name of 1536 bytes has the
    // same key in categories 0 and 2, its length covering both flags.
    const std::string longName(1536, 'A');
    struct Pair {
        std::string first;
        std::string second;
        int32_t firstCollation;
        int32_t secondCollation;
    };
    const Pair pairs[] = {{"Aa", "@A", 0, 0}, {longName, longName, 0, 2}};
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.first.substr(0, 8));
        // Precondition: the pair really shares one map key, or the rest of the loop would prove
        // nothing.
        ASSERT_EQ(SymbolKey(pair.first.data(), pair.first.size(), pair.firstCollation).mapKey,
                  SymbolKey(pair.second.data(), pair.second.size(), pair.secondCollation).mapKey);
        SymbolMap map;
        RefPtr<Symbol> first = map.intern(pair.first.data(), pair.first.size(), pair.firstCollation);
        RefPtr<Symbol> second =
            map.intern(pair.second.data(), pair.second.size(), pair.secondCollation);
        // Equal keys still yield separate symbols, and each is found again by its own text and
        // category.
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(map.intern(pair.first.data(), pair.first.size(), pair.firstCollation).get(),
                  first.get());
        EXPECT_EQ(map.intern(pair.second.data(), pair.second.size(), pair.secondCollation).get(),
                  second.get());
        // The second symbol keeps its own category, not the first one's.
        EXPECT_EQ(second->getCollation(), pair.secondCollation);
    }
}

TEST(SymbolMap, ManyNamesKeepTheirSymbols) {
    // More names than a statement usually holds: the table grows on the way.
    SymbolMap map;
    std::vector<RefPtr<Symbol>> made;
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "column_" + std::to_string(i);
        // Categories cycle 0, 1, 2 by index.
        made.push_back(map.intern(name.data(), name.size(), i % 3));
    }
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "column_" + std::to_string(i);
        // A second intern returns the first object for each name; the name is upper-cased only in
        // category 2.
        RefPtr<Symbol>& again = map.intern(name.data(), name.size(), i % 3);
        ASSERT_EQ(again.get(), made[static_cast<size_t>(i)].get()) << name;
        EXPECT_STREQ(again->getName(), i % 3 == 2 ? ("COLUMN_" + std::to_string(i)).c_str()
                                                  : name.c_str());
        EXPECT_EQ(again->referenceCount(), 3);  // the map's two and ours
    }
    // After clear, the vector holds the only reference.
    map.clear();
    EXPECT_EQ(made.back()->referenceCount(), 1);
}

// A symbol outlives the map that made it for as long as a RefPtr holds it.
TEST(SymbolMap, ClearKeepsSymbolsThatOthersHold) {
    RefPtr<Symbol> kept;
    {
        SymbolMap map;
        kept = map.intern("orders", 6, 2);
        map.intern("dropped", 7, 2);
        EXPECT_EQ(kept->referenceCount(), 3);  // bucket, the map's extra reference, ours
        map.clear();
        EXPECT_EQ(kept->referenceCount(), 1);
    }
    // The name is stored upper-cased as category 2, and it equals a category 0 symbol of
    // lower-case text because the categories differ.
    EXPECT_STREQ(kept->getName(), "ORDERS");
    EXPECT_TRUE(*kept == *Symbol::create("orders", 0));
}

}  // namespace

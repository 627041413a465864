/*
 * Checks the builtin symbol table: every entry has collation 0, and the names rise strictly in
 * strcmp order, which also makes them unique; 163 are expected. It also shows how builtins compare
 * with parsed symbols by name and category, and that a RefPtr raises and restores a builtin's
 * reference count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "SQL/BuiltinSymbols.h"

namespace {

TEST(BuiltinSymbols, ThereAre163DistinctConstantsInByteOrder) {
    std::set<std::string> names;
    std::string previous;
    for (int32_t i = 0; i < builtinNameCount; ++i) {
        Symbol& symbol = builtinSymbol(static_cast<BuiltinName>(i));
        EXPECT_EQ(symbol.getCollation(), 0);
        std::string name = symbol.getName();
        if (i > 0) {
            // Strict strcmp order puts the empty name first and places SUBSTRING_INDEX before
            // SUBSTR_INDEX, because 'I' (0x49) sorts below '_' (0x5F).
            EXPECT_LT(std::strcmp(previous.c_str(), name.c_str()), 0) << name;
        }
        previous = name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 163u);
    for (const char* name : {"ATAN", "ATAN2", "MAX", "MAXVALUE", "SUBSTR", "SUBSTRING",
                             "SUBSTRING_INDEX", "SUBSTR_INDEX", "", "_RECORD_TRANSACTIONID"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

TEST(BuiltinSymbols, CompareWithParsedNamesByCategory) {
    Symbol& count = builtinSymbol(BuiltinName::Count);
    EXPECT_STREQ(count.getName(), "COUNT");
    // A lowercase "count" equals COUNT only at collation 2, while uppercase "COUNT" equals it even
    // at collation 0.
    EXPECT_TRUE(count == *Symbol::create("count", 2));
    EXPECT_FALSE(count == *Symbol::create("count", 0));
    EXPECT_TRUE(count == *Symbol::create("COUNT", 0));

    Symbol& empty = builtinSymbol(BuiltinName::Empty);
    EXPECT_EQ(empty.getLength(), 0u);
    EXPECT_EQ(empty.getKey().mapKey, 0x400u);
    EXPECT_TRUE(empty == *Symbol::create("", 0));
    EXPECT_TRUE(empty.equals("", 0));
    EXPECT_STREQ(builtinSymbol(BuiltinName::RecordId).getName(), "_RECORD_ID");
}

TEST(BuiltinSymbols, CountedReferencesComeAndGo) {
    Symbol& dual = builtinSymbol(BuiltinName::Dual);
    int32_t before = dual.referenceCount();
    {
        // The held reference lasts until the end of the block, and the count must return to its
        // earlier value.
        RefPtr<Symbol> held(&dual);
        EXPECT_EQ(dual.referenceCount(), before + 1);
    }
    EXPECT_EQ(dual.referenceCount(), before);
}

}  // namespace

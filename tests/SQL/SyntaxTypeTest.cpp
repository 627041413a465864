/*
 * Pins the node-kind table: the display names, a few fixed enumerator values, the default category
 * of each kind and the number of kinds in each category. A final check walks SyntaxTypeTable.inc
 * row by row against the KELVO_SYNTAX_TYPES list, comparing name, text and category. Because that
 * check is positional, any reordering of the kind list changes values and fails there.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "SQL/Syntax.h"
#include "SQL/SyntaxType.h"

namespace {

// Display names may hold spaces and symbols, and they can differ only in case ("merge" and
// "Merge"). Two kinds share "Rename Table". The kind's number is streamed on failure.
TEST(SyntaxType, DisplayNamesByKind) {
    const std::map<SyntaxType, std::string> cases = {
        {SyntaxType::AddField, "Add field"},
        {SyntaxType::Name, "Name"},
        {SyntaxType::Blank397, " "},
        {SyntaxType::Invalid, "<invalid>"},
        {SyntaxType::ResolveHandle, "resolve & handle ..."},
        {SyntaxType::InputOutputParameter, "Input/Output Parameter"},
        {SyntaxType::SetDebugSync, "set debug_sync"},
        {SyntaxType::Merge85, "merge"},
        {SyntaxType::Merge141, "Merge"},
        {SyntaxType::Min405, "min"},
        {SyntaxType::Table213, "Table"},
        {SyntaxType::RenameTable3, "Rename Table"},
        {SyntaxType::RenameTable13, "Rename Table"},
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ(getSyntaxTypeName(type), name) << toUnderlying(type);
    // These values are fixed numbers, and Invalid is always the last kind.
    EXPECT_EQ(toUnderlying(SyntaxType::Name), 142);
    EXPECT_EQ(toUnderlying(SyntaxType::Invalid), SyntaxTypeCount - 1);
    EXPECT_EQ(toUnderlying(SyntaxType::RowValueTuple), 530);
    EXPECT_EQ(toUnderlying(SyntaxType::DerivedTable), 215);
}

// Each kind is counted once, so the counts add up to SyntaxTypeCount: 92+30+44+6+6+404 = 582. That
// makes Invalid kind 581.
TEST(SyntaxType, DefaultCategoriesCoverTheKindRanges) {
    // Kinds per category as the category table lists them.
    std::map<int32_t, int> counts;
    for (int32_t kind = 0; kind < SyntaxTypeCount; ++kind)
        ++counts[toUnderlying(defaultSyntaxCategory(static_cast<SyntaxType>(kind)))];
    EXPECT_EQ(counts,
              (std::map<int32_t, int>{{0, 92}, {1, 30}, {2, 44}, {3, 6}, {4, 6}, {5, 404}}));

    const std::map<SyntaxType, SyntaxCategory> cases = {
        {SyntaxType::AutocommitOn, SyntaxCategory::SessionSetting},
        {SyntaxType::Float, SyntaxCategory::DataType},
        {SyntaxType::Count, SyntaxCategory::Aggregate},
        {SyntaxType::Commit, SyntaxCategory::Transaction},
        {SyntaxType::Function220, SyntaxCategory::Other},
        {SyntaxType::Truncate, SyntaxCategory::Ddl},
        {SyntaxType::CreateFunction, SyntaxCategory::Ddl},
        {SyntaxType::SetRoleActive, SyntaxCategory::SessionSetting},
        {SyntaxType::Number, SyntaxCategory::Other},
    };
    // The single-type constructor takes its category from defaultSyntaxCategory, which is read
    // back through getCategory as an integer.
    for (const auto& [type, category] : cases) {
        Syntax node(type);
        EXPECT_EQ(node.getCategory(), toUnderlying(category)) << getSyntaxTypeName(type);
    }
}

}  // namespace

namespace {

// Every kind as the node-kind table first numbered them: the list is
// positional, so a moved or swapped entry shows up here.
TEST(SyntaxType, EveryKindKeepsItsFirstNameTextAndCategory) {
    // The field order must match the order of the values in each row of SyntaxTypeTable.inc, which
    // fills the array by aggregate initialization.
    struct Row {
        int32_t value;
        const char* enumerator;
        const char* text;
        int32_t category;
    };
    static const Row rows[] = {
#include "SyntaxTypeTable.inc"
    };
// Each macro entry expands to its stringified name, so enumerators holds the names in list order.
// Indexing it by row.value relies on the entry at position i having value i.
#define KELVO_SYNTAX_ENUMERATOR_TEXT(name, text, category) #name,
    static const char* const enumerators[] = {KELVO_SYNTAX_TYPES(KELVO_SYNTAX_ENUMERATOR_TEXT)};
#undef KELVO_SYNTAX_ENUMERATOR_TEXT
    // ASSERT stops the test on a size mismatch, before the loop can index enumerators out of
    // range.
    ASSERT_EQ(std::size(rows), static_cast<size_t>(SyntaxTypeCount));
    for (const Row& row : rows) {
        // Every failure inside the loop reports the kind's value.
        SCOPED_TRACE(row.value);
        const auto type = static_cast<SyntaxType>(row.value);
        EXPECT_STREQ(enumerators[row.value], row.enumerator);
        EXPECT_STREQ(getSyntaxTypeName(type), row.text);
        EXPECT_EQ(toUnderlying(defaultSyntaxCategory(type)), row.category);
    }
}

}  // namespace

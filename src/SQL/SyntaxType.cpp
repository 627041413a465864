// The names and categories of the syntax-tree node kinds.
#include "SQL/SyntaxType.h"

namespace {

// Display names, indexed by kind.
constexpr const char* syntaxTypeNames[SyntaxTypeCount] = {
#define KELVO_SYNTAX_NAME(name, text, category) text,
    KELVO_SYNTAX_TYPES(KELVO_SYNTAX_NAME)
#undef KELVO_SYNTAX_NAME
};

// Default categories, indexed by kind.
constexpr SyntaxCategory syntaxTypeCategories[SyntaxTypeCount] = {
#define KELVO_SYNTAX_CATEGORY(name, text, category) SyntaxCategory::category,
    KELVO_SYNTAX_TYPES(KELVO_SYNTAX_CATEGORY)
#undef KELVO_SYNTAX_CATEGORY
};

}  // namespace

const char* getSyntaxTypeName(int32_t type) noexcept {
    return syntaxTypeNames[static_cast<uint32_t>(type)];
}

const char* getSyntaxTypeName(SyntaxType type) noexcept {
    return getSyntaxTypeName(toUnderlying(type));
}

SyntaxCategory defaultSyntaxCategory(SyntaxType type) noexcept {
    return syntaxTypeCategories[static_cast<uint32_t>(toUnderlying(type))];
}

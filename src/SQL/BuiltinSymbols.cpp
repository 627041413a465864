// The 163 built-in name Symbols, made once from the one list of their texts.
#include "SQL/BuiltinSymbols.h"

#include <cstring>
#include <new>

namespace {

constexpr const char* builtinTexts[builtinNameCount] = {"",
#define KELVO_BUILTIN_TEXT(identifier, text) text,
                                                        KELVO_BUILTIN_NAMES(KELVO_BUILTIN_TEXT)
#undef KELVO_BUILTIN_TEXT
};

// Storage for the constants; never destroyed, so exit-time code may still use them.
struct BuiltinTable {
    alignas(Symbol) unsigned char storage[builtinNameCount][sizeof(Symbol)];

    BuiltinTable() {
        for (int32_t i = 0; i < builtinNameCount; ++i) {
            const char* text = builtinTexts[i];
            SymbolKey key(text, std::strlen(text), SymbolCollationExact);
            new (storage[i]) Symbol(key, text, SymbolAllocation::Static);
        }
    }

    Symbol& at(int32_t index) noexcept {
        return *std::launder(reinterpret_cast<Symbol*>(storage[index]));
    }
};

BuiltinTable& builtinTable() noexcept {
    static BuiltinTable table;  // trivially destructible: the symbols are never destroyed
    return table;
}

}  // namespace

Symbol& builtinSymbol(BuiltinName name) noexcept {
    return builtinTable().at(static_cast<int32_t>(name));
}

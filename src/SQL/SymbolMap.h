// Per-parse interning of names: equal names of one parse share one Symbol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "SQL/Symbol.h"

class SymbolMap {
public:
    SymbolMap() = default;
    ~SymbolMap() { clear(); }

    SymbolMap(const SymbolMap&) = delete;
    SymbolMap& operator=(const SymbolMap&) = delete;

    // The bucket slot holding the symbol of this name, created on first use.
    // The slot stays valid until the next insertion into the same bucket:
    // copy the reference at once. Throws SQL error -17 for a bad collation.
    RefPtr<Symbol>& intern(const char* text, size_t length, int32_t collation);

    // Gives back both references the map holds on every symbol it created.
    void clear() noexcept;

private:
    // mapKey -> the symbols of that key in creation order; each symbol also
    // carries one extra reference taken when the map created it.
    std::map<uint64_t, std::vector<RefPtr<Symbol>>> buckets;
};

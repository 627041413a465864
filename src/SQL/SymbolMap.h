// Per-parse interning of names: equal names of one parse share one Symbol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "SQL/Symbol.h"

class SymbolMap {
public:
    SymbolMap() noexcept;
    ~SymbolMap() { clear(); }

    SymbolMap(const SymbolMap&) = delete;
    SymbolMap& operator=(const SymbolMap&) = delete;

    // The slot holding the symbol of this name, created on first use. The
    // slot stays valid until the next name is created: copy the reference at
    // once. Throws SqlCode::InternalError for a bad collation.
    RefPtr<Symbol>& intern(const char* text, size_t length, int32_t collation);

    // Gives back both references the map holds on every symbol it created.
    void clear() noexcept;

private:
    // One symbol under its lookup key. Names whose keys are equal (a hash
    // collision, or a long name whose length covers the category flag) take
    // separate slots.
    struct Slot {
        uint64_t mapKey = 0;
        RefPtr<Symbol> symbol;  // null: the slot is free
    };

    // A statement names few things: most parses never leave the inline slots.
    static constexpr size_t inlineSlotCount = 32;

    void grow();

    Slot inlineSlots[inlineSlotCount];  // the table until it outgrows them
    std::unique_ptr<Slot[]> heapSlots;  // the table once it has
    Slot* slots;                        // the table in use: inlineSlots or heapSlots
    size_t mask = inlineSlotCount - 1;  // table size - 1 (a power of two)
    size_t used = 0;                    // slots holding a symbol
};

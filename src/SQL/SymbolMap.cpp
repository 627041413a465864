// SymbolMap: per-parse interning of names in an open-addressed table.
#include "SQL/SymbolMap.h"

#include <utility>

namespace {

// Fibonacci hashing: the multiply spreads every bit of the key (its hash,
// length and flag) into the top bits, which pick the slot.
inline size_t slotIndex(uint64_t mapKey, size_t mask) noexcept {
    const uint64_t mixed = mapKey * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(mixed >> 32) & mask;
}

}  // namespace

SymbolMap::SymbolMap() noexcept : slots(inlineSlots) {}

RefPtr<Symbol>& SymbolMap::intern(const char* text, size_t length, int32_t collation) {
    SymbolKey key(text, length, collation);
    size_t index = slotIndex(key.mapKey, mask);
    for (;; index = (index + 1) & mask) {
        Slot& slot = slots[index];
        if (!slot.symbol)
            break;
        if (slot.mapKey == key.mapKey && slot.symbol->matchesKey(key, text))
            return slot.symbol;
    }
    // Keep the table at most half full, so that probes stay short.
    if (2 * (used + 1) > mask + 1) {
        grow();
        index = slotIndex(key.mapKey, mask);
        while (slots[index].symbol)
            index = (index + 1) & mask;
    }
    Slot& slot = slots[index];
    slot.symbol = Symbol::create(key, text);
    slot.symbol->addRef();  // the map's extra reference, given back by clear()
    slot.mapKey = key.mapKey;
    ++used;
    return slot.symbol;
}

void SymbolMap::grow() {
    const size_t size = 2 * (mask + 1);
    auto larger = std::make_unique<Slot[]>(size);
    for (size_t i = 0; i <= mask; ++i) {
        if (!slots[i].symbol)
            continue;
        size_t index = slotIndex(slots[i].mapKey, size - 1);
        while (larger[index].symbol)
            index = (index + 1) & (size - 1);
        larger[index].mapKey = slots[i].mapKey;
        larger[index].symbol = std::move(slots[i].symbol);
    }
    heapSlots = std::move(larger);
    slots = heapSlots.get();
    mask = size - 1;
}

void SymbolMap::clear() noexcept {
    for (size_t i = 0; i <= mask; ++i) {
        if (RefPtr<Symbol>& symbol = slots[i].symbol) {
            symbol->release();
            symbol.reset();
        }
    }
    heapSlots.reset();
    slots = inlineSlots;
    mask = inlineSlotCount - 1;
    used = 0;
}

// SymbolMap: per-parse interning of names.
#include "SQL/SymbolMap.h"

RefPtr<Symbol>& SymbolMap::intern(const char* text, size_t length, int32_t collation) {
    SymbolKey key(text, length, collation);
    auto entry = buckets.lower_bound(key.mapKey);
    if (entry == buckets.end() || entry->first != key.mapKey)
        entry = buckets.emplace_hint(entry, key.mapKey, std::vector<RefPtr<Symbol>>());
    auto& bucket = entry->second;
    for (auto& slot : bucket)
        if (slot->matchesKey(key, text))
            return slot;
    bucket.push_back(RefPtr<Symbol>::adopt(new Symbol(key, text)));
    bucket.back()->addRef();  // the map's extra reference, given back by clear()
    return bucket.back();
}

void SymbolMap::clear() noexcept {
    for (auto& [mapKey, bucket] : buckets)
        for (auto& slot : bucket)
            slot->release();
    buckets.clear();
}

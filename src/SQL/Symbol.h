// Interned SQL names: the text of a name with its collation category and two
// hashes computed once, so that names compare by key before any text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Foundation/RefObject.h"
#include "Foundation/RefPtr.h"

// How a name is stored and compared.
enum SymbolCollation : int32_t {
    SymbolCollationExact = 0,          // stored unchanged, compared byte for byte
    SymbolCollationCaseless = 1,       // stored unchanged, ASCII case-insensitive
    SymbolCollationCaselessUpper = 2,  // stored folded to upper case, ASCII case-insensitive
};

enum class SymbolAllocation : int32_t {
    Heap = 0,      // the symbol owns a heap copy of its text
    Static = 1,    // the text is constant program data, never freed
    Embedded = 2,  // the text follows the symbol in the symbol's own heap block
};

// Upper-case fold table: every byte maps to itself except a-z to A-Z.
// Constant data, so it is ready before any symbol is built.
inline constexpr std::array<unsigned char, 256> symbolFoldTable = [] {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - ('a' - 'A') : i);
    return table;
}();

// Rotate-and-xor hash of bytes, each byte sign-extended.
uint32_t symbolHash(const char* text, size_t length) noexcept;
uint32_t symbolFoldedHash(const char* text, size_t length) noexcept;

// Lookup identity of a name.
struct SymbolKey {
    uint64_t length = 0;      // bytes of the name, without terminator
    uint32_t foldedHash = 0;  // hash over the folded bytes
    uint32_t rawHash = 0;     // hash over the bytes as stored
    uint64_t mapKey = 0;      // rawHash << 32 | length | the collation's key flag
    int32_t collation = 0;    // SymbolCollation

    SymbolKey() = default;
    // Throws SqlCode::InternalError for a collation other than 0, 1 and 2.
    SymbolKey(const char* text, size_t length, int32_t collation);
};

class Symbol final : public RefObject {
public:
    Symbol(const char* text, size_t length, int32_t collation);
    Symbol(const SymbolKey& key, const char* text);
    // A constant: points at the text without copying; allocation must be Static.
    Symbol(const SymbolKey& key, const char* constantText, SymbolAllocation allocationFlag);
    ~Symbol() override;

    Symbol(const Symbol&) = delete;
    Symbol& operator=(const Symbol&) = delete;

    // A new heap symbol of the NUL-terminated text; the holder owns its first reference.
    static RefPtr<Symbol> create(const char* text, int32_t collation);
    // The same for a key already computed over the key's length of text; the
    // text need not be terminated there. One heap block holds symbol and text.
    static RefPtr<Symbol> create(const SymbolKey& key, const char* text);

    // Symbols made by create share their block with their text: free it whole.
    static void operator delete(void* memory) noexcept { ::operator delete(memory); }

    const char* getName() const noexcept { return name; }
    size_t getLength() const noexcept { return static_cast<size_t>(key.length); }
    int32_t getCollation() const noexcept { return key.collation; }
    const SymbolKey& getKey() const noexcept { return key; }

    // Compares with plain text under the symbol's collation.
    bool equals(const char* text, size_t n) const;
    bool equals(const char* text) const;

    // Bucket test of interning: same category, same folded hash, equal text.
    bool matchesKey(const SymbolKey& other, const char* text) const;

    // Same category: exact; different categories: ASCII case-insensitive.
    bool operator==(const Symbol& other) const noexcept;

    // strcmp order of the names.
    bool nameLess(const Symbol& other) const noexcept;

private:
    // Copies the name into storage of key.length + 1 bytes the caller provides.
    Symbol(const SymbolKey& key, const char* text, char* storage) noexcept;

    void copyName(const char* text) noexcept;

    SymbolKey key;         // lookup identity
    char* name = nullptr;  // NUL-terminated text of key.length bytes
    SymbolAllocation allocation = SymbolAllocation::Heap;  // who owns name
};

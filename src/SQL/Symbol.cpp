// Symbol: an interned SQL name with its collation and hashes.
#include "SQL/Symbol.h"

#include <cstring>
#include <new>

#include "Foundation/Error.h"
#include "Foundation/SQLError.h"

namespace {

// Key flag of each collation category, OR'ed into the low half of mapKey.
constexpr uint64_t collationKeyFlag[] = {0x400, 0x800, 0x200};

constexpr bool isSupportedCollation(int32_t collation) noexcept {
    return collation >= 0 && collation <= 2;
}

// Marked noreturn, so the default case of equals can end in it with no return after the switch.
[[noreturn]] void missingCollation(int32_t collation) {
    throw SQLEngine::SQLError(SqlCode::InternalError,
                              "Missing collation handler for collation category %d", collation);
}

// One hash step rotates h left by 5 bits and then XORs in the byte sign-extended to 32 bits, so
// bytes 0x80 and above also flip the upper 24 bits. For example, h = 0 with 'A' gives 0x41, and
// then 'B' gives 0x820 ^ 0x42 = 0x862.
inline uint32_t mix(uint32_t h, unsigned char byte) noexcept {
    uint32_t extended = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(byte)));
    return ((h << 5) | (h >> 27)) ^ extended;
}

inline unsigned char asciiUpper(unsigned char c) noexcept {
    return symbolFoldTable[c];
}

// _strnicmp over ASCII letters: equal when the first n bytes match ignoring
// case, stopping early at a NUL both sides share.
bool asciiCaselessEqual(const char* a, const char* b, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = asciiUpper(static_cast<unsigned char>(a[i]));
        unsigned char cb = asciiUpper(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
    return true;
}

}  // namespace

uint32_t symbolHash(const char* text, size_t length) noexcept {
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i)
        h = mix(h, static_cast<unsigned char>(text[i]));
    return h;
}

// These are the same steps over case-folded bytes, so names differing only in ASCII case, such as
// "abc" and "ABC", get equal hashes.
uint32_t symbolFoldedHash(const char* text, size_t length) noexcept {
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i)
        h = mix(h, asciiUpper(static_cast<unsigned char>(text[i])));
    return h;
}

SymbolKey::SymbolKey(const char* text, size_t length, int32_t collation)
    : length(length), collation(collation) {
    foldedHash = symbolFoldedHash(text, length);
    // CaselessUpper names are stored folded by copyName, so their raw hash is the folded hash and
    // is not computed a second time.
    rawHash = collation == SymbolCollationCaselessUpper ? foldedHash : symbolHash(text, length);
    // The length goes in unmasked: 512 or more shares bits with the flags.
    mapKey = (static_cast<uint64_t>(rawHash) << 32) | this->length;
    // The collation is checked before it indexes collationKeyFlag. For example, length 3 under
    // collation 1 ends with 3 | 0x800 = 0x803 in the low half of mapKey.
    if (!isSupportedCollation(collation))
        missingCollation(collation);
    mapKey |= collationKeyFlag[collation];
}

Symbol::Symbol(const char* text, size_t length, int32_t collation) : key(text, length, collation) {
    name = new char[length + 1];
    copyName(text);
}

Symbol::Symbol(const SymbolKey& key, const char* text) : key(key) {
    name = new char[key.length + 1];
    copyName(text);
}

// name points at the caller's constant text, which is never written or freed here, so that text
// must outlive the symbol.
Symbol::Symbol(const SymbolKey& key, const char* constantText, SymbolAllocation allocationFlag)
    : key(key), name(const_cast<char*>(constantText)), allocation(allocationFlag) {
    ASSERT(allocationFlag == SymbolAllocation::Static);
}

Symbol::Symbol(const SymbolKey& key, const char* text, char* storage) noexcept
    : key(key), name(storage), allocation(SymbolAllocation::Embedded) {
    copyName(text);
}

// Only Heap names are freed here: Static text belongs to the program, and Embedded text goes with
// the symbol's own block.
Symbol::~Symbol() {
    if (allocation == SymbolAllocation::Heap)
        delete[] name;
}

RefPtr<Symbol> Symbol::create(const char* text, int32_t collation) {
    return create(SymbolKey(text, std::strlen(text), collation), text);
}

RefPtr<Symbol> Symbol::create(const SymbolKey& key, const char* text) {
    // Symbol and name share one block, with the name starting right after the object, and Symbol's
    // operator delete frees both at once.
    void* block = ::operator new(sizeof(Symbol) + static_cast<size_t>(key.length) + 1);
    char* storage = static_cast<char*>(block) + sizeof(Symbol);
    return RefPtr<Symbol>::adopt(::new (block) Symbol(key, text, storage));
}

void Symbol::copyName(const char* text) noexcept {
    size_t length = getLength();
    if (length == 0) {
        name[0] = 0;
        return;
    }
    if (key.collation == SymbolCollationCaselessUpper) {
        for (size_t i = 0; i < length; ++i)
            name[i] = static_cast<char>(asciiUpper(static_cast<unsigned char>(text[i])));
        name[length] = 0;
        return;
    }
    // Callers pass text whose NUL stands at position length; stop at an earlier one.
    size_t copied = strnlen(text, length);
    std::memcpy(name, text, copied);
    // Zero-fills from the first NUL through the terminator, so name[length] is always 0. For
    // example, length 5 with text "ab" copies 2 bytes and clears positions 2 to 5.
    std::memset(name + copied, 0, length + 1 - copied);
}

bool Symbol::equals(const char* text, size_t n) const {
    if (text == name)
        return true;
    if (!text || n != getLength())
        return false;
    switch (key.collation) {
    case SymbolCollationCaseless:
    case SymbolCollationCaselessUpper:
        // Both caseless categories compare by folding each byte, which also matches
        // CaselessUpper's stored upper-case text against mixed-case input.
        return asciiCaselessEqual(text, name, n);
    case SymbolCollationExact:
        return std::strncmp(text, name, n) == 0;
    default:
        missingCollation(key.collation);
    }
}

bool Symbol::equals(const char* text) const {
    return text && equals(text, std::strlen(text));
}

bool Symbol::matchesKey(const SymbolKey& other, const char* text) const {
    // Compares foldedHash rather than rawHash, because foldedHash is equal for names differing
    // only in case, and the text comparison then settles the match.
    return other.collation == key.collation && other.foldedHash == key.foldedHash &&
           equals(text, static_cast<size_t>(other.length));
}

bool Symbol::operator==(const Symbol& other) const noexcept {
    if (this == &other)
        return true;
    if (key.length != other.key.length || key.foldedHash != other.key.foldedHash)
        return false;
    // Across categories the names compare caseless, so an Exact "id" equals a Caseless "ID".
    if (key.collation != other.key.collation)
        return asciiCaselessEqual(name, other.name, getLength());
    if (key.rawHash != other.key.rawHash)
        return false;
    return std::strncmp(name, other.name, getLength()) == 0;
}

bool Symbol::nameLess(const Symbol& other) const noexcept {
    return std::strcmp(name, other.name) < 0;
}

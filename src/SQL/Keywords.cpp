#include "SQL/Keywords.h"

#include <array>
#include <bit>
#include <cstring>

#include "SQL/grammar/SQLGrammar.h"

namespace kelsql::parser {

namespace {

using Token = Parser::token;

struct Word {
    const char* text;  // upper case
    int length;
    WordKind kind;
    int token;
};

constexpr Word words[] = {
#define KELVO_KEYWORD_ENTRY(text, token) {text, sizeof(text) - 1, WordKind::Keyword, Token::TOK_##token},
    KELVO_SQL_KEYWORDS(KELVO_KEYWORD_ENTRY)
#undef KELVO_KEYWORD_ENTRY
#define KELVO_CLIENT_WORD_ENTRY(text, token) {text, sizeof(text) - 1, WordKind::ClientWord, Token::TOK_##token},
    KELVO_SQL_CLIENT_WORDS(KELVO_CLIENT_WORD_ENTRY)
#undef KELVO_CLIENT_WORD_ENTRY
    {"VIEWDEF", 7, WordKind::ViewWord, Token::TOK_VIEWDEF},
};
constexpr int wordCount = static_cast<int>(sizeof(words) / sizeof(words[0]));

constexpr int longestWord() {
    int longest = 0;
    for (const Word& word : words)
        longest = word.length > longest ? word.length : longest;
    return longest;
}
constexpr int longestLength = longestWord();
static_assert(longestLength <= maxKeywordLength);

// A word character with bit 5 set: letters fold to lower case, and no two
// other word characters (digits, _ # $ &) meet, so equal folds mean equal
// characters but for letter case.
constexpr uint64_t folded(char c) {
    return static_cast<unsigned char>(c) | 0x20u;
}
constexpr uint64_t foldBits = 0x2020202020202020ull;

// The first eight characters, folded, one a byte, the first in the low byte.
constexpr uint64_t headKey(const char* text, int length) {
    uint64_t key = 0;
    for (int i = 0; i < length && i < 8; ++i)
        key |= folded(text[i]) << (8 * i);
    return key;
}

// The keys below are built by loads of the byte order the table assumes.
static_assert(std::endian::native == std::endian::little);

uint64_t load64(const char* p) noexcept {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The bytes of a word's first min(length, 8) characters, by length.
constexpr std::array<uint64_t, 9> headMasks = {
    0, 0xFFull, 0xFFFFull, 0xFFFFFFull, 0xFFFFFFFFull, 0xFFFFFFFFFFull, 0xFFFFFFFFFFFFull,
    0xFFFFFFFFFFFFFFull, ~0ull};

// headKey of a word in the text by one load (every word the scanner meets
// comes through here: no branch on its length).
uint64_t wordKey(const char* text, int length) noexcept {
    const uint64_t mask = headMasks[static_cast<size_t>(length < 8 ? length : 8)];
    return (load64(text) | foldBits) & mask;
}

// Open addressing, about a third full, in 16 KiB (a larger table shares the
// first-level cache with the automaton worse than it saves probes): most
// words, keywords or not, are decided by their home slot.
constexpr int slotBits = 10;
constexpr uint32_t slotCount = 1u << slotBits;
static_assert(wordCount * 2 < static_cast<int>(slotCount));

constexpr uint32_t homeSlot(uint64_t key, int length) {
    return static_cast<uint32_t>(((key + static_cast<uint64_t>(length)) * 0x9E3779B97F4A7C15ull) >>
                                 (64 - slotBits));
}

// What a look-up needs of a word, in one 16-byte slot.
struct Slot {
    uint64_t key;     // headKey of the word
    int8_t length;    // 0 when empty
    WordKind kind;
    int16_t token;
    int16_t word;     // index into words, for the characters after the eighth
};
static_assert(longestLength < 128);

// An empty slot answers what a word that is no keyword is.
constexpr Slot emptySlot = {0, 0, WordKind::Identifier, static_cast<int16_t>(Token::TOK_IDENTIFIER), -1};

constexpr std::array<Slot, slotCount> buildSlots() {
    std::array<Slot, slotCount> slots{};
    for (Slot& slot : slots)
        slot = emptySlot;
    for (int i = 0; i < wordCount; ++i) {
        const uint64_t key = headKey(words[i].text, words[i].length);
        uint32_t at = homeSlot(key, words[i].length);
        while (slots[at].length != 0)
            at = (at + 1) & (slotCount - 1);
        slots[at] = {key, static_cast<int8_t>(words[i].length), words[i].kind,
                     static_cast<int16_t>(words[i].token), static_cast<int16_t>(i)};
    }
    return slots;
}
constexpr std::array<Slot, slotCount> slots = buildSlots();

// The characters after the first eight, eight at a time (the last load
// overlaps the one before; both texts are longer than eight).
bool sameTail(const char* word, const char* text, int length) noexcept {
    int i = 8;
    for (; i + 8 < length; i += 8) {
        if ((load64(text + i) | foldBits) != (load64(word + i) | foldBits))
            return false;
    }
    return (load64(text + length - 8) | foldBits) == (load64(word + length - 8) | foldBits);
}

// Past the home slot, and words longer than eight that may share their key
// (CURRENT_DATE, CURRENT_TIME).
WordMatch probe(const char* text, int length, uint64_t key, uint32_t at) noexcept {
    for (;; at = (at + 1) & (slotCount - 1)) {
        const Slot& slot = slots[at];
        if (slot.length == 0)
            return {slot.kind, slot.token};
        if (slot.key == key && slot.length == length &&
            (length <= 8 || sameTail(words[slot.word].text, text, length)))
            return {slot.kind, slot.token};
    }
}

}  // namespace

WordMatch lookUpWord(const char* text, int length) noexcept {
    if (length <= 0 || length > longestLength)
        return {emptySlot.kind, emptySlot.token};
    const uint64_t key = wordKey(text, length);
    const uint32_t at = homeSlot(key, length);
    const Slot& home = slots[at];
    // Keyword or not is the coin every word tosses: choose without a branch,
    // and leave the rare cases to the probe.
    const bool match = (home.key == key) & (home.length == length);
    if (match ? length > 8 : home.length != 0)
        return probe(text, length, key, at);
    const Slot& found = match ? home : emptySlot;
    return {found.kind, found.token};
}

}  // namespace kelsql::parser

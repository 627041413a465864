#include "SQL/Keywords.h"

#include <array>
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

constexpr unsigned char upperCase(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
}

// Open addressing, at most half full: a look-up probes little more than once.
constexpr int slotBits = 10;
constexpr uint32_t slotCount = 1u << slotBits;
static_assert(wordCount * 2 < static_cast<int>(slotCount));

// The slot of a word from its length and its first two and last two bytes,
// so that a look-up costs the same for a long identifier as for a short one.
constexpr uint32_t homeSlot(const char* text, int length) {
    const uint32_t key = upperCase(text[0]) | upperCase(text[length > 1 ? 1 : 0]) << 8 |
                         upperCase(text[length - 1]) << 16 |
                         (upperCase(text[length > 1 ? length - 2 : 0]) ^ static_cast<uint32_t>(length)) << 24;
    return (key * 2654435761u) >> (32 - slotBits);
}

constexpr std::array<int16_t, slotCount> buildSlots() {
    std::array<int16_t, slotCount> slots{};
    for (int16_t& slot : slots)
        slot = -1;
    for (int i = 0; i < wordCount; ++i) {
        uint32_t slot = homeSlot(words[i].text, words[i].length);
        while (slots[slot] >= 0)
            slot = (slot + 1) & (slotCount - 1);
        slots[slot] = static_cast<int16_t>(i);
    }
    return slots;
}
constexpr std::array<int16_t, slotCount> slots = buildSlots();

bool sameWord(const Word& word, const char* text, int length) noexcept {
    if (word.length != length)
        return false;
    for (int i = 0; i < length; ++i) {
        if (upperCase(text[i]) != static_cast<unsigned char>(word.text[i]))
            return false;
    }
    return true;
}

}  // namespace

WordMatch lookUpWord(const char* text, int length) noexcept {
    if (length <= 0 || length > longestLength)
        return {};
    for (uint32_t slot = homeSlot(text, length); slots[slot] >= 0; slot = (slot + 1) & (slotCount - 1)) {
        const Word& word = words[slots[slot]];
        if (sameWord(word, text, length))
            return {word.kind, word.token};
    }
    return {};
}

}  // namespace kelsql::parser

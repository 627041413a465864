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

// A word character with bit 5 set: letters fold to lower case, and no two
// other word characters (digits, _ # $ &) meet, so equal folds mean equal
// characters but for letter case.
constexpr uint64_t folded(char c) {
    return static_cast<unsigned char>(c) | 0x20u;
}

// The first eight characters, folded, one a byte (unrolled: every word
// the scanner meets comes through here).
constexpr uint64_t headKey(const char* text, int length) {
    uint64_t key = 0;
    switch (length < 8 ? length : 8) {
    case 8:
        key |= folded(text[7]) << 56;
        [[fallthrough]];
    case 7:
        key |= folded(text[6]) << 48;
        [[fallthrough]];
    case 6:
        key |= folded(text[5]) << 40;
        [[fallthrough]];
    case 5:
        key |= folded(text[4]) << 32;
        [[fallthrough]];
    case 4:
        key |= folded(text[3]) << 24;
        [[fallthrough]];
    case 3:
        key |= folded(text[2]) << 16;
        [[fallthrough]];
    case 2:
        key |= folded(text[1]) << 8;
        [[fallthrough]];
    case 1:
        key |= folded(text[0]);
        break;
    default:
        break;
    }
    return key;
}

// Open addressing, at most half full: a look-up probes little more than once.
constexpr int slotBits = 10;
constexpr uint32_t slotCount = 1u << slotBits;
static_assert(wordCount * 2 < static_cast<int>(slotCount));

constexpr uint32_t homeSlot(uint64_t key, int length) {
    return static_cast<uint32_t>(((key + static_cast<uint64_t>(length)) * 0x9E3779B97F4A7C15ull) >>
                                 (64 - slotBits));
}

struct Slot {
    uint64_t key;     // headKey of the word
    int16_t word;     // index into words; -1 when empty
    int16_t length;
};

constexpr std::array<Slot, slotCount> buildSlots() {
    std::array<Slot, slotCount> slots{};
    for (Slot& slot : slots)
        slot = {0, -1, 0};
    for (int i = 0; i < wordCount; ++i) {
        const uint64_t key = headKey(words[i].text, words[i].length);
        uint32_t at = homeSlot(key, words[i].length);
        while (slots[at].word >= 0)
            at = (at + 1) & (slotCount - 1);
        slots[at] = {key, static_cast<int16_t>(i), static_cast<int16_t>(words[i].length)};
    }
    return slots;
}
constexpr std::array<Slot, slotCount> slots = buildSlots();

// The characters after the first eight.
bool sameTail(const Word& word, const char* text, int length) noexcept {
    for (int i = 8; i < length; ++i) {
        if (folded(text[i]) != folded(word.text[i]))
            return false;
    }
    return true;
}

}  // namespace

WordMatch lookUpWord(const char* text, int length) noexcept {
    if (length <= 0 || length > longestLength)
        return {};
    const uint64_t key = headKey(text, length);
    for (uint32_t at = homeSlot(key, length); slots[at].word >= 0; at = (at + 1) & (slotCount - 1)) {
        const Slot& slot = slots[at];
        if (slot.key == key && slot.length == length) {
            const Word& word = words[slot.word];
            if (length <= 8 || sameTail(word, text, length))
                return {word.kind, word.token};
        }
    }
    return {};
}

}  // namespace kelsql::parser

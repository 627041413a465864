/*
 * Checks the library's UTF-8 routines against ICU and against fixed cases. It covers strict
 * validation of whole buffers and of split pieces, lenient decoding and counting, code-point
 * comparison, reversal, UTF-16 to UTF-8 conversion, and root-locale case mapping and caseless
 * comparison. Exhaustive loops cover every one- to three-byte input and a grid of four-byte ones,
 * so any disagreement with ICU's strict conversion fails at the first differing value. The last
 * test runs the same case-mapping calls on four threads at once and expects every call to give the
 * same answer.
 */
#include <gtest/gtest.h>

#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/StringClass.h"
#include "Foundation/Utf8Validator.h"

namespace {

// ICU's strict conversion: an ill-formed sequence is an error.
bool icuAccepts(const unsigned char* bytes, int32_t length) {
    // Four input bytes give at most four UTF-16 units, so 8 is enough; only the status is used.
    UChar out[8];
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(out, 8, &written, reinterpret_cast<const char*>(bytes), length, &status);
    return U_SUCCESS(status);
}

TEST(Utf8, ValidationAgreesWithIcuOverAllShortSequences) {
    unsigned char bytes[3];
    for (int length = 1; length <= 3; ++length) {
        // There are 256, 65536 and 16777216 values for lengths 1 to 3; byte i takes bits 8*i of n.
        const uint32_t total = 1u << (8 * length);
        for (uint32_t n = 0; n < total; ++n) {
            for (int i = 0; i < length; ++i)
                bytes[i] = static_cast<unsigned char>(n >> (8 * i));
            ASSERT_EQ(String::isValidUtf8(length, reinterpret_cast<const char*>(bytes)),
                      icuAccepts(bytes, length))
                << "length " << length << " value " << std::hex << n;
        }
    }
}

TEST(Utf8, FourByteSequencesAgreeWithIcu) {
    // The trails sit on each side of the continuation range 0x80–0xBF and of the 0x8F/0x90 and
    // 0x9F/0xA0 edges, which decide validity after F0 and F4 leads.
    const unsigned char trails[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    unsigned char bytes[4];
    // Leads F5 to FF are included; they are never valid.
    for (int lead = 0xF0; lead <= 0xFF; ++lead)
        for (unsigned char b1 : trails)
            for (unsigned char b2 : trails)
                for (unsigned char b3 : trails) {
                    bytes[0] = static_cast<unsigned char>(lead);
                    bytes[1] = b1;
                    bytes[2] = b2;
                    bytes[3] = b3;
                    ASSERT_EQ(String::isValidUtf8(4, reinterpret_cast<const char*>(bytes)),
                              icuAccepts(bytes, 4));
                }
}

TEST(Utf8, ValidationEdgeCases) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"\xC0\x80", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xE2\x82", false},
        {"\x80", false},
        {"\xF0\x9F\x98\x80", true},
        {"", true},
        {"a\xC3\xA9z", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xEF\xBF\xBF", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String::isValidUtf8(c.bytes.size(), c.bytes.data()), c.valid) << c.bytes;
        // The String member must agree with the static form.
        EXPECT_EQ(String(c.bytes.size(), c.bytes.data()).isValidUtf8(), c.valid);
    }
}

// A sequence may continue in the next piece; every split point of each text
// gives the same answer as the whole, and empty pieces change nothing.
TEST(Utf8, ValidationAcrossPieces) {
    const std::pair<std::string, bool> texts[] = {
        {"\xF0\x9F\x98\x80", true}, {"a\xC3\xA9\xE2\x82\xAC", true},
        {"\xE2\x82", false},        {"\xED\xA0\x80", false},
        {"\xC0\x80", false},        {"\xF4\x90\x80\x80", false},
    };
    for (const auto& [text, valid] : texts) {
        for (size_t split = 0; split <= text.size(); ++split) {
            // A fresh validator for each split, so no state carries over between splits.
            Utf8Validator validator;
            validator.feed(text.data(), split);
            validator.feed("", 0);
            validator.feed(text.data() + split, text.size() - split);
            EXPECT_EQ(validator.finish(), valid) << split;
        }
    }
}

TEST(Utf8, LenientDecoding) {
    // Lenient: an invalid byte counts as one character.
    EXPECT_EQ(String::utf8Length(3, "\x61\xFF\x62"), 3);
    EXPECT_EQ(String::utf8Length(7, "a\xC3\xA9\xF0\x9F\x98\x80"), 3);
    // A cut sequence counts once.
    EXPECT_EQ(String::utf8Length(3, "\xE2\x82z"), 2);
    const char* text =
        "\xFF"
        "b";
    const char* cursor = text;
    // An invalid byte gives -1 and moves the cursor past only that byte.
    EXPECT_EQ(String::decodeUtf8Char(&cursor), -1);
    EXPECT_EQ(cursor, text + 1);
    EXPECT_EQ(String::decodeUtf8Char(&cursor), 'b');
    cursor = "\xC3\xA9";
    EXPECT_EQ(String::decodeUtf8Char(&cursor), 0xE9);
    cursor = "\xC3\xA9\xC3\x9F";
    EXPECT_EQ(String::nextCharUpper(&cursor), 0xC9);
    EXPECT_EQ(String::nextCharUpper(&cursor), 0xDF);  // sharp s has no simple upper case
    // Counts bytes for the first 2 characters: a (1) plus é (2) is 3. A count past the end stops
    // at the terminator.
    EXPECT_EQ(String::utf8ByteLength(2,
                                     "a\xC3\xA9"
                                     "b"),
              3u);
    EXPECT_EQ(String::utf8ByteLength(9, "a\xC3\xA9"), 3u);
    EXPECT_EQ(String::utf8ByteLengthOfText("a\xC3\xA9"), 3u);
    EXPECT_EQ(String::countCodePoints("a\xC3\xA9\xF0\x9F\x98\x80"), 3);
}

TEST(Utf8, CompareByCodePoint) {
    // A prefix gives ±1. Differing code points give their difference, as 0xE9 - 'e' shows.
    EXPECT_EQ(String::compareUtf8(2, "ab", 3, "abc"), 1);
    EXPECT_EQ(String::compareUtf8(3, "abc", 2, "ab"), -1);
    EXPECT_LT(String::compareUtf8(2, "ab", 2, "ac"), 0);
    EXPECT_EQ(String::compareUtf8(2, "ab", 2, "ab"), 0);
    // Code point order, not UTF-16 order: U+FFFF sorts before U+10000.
    EXPECT_LT(String::compareUtf8(3, "\xEF\xBF\xBF", 4, "\xF0\x90\x80\x80"), 0);
    EXPECT_EQ(String::compareUtf8(2, "\xC3\xA9", 1, "e"), 0xE9 - 'e');
}

TEST(Utf8, ReverseKeepsSequences) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"\x61\xC3\xA9\x62", "\x62\xC3\xA9\x61"},
        {"a\xE2\x82\xAC"
         "b",
         "b\xE2\x82\xAC"
         "a"},
        {"\xF0\x9F\x98\x80"
         "x\xC3\xA9",
         "\xC3\xA9x\xF0\x9F\x98\x80"},
        {"", ""},
        {"z", "z"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        // Reverses by character, so multibyte sequences keep their byte order.
        String::reverseUtf8(text.data(), text.size());
        EXPECT_EQ(text, c.out);
    }
}

TEST(Utf8, Utf16UnitsAgreeWithIcu) {
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF)
            continue;  // written alone, unpaired: no reference form
        const uint16_t units[1] = {static_cast<uint16_t>(unit)};
        char ours[4];
        const size_t n = String::utf16ToUtf8(1, units, ours);
        char icu[8];
        int32_t icuLength = 0;
        UErrorCode status = U_ZERO_ERROR;
        const UChar u = static_cast<UChar>(unit);
        u_strToUTF8(icu, sizeof icu, &icuLength, &u, 1, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        ASSERT_EQ(std::string(ours, n), std::string(icu, static_cast<size_t>(icuLength))) << unit;
        // The length-only function must predict the bytes the conversion writes.
        ASSERT_EQ(String::utf8LengthOfUtf16(1, units), n);
    }
    const uint16_t surrogate[] = {0xD83D};
    char out[4];
    // A lone surrogate is still written as three bytes.
    EXPECT_EQ(String::utf16ToUtf8(1, surrogate, out), 3u);
    EXPECT_EQ(std::string(out, 3), "\xED\xA0\xBD");
}

TEST(CaseMapping, RootLocale) {
    const struct {
        const char* text;
        // Modes as the cases show: 0 maps to upper case, 1 to lower case, and any other value
        // gives an empty result.
        int mode;
        const char* expected;
    } cases[] = {
        {"abc", 0, "ABC"},
        {"stra\xC3\x9F"
         "e",
         0, "STRASSE"},
        {"\xC3\x84"
         "B",
         1,
         "\xC3\xA4"
         "b"},
        {"\xCE\xA3\xCE\x91\xCE\xA3", 1, "\xCF\x83\xCE\xB1\xCF\x82"},  // final sigma
        {"i", 0, "I"},                                                // no Turkish rules
        {"abc", 2, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        const String mapped = String::caseMap(c.text, c.mode);
        EXPECT_STREQ(mapped.getString(), c.expected) << c.text;
        // The stored length must match the terminated text.
        EXPECT_EQ(mapped.length(), strlen(c.expected));
    }
}

TEST(CaseMapping, CountedFormReportsTheFullLength) {
    char small[4];
    const char* source =
        "stra\xC3\x9F"
        "e";
    // Returns the full length needed (7, since ß becomes SS) even when the buffer of 4 is too
    // small.
    const size_t needed = String::caseMapUtf8(source, small, strlen(source), sizeof small, 0);
    EXPECT_EQ(needed, 7u);
    std::vector<char> exact(needed);
    EXPECT_EQ(String::caseMapUtf8(source, exact.data(), strlen(source),
                                  static_cast<int>(exact.size()), 0),
              7u);
    EXPECT_EQ(std::string(exact.data(), 7), "STRASSE");
    // A span that cuts a character is extended to its end.
    char out[8];
    // Length 2 cuts é, so the span grows to 3 bytes.
    EXPECT_EQ(String::caseMapUtf8("a\xC3\xA9z", out, 2, sizeof out, 0), 3u);
    EXPECT_EQ(std::string(out, 3), "A\xC3\x89");
    EXPECT_EQ(String::caseMapUtf8("abc", out, 3, sizeof out, 5), 0u);
}

TEST(CaseMapping, EqualsIgnoreCase) {
    EXPECT_TRUE(String("abc").equalsIgnoreCase("ABC"));
    EXPECT_FALSE(String("\xC3\xA9").equalsIgnoreCase("e"));
    // Canonically equivalent forms, e plus combining acute against é, compare equal; the counted
    // form gives false for the same pair.
    EXPECT_TRUE(String::equalsIgnoreCase("e\xCC\x81", "\xC3\xA9"));
    EXPECT_TRUE(String::equalsIgnoreCase("E\xCC\x81", "\xC3\xA9"));
    EXPECT_FALSE(String::equalsIgnoreCase(3, "e\xCC\x81", "\xC3\xA9"));
    // The counted form compares only the first 3 bytes of the first text with all of the second.
    EXPECT_TRUE(String::equalsIgnoreCase(3, "aBcdef", "AbC"));
    EXPECT_FALSE(String::equalsIgnoreCase(3, "abc", "abcd"));
    EXPECT_TRUE(String().equalsIgnoreCase(""));
    EXPECT_FALSE(String().equalsIgnoreCase("a"));
    // A null text compares as empty.
    EXPECT_TRUE(String::equalsIgnoreCase(nullptr, ""));
    EXPECT_FALSE(String::equalsIgnoreCase(nullptr, "x"));
    EXPECT_TRUE(String::equalsIgnoreCase(0, nullptr, ""));
    EXPECT_TRUE(String::equalsIgnoreCase("TRUE", "true"));
}

// Each thread opens its own case maps and collators.
TEST(CaseMapping, ThreadsUseTheirOwnIcuObjects) {
    std::vector<std::thread> threads;
    // One failure slot per thread, so no counter is written by two threads.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 200; ++i) {
                if (!String::caseMap("stra\xC3\x9F"
                                     "e",
                                     0)
                         .equals("STRASSE"))
                    ++failures[t];
                if (!String::equalsIgnoreCase("Stra\xC3\x9F"
                                              "e",
                                              "STRA\xC3\x9F"
                                              "E"))
                    ++failures[t];
                char out[16];
                if (String::caseMapUtf8("abc", out, 3, sizeof out, 0) != 3)
                    ++failures[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int count : failures)
        EXPECT_EQ(count, 0);
}

}  // namespace

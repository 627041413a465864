// The lead and trail bytes of a code page, as the converter its text goes
// through reads them: the lead bytes against ICU's own list of starters, the
// trail bytes against each code page's published ranges.

#include "Foundation/CodePageBytes.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <initializer_list>
#include <utility>

namespace {

using Ranges = std::initializer_list<std::pair<int, int>>;

// A table of 256 from inclusive byte ranges.
std::vector<bool> bytesIn(Ranges ranges) {
    std::vector<bool> table(256, false);
    for (const auto& [first, last] : ranges)
        for (int c = first; c <= last; ++c)
            table[static_cast<size_t>(c)] = true;
    return table;
}

std::vector<bool> asVector(const bool (&table)[256]) {
    return std::vector<bool>(table, table + 256);
}

// The bytes ICU's converter lists as starting a character of two or more.
std::vector<bool> startersOf(const char* codeset) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(codeset, &status);
    EXPECT_TRUE(U_SUCCESS(status)) << codeset;
    UBool starters[256] = {};
    ucnv_getStarters(converter, starters, &status);
    ucnv_close(converter);
    EXPECT_TRUE(U_SUCCESS(status)) << codeset;
    std::vector<bool> table(256, false);
    for (int c = 0; c < 256; ++c)
        table[static_cast<size_t>(c)] = starters[c];
    return table;
}

TEST(CodePageBytesTest, TablesAreTheConvertersReading) {
    const struct {
        const char* codeset;
        Ranges trails;
    } pages[] = {
        // Shift_JIS as the converter has it: lead bytes to 0xFC (the IBM
        // and NEC extensions, such as FA 5C and FA 7C).
        {"SHIFT_JIS", {{0x40, 0x7e}, {0x80, 0xfc}}},
        {"GBK", {{0x40, 0x7e}, {0x80, 0xfe}}},
        {"BIG5", {{0x40, 0x7e}, {0xa1, 0xfe}}},
        // Four-byte characters carry digits second.
        {"GB18030", {{0x30, 0x39}, {0x40, 0x7e}, {0x80, 0xfe}}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.codeset);
        const CodePageBytes bytes = CodePageBytes::ofCodeset(page.codeset);
        EXPECT_TRUE(bytes.asciiTrails);
        EXPECT_EQ(asVector(bytes.lead), startersOf(page.codeset));
        EXPECT_EQ(asVector(bytes.trail), bytesIn(page.trails));
    }
    // Nothing to step over: every byte of a character is above 127.
    for (const char* codeset : {"UTF-8", "ISO-8859-1", "EUC-JP", "no-such-codeset"}) {
        SCOPED_TRACE(codeset);
        const CodePageBytes bytes = CodePageBytes::ofCodeset(codeset);
        EXPECT_FALSE(bytes.asciiTrails);
        EXPECT_EQ(asVector(bytes.lead), std::vector<bool>(256, false));
        EXPECT_EQ(asVector(bytes.trail), std::vector<bool>(256, false));
    }
}

}  // namespace

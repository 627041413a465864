/*
 * Checks String's printf-style formatting against expected text, including the Windows length
 * prefixes I64, I32 and I, and %p printed as 16 uppercase hex digits. Further tests cover results
 * that outgrow the stack buffer and arguments that point into the target string itself. They also
 * cover appending, failures raised as PlatformException of kind 1, and the brace-style formatArgs
 * family. In the tests here, an empty result leaves the string null.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "Foundation/Exception.h"
#include "Foundation/StringClass.h"

namespace {

// Each case formats lazily inside the loop, and its name is streamed with any failure so a broken
// row is easy to find.
struct FormatCase {
    const char* name;
    std::function<String()> format;
    const char* expected;
};

TEST(StringFormat, PrintfTableWithWindowsLengthPrefixes) {
    // %p pads to 16 digits even for a null pointer. In "%%I64d" the doubled percent is a literal,
    // so the I64d after it is plain text. In the star-width case, the width 5 is taken from the
    // argument list.
    const FormatCase cases[] = {
        {"I64d min", [] { return String::fromFormat("%I64d", INT64_MIN); }, "-9223372036854775808"},
        {"I64d max", [] { return String::fromFormat("%I64d", INT64_MAX); }, "9223372036854775807"},
        {"I64u max", [] { return String::fromFormat("%I64u", UINT64_MAX); },
         "18446744073709551615"},
        {"I64x", [] { return String::fromFormat("%I64x", UINT64_C(0xFEDCBA9876543210)); },
         "fedcba9876543210"},
        {"I64X padded", [] { return String::fromFormat("%016I64X", UINT64_C(0xABC)); },
         "0000000000000ABC"},
        {"I64d width", [] { return String::fromFormat("[%-6I64d]", int64_t{42}); }, "[42    ]"},
        {"Iu size_t", [] { return String::fromFormat("%Iu", SIZE_MAX); }, "18446744073709551615"},
        {"I32d", [] { return String::fromFormat("%I32d", -7); }, "-7"},
        {"p", [] { return String::fromFormat("%p", reinterpret_cast<void*>(0x12345abcULL)); },
         "0000000012345ABC"},
        {"p null", [] { return String::fromFormat("<%p>", static_cast<void*>(nullptr)); },
         "<0000000000000000>"},
        {"p high", [] { return String::fromFormat("%p", reinterpret_cast<void*>(~0ULL)); },
         "FFFFFFFFFFFFFFFF"},
        {"mixed",
         [] {
             return String::fromFormat("%s:%d %I64u%% %Iu %.2f %c", "a", -3, uint64_t{5}, size_t{6},
                                       2.345, 'z');
         },
         "a:-3 5% 6 2.35 z"},
        {"percent before I", [] { return String::fromFormat("%%I64d %d", 1); }, "%I64d 1"},
        {"star width", [] { return String::fromFormat("[%*I64d]", 5, int64_t{-1}); }, "[   -1]"},
        {"no conversions", [] { return String::fromFormat("Input parsing"); }, "Input parsing"},
    };
    for (const FormatCase& c : cases)
        EXPECT_STREQ(c.format().getString(), c.expected) << c.name;
}

TEST(StringFormat, EmptyResultIsNull) {
    String s("old");
    // Formatting to an empty result drops the old text and leaves no block at all.
    s.format("%s", "");
    EXPECT_TRUE(s.isNull());
    EXPECT_EQ(s.length(), 0u);
}

TEST(StringFormat, StackAndHeapBoundary) {
    // 1024 bytes fit the stack buffer; 1025 and more take the growth path.
    for (size_t length : {size_t{2}, size_t{1023}, size_t{1024}, size_t{1025}, size_t{1638},
                          size_t{1639}, size_t{4196}, size_t{100000}}) {
        String s;
        // Width length - 1 right-justifies "x" in that many columns and "|" adds one more. So
        // length 2 gives "x|", and length 1025 gives 1023 columns ending in "x", then "|".
        s.format("%*s|", static_cast<int>(length - 1), "x");
        ASSERT_EQ(s.length(), length);
        EXPECT_EQ(s.getString()[length - 2], 'x');
        EXPECT_EQ(s.getString()[length - 1], '|');
        // The terminator must sit right after the last byte, and strlen checks that no NUL appears
        // inside.
        EXPECT_EQ(s.getString()[length], '\0');
        EXPECT_EQ(strlen(s.getString()), length);
    }
}

TEST(StringFormat, ArgumentMayBeTheStringItself) {
    String s(std::string(1500, 'a').c_str());
    // Both arguments point into s's own block, so format must read them before it replaces that
    // block. 1500 + 1500 gives 3000.
    s.format("%s%s", s.getString(), s.getString());
    EXPECT_EQ(s.length(), 3000u);
    EXPECT_EQ(std::string(s.getString()), std::string(3000, 'a'));
    s = "short";
    s.format("[%s]", s.getString());
    EXPECT_STREQ(s.getString(), "[short]");
}

TEST(StringFormat, AppendFormat) {
    String s("n=");
    s.appendFormat("%I64d,%Iu", int64_t{-5}, size_t{7});
    EXPECT_STREQ(s.getString(), "n=-5,7");
    String empty;
    // appendFormat on a null string gives just the formatted text.
    empty.appendFormat("%s", "x");
    EXPECT_STREQ(empty.getString(), "x");
}

TEST(StringFormat, EncodingErrorFailsInsteadOfLooping) {
    // A wide character that the C locale cannot encode.
    const wchar_t wide[] = {static_cast<wchar_t>(0x100), 0};
    // Width 0 keeps the output small, while width 2000 pushes it past the 1024-byte stack buffer,
    // so the encoding error is checked on both paths.
    for (int width : {0, 2000}) {
        try {
            String::fromFormat("%*s%ls", width, "", wide);
            FAIL() << "no exception";
        } catch (const PlatformException& e) {
            EXPECT_EQ(e.getKind(), 1);
            EXPECT_STREQ(e.getMessage(), "string encoding error");
        }
    }
}

TEST(StringFormat, NullFormatIsAnEncodingError) {
    String s;
    try {
        // A null format is reported the same way as an encoding error.
        s.format(nullptr);
        FAIL() << "no exception";
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.getKind(), 1);
        EXPECT_STREQ(e.getMessage(), "string encoding error");
    }
}

TEST(StringFormat, BraceFormatting) {
    String s;
    // The expected text follows std::format rules. ">5" right-aligns in 5 columns, ".2f" rounds to
    // two places, and "#x" adds the 0x prefix.
    s.formatArgs("{} {:>5} {:.2f} {:#x}", 42, "ab", 3.14159, 255);
    EXPECT_STREQ(s.getString(), "42    ab 3.14 0xff");
    s.appendFormatArgs("/{}", std::string("tail"));
    EXPECT_STREQ(s.getString(), "42    ab 3.14 0xff/tail");
    // Beyond the 500 inline bytes of the formatting buffer.
    s.formatArgs("{:>600}", "end");
    EXPECT_EQ(s.length(), 600u);
    // Right-aligned in 600 columns, "end" fills the last three, starting at 600 - 3 = 597.
    EXPECT_STREQ(s.getString() + 597, "end");
    s.formatArgs("{}", "");
    EXPECT_TRUE(s.isNull());
}

}  // namespace

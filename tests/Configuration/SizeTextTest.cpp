// Size texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Configuration/Configuration.h"
#include "Foundation/Exception.h"
#include "RecordingConfiguration.h"

namespace {

// A number in decimal, 0x hex or leading-0 octal, with an optional K, M or G in either case
// multiplying it by 2^10, 2^20 or 2^30. For example, 0x10K is 16 × 1024 = 16384. 17179869183G is
// (2^34 − 1) × 2^30, which is just under 2^64.
TEST(SizeTextTest, Accepted) {
    const struct {
        const char* text;
        uint64_t expected;
    } cases[] = {
        {"0", 0},
        {"10K", 10240},
        {"10k", 10240},
        {"1m", 1048576},
        {"3M", 3145728},
        {"2G", 2147483648ULL},
        {"2g", 2147483648ULL},
        {"0x10", 16},
        {"010", 8},
        {"0x10K", 16384},
        {"17179869183G", 17179869183ULL << 30},
        {"9223372036854775807", 9223372036854775807ULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Configuration::parseSize(c.text), c.expected);
    }
}

// Each refusal throws PlatformException. The size checks (empty, negative, too large after
// scaling) share one kind, and the integer conversion's own failures share another. 17179869184G
// is 2^34 × 2^30 = 2^64, which is too large.
TEST(SizeTextTest, Refused) {
    const struct {
        const char* text;
        int kind;
        const char* message;
    } cases[] = {
        {nullptr, 13, "empty string provided for size"},
        {"", 13, "empty string provided for size"},
        {"K", 1, "cannot convert empty string to integer"},
        {"-1", 13, "size -1 is negative"},
        {"-1K", 13, "size -1K is negative"},
        {"17179869184G", 13, "size 17179869184G is too large"},
        {"12Q", 1, "invalid string to integer conversion of 'Q'"},
        {"1.5K", 1, "invalid string to integer conversion of '.'"},
        {"99999999999999999999", 1, "string to integer conversion is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        try {
            Configuration::parseSize(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const PlatformException& e) {
            EXPECT_EQ(e.getKind(), c.kind);
            EXPECT_STREQ(e.getMessage(), c.message);
        }
    }
}

// A size row's text: a bad one is the user's mistake, reported with the
// row's name, and gives 0.
TEST(SizeTextTest, RowValue) {
    // sizeValue catches the parse failure, reports it with the text and the row's name, and
    // returns 0. A valid text is scaled as parseSize does it.
    RecordingConfiguration config;
    EXPECT_EQ(config.sizeValue(RecordingConfiguration::Size, "2K"), 2048u);
    EXPECT_EQ(config.sizeValue(RecordingConfiguration::Size, "1x"), 0u);
    EXPECT_EQ(config.sizeValue(RecordingConfiguration::Size, "-1"), 0u);
    EXPECT_EQ(config.errors,
              (std::vector<std::string>{
                  "invalid size \"1x\" for --size: invalid string to integer conversion of 'x'",
                  "invalid size \"-1\" for --size: size -1 is negative"}));
}

}  // namespace

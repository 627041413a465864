/*
 * Pins down what the Util helpers visibly do: base64 and hex conversion, CRC-32, bounded
 * formatting, text-to-number conversion, power-of-ten scaling, rounding, time parsing, clocks and
 * system queries. Failures are checked through failureOf, which catches the PlatformException a
 * helper throws and returns its message, and its kind when asked, so each case compares the exact
 * text. Death tests confirm that a broken precondition ends the process with exit code 127 and a
 * FATAL message instead of throwing. The clock test sets the time zone to UTC and then puts back
 * the zone that was in force before.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include "Foundation/Exception.h"
#include "Foundation/Stream.h"
#include "Foundation/Util.h"

namespace {

// Runs f and returns the message of the PlatformException it throws, storing the exception's kind
// through kind when that pointer is non-null. A call that throws nothing yields the marker <no
// exception>, so an EXPECT_EQ on the message fails and shows that text. Exceptions of other types
// propagate.
template <typename F>
std::string failureOf(F f, int* kind = nullptr) {
    try {
        f();
    } catch (const PlatformException& e) {
        if (kind)
            *kind = e.getKind();
        return e.getMessage();
    }
    return "<no exception>";
}

// Views C text as the byte pointer the Util APIs take. The terminating NUL is not counted, so
// callers pass strlen or an explicit size.
const uint8_t* bytes(const char* text) {
    return reinterpret_cast<const uint8_t*>(text);
}

// Each pair is checked in both directions. Inputs of zero to six bytes cover every padding length:
// one leftover byte gives two pad characters, two leftover bytes give one, and three give none.
TEST(UtilBase64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_STREQ(Util::toBase64(bytes(plain), strlen(plain)).getString(), encoded);
        EXPECT_STREQ(Util::fromBase64(bytes(encoded), strlen(encoded)).getString(), plain);
    }
    // The bytes include NUL and high-bit values. The decoded length of 4 and the memcmp show that
    // a leading zero byte does not cut the result short, which a string comparison could not show.
    const uint8_t binary[] = {0x00, 0xFF, 0x10, 0x80};
    const String encoded = Util::toBase64(binary, sizeof binary);
    EXPECT_STREQ(encoded.getString(), "AP8QgA==");
    const String decoded = Util::fromBase64(bytes(encoded.getString()), encoded.length());
    ASSERT_EQ(decoded.length(), 4u);
    EXPECT_EQ(memcmp(decoded.getString(), binary, 4), 0);
}

TEST(UtilBase64, BadTextFails) {
    // Rejected inputs: a length that is not a multiple of four, a character outside the alphabet,
    // a leading blank, padding with no data, and an embedded newline. Each one throws with kind
    // 26.
    for (const char* text : {"Zm9", "Zm9v!A==", " Zm9", "====", "Zm\n9v"}) {
        int kind = 0;
        EXPECT_EQ(failureOf([&] { Util::fromBase64(bytes(text), strlen(text)); }, &kind),
                  "Failed to convert from base64")
            << text;
        EXPECT_EQ(kind, 26);
    }
}

TEST(UtilHex, ConversionsAndErrors) {
    const uint8_t data[] = {0x0A, 0xFF};
    // Each byte becomes two digits in the case the flag chooses, so 0x0A prints as 0a or 0A.
    EXPECT_STREQ(Util::toHex(2, data, false).getString(), "0aff");
    EXPECT_STREQ(Util::toHex(2, data, true).getString(), "0AFF");
    // A zero count gives a null String, not an empty one.
    EXPECT_TRUE(Util::toHex(0, data, true).isNull());
    Stream stream;
    // The three appends write 0AFF, then nothing, then ff: a zero count writes nothing, and case
    // is chosen on each call.
    Util::appendHex(&stream, 2, data, true);
    Util::appendHex(&stream, 0, data, true);
    Util::appendHex(&stream, 1, data + 1, false);
    EXPECT_STREQ(stream.toString().getString(), "0AFFff");
    uint8_t out[2] = {};
    // Decoding accepts either case; four digits fill the two bytes of out.
    Util::hexToBytes(4, "0aFf", out);
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0xFF);
    // The String overload sizes its result from the text, so six digits become three bytes.
    EXPECT_EQ(Util::hexToBytes(String("c0FFee")).length(), 3u);
    // The odd length is rejected before out is written, so the null destination is never used.
    EXPECT_EQ(failureOf([] { Util::hexToBytes(3, "abc", nullptr); }),
              "Unable to convert hex string into hex as it is an odd length 3");
    EXPECT_EQ(failureOf([] { Util::hexToBytes(String("abc")); }),
              "Unable to convert hex string into hex as it is an odd length 3");
    int kind = 0;
    EXPECT_EQ(failureOf([] { Util::fromHex('g'); }, &kind), "Invalid hex character 'g'");
    EXPECT_EQ(kind, 26);
    // compareHex ignores case and returns the difference of the first unequal digit values, so 0a
    // against 0f gives 10 - 15 = -5. When one string is a prefix of the other, the longer one
    // compares as greater by 1.
    EXPECT_EQ(Util::compareHex("0aff", "0AFF"), 0);
    EXPECT_EQ(Util::compareHex("0b", "0a"), 1);
    EXPECT_EQ(Util::compareHex("0a", "0f"), -5);
    EXPECT_EQ(Util::compareHex("0a1", "0a"), 1);
    EXPECT_EQ(Util::compareHex("0a", "0a1"), -1);
    // A non-hex character throws instead of being compared as a character.
    EXPECT_EQ(failureOf([] { Util::compareHex("0x", "00"); }), "Invalid hex character 'x'");
}

TEST(UtilCrc32, CheckValues) {
    EXPECT_EQ(Util::crc32(bytes("123456789"), 9), 0xCBF43926u);
    EXPECT_EQ(Util::crc32(bytes(""), 0), 0u);
    EXPECT_EQ(Util::crc32(bytes("The quick brown fox jumps over the lazy dog"), 43), 0x414FA339u);
    // In pieces, as over the segments of a stream.
    uint32_t crc = 0xFFFFFFFFu;
    // crc32Update carries the running register without the final inversion. The caller therefore
    // seeds 0xFFFFFFFF and XORs the result once at the end, and a zero-length piece leaves the
    // register unchanged.
    crc = Util::crc32Update(crc, bytes("1234"), 4);
    crc = Util::crc32Update(crc, bytes(""), 0);
    crc = Util::crc32Update(crc, bytes("56789"), 5);
    EXPECT_EQ(crc ^ 0xFFFFFFFFu, 0xCBF43926u);
}

TEST(UtilFormat, BoundedFormatting) {
    // Six bytes hold five characters plus the NUL, so -1234 fits exactly and 123456 does not.
    char buffer[6];
    // %I64d is read as a 64-bit specifier; the return value is the character count without the
    // NUL.
    EXPECT_EQ(Util::snprintf(buffer, sizeof buffer, "%I64d", int64_t{-1234}), 5);
    EXPECT_STREQ(buffer, "-1234");
    int kind = 0;
    // Overflow throws with kind 1 instead of truncating.
    EXPECT_EQ(failureOf([&] { Util::snprintf(buffer, sizeof buffer, "%s", "123456"); }, &kind),
              "destination buffer too small, string was truncated");
    EXPECT_EQ(kind, 1);
    // snprintfTruncate keeps the first five characters, terminates the buffer and returns -1
    // instead of throwing.
    EXPECT_EQ(Util::snprintfTruncate(buffer, sizeof buffer, "%s", "123456"), -1);
    EXPECT_STREQ(buffer, "12345");
    // %Iu takes a size_t; 42 writes two characters.
    EXPECT_EQ(Util::snprintfTruncate(buffer, sizeof buffer, "%Iu", size_t{42}), 2);

    char copy[4];
    // The size argument counts the NUL, so a four-byte buffer takes at most three characters.
    Util::copyString(copy, "abc", sizeof copy);
    EXPECT_STREQ(copy, "abc");
    // Text as long as the whole buffer throws, and the buffer still reads abc afterwards.
    EXPECT_EQ(failureOf([&] { Util::copyString(copy, "abcd", sizeof copy); }),
              "destination buffer too small, string was truncated");
    EXPECT_STREQ(copy, "abc");
}

TEST(UtilFormatDeathTest, MissingFormatIsFatal) {
    char buffer[4];
    // A zero size breaks the precondition named in the message, and the process exits with code
    // 127.
    EXPECT_EXIT(Util::snprintf(buffer, 0, "x"), testing::ExitedWithCode(127),
                "FATAL: size > 0 && format");
}

TEST(UtilFormat, NumberTexts) {
    // Below one mebibyte the size prints in rounded whole kilobytes: 1536 is 1.5 KB and shows as
    // 2KB, and 1048575 rounds up to 1024KB. From one mebibyte up, MB and GB values show one
    // decimal below 10 units and none from 10 up, so 2684354560 shows as 2.5GB.
    const std::pair<uint64_t, const char*> sizes[] = {
        {0, "0KB"},         {1048575, "1024KB"},   {1048576, "1.0MB"},
        {10485760, "10MB"}, {1073741824, "1.0GB"}, {10737418240ULL, "10GB"},
        {1536, "2KB"},      {5242880, "5.0MB"},    {2684354560ULL, "2.5GB"},
    };
    for (const auto& [size, text] : sizes)
        EXPECT_STREQ(Util::formatBytes(size).getString(), text) << size;
    // Digits past the precision are dropped toward negative infinity: 2.789 gives 2.78, -2.781
    // gives -2.79, and 1.5 at zero places gives 1.
    EXPECT_STREQ(Util::formatDouble(2.789, 2).getString(), "2.78");
    EXPECT_STREQ(Util::formatDouble(-2.781, 2).getString(), "-2.79");
    EXPECT_STREQ(Util::formatDouble(1.5, 0).getString(), "1");
    EXPECT_STREQ(Util::versionString().getString(), "1.1310720.b947d0fa06");
}

TEST(UtilConvert, TextToNumber) {
    // With no base given, a 0x prefix reads as hex and a leading 0 reads as octal, so 010 is 8.
    // The full INT64_MIN text parses.
    EXPECT_EQ(Util::toInt64("0x10"), 16);
    EXPECT_EQ(Util::toInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(Util::toInt64("010"), 8);
    // toInt32 accepts both bounds of int32_t, and base 16 reads ff without a prefix.
    EXPECT_EQ(Util::toInt32("2147483647", 10), 2147483647);
    EXPECT_EQ(Util::toInt32("-2147483648", 10), INT32_MIN);
    EXPECT_EQ(Util::toInt32("ff", 16), 255);
    EXPECT_EQ(Util::toUInt64("18446744073709551615"), UINT64_MAX);
    // A minus sign is accepted on zero, but -1 is out of range for the unsigned parse.
    EXPECT_EQ(Util::toUInt64("-0"), 0u);
    EXPECT_DOUBLE_EQ(Util::toDouble("2.5e3"), 2500.0);

    // Each failing call is paired with its exact message, and every one throws kind 1.
    // Invalid-character messages quote the first byte that could not be read, a trailing blank
    // included, and a null pointer is reported as an empty string.
    const struct {
        std::function<void()> call;
        const char* message;
    } failures[] = {
        {[] { Util::toInt64("12a"); }, "invalid string to integer conversion of 'a'"},
        {[] { Util::toInt64(""); }, "cannot convert empty string to integer"},
        {[] { Util::toInt64(nullptr); }, "cannot convert empty string to integer"},
        {[] { Util::toInt64("9223372036854775808"); },
         "string to integer conversion is out of range"},
        {[] { Util::toInt32("2147483648", 10); }, "string to integer conversion is out of range"},
        {[] { Util::toInt32("-2147483649", 10); }, "string to integer conversion is out of range"},
        {[] { Util::toInt32("", 10); }, "cannot convert empty string to integer"},
        {[] { Util::toInt32("1 ", 10); }, "invalid string to integer conversion of ' '"},
        {[] { Util::toUInt64(""); }, "cannot convert empty string to unsigned integer"},
        {[] { Util::toUInt64("-1"); }, "string to integer conversion is out of range"},
        {[] { Util::toUInt64("18446744073709551616"); },
         "string to integer conversion is out of range"},
        {[] { Util::toDouble(""); }, "cannot convert empty string to double"},
        {[] { Util::toDouble("1.5x"); }, "invalid string to double conversion of 'x'"},
    };
    for (const auto& f : failures) {
        int kind = 0;
        EXPECT_EQ(failureOf(f.call, &kind), f.message);
        EXPECT_EQ(kind, 1);
    }
}

TEST(UtilNumeric, ScaleByPowerOfTen) {
    // Each case multiplies value by ten to the power of to - from. Without round, 12345 at -2
    // gives 123. With round, halves go away from zero: 12355 at -1 is 1235.5, giving 1236; -15
    // gives -2 and -14 gives -1. Results past the int64_t range saturate to INT64_MAX or INT64_MIN
    // by sign, while zero stays zero. INT64_MAX at -25 rounds to 0, but 5 * 10^18 at -19 is 0.5
    // and rounds up to 1.
    const struct {
        int64_t value;
        int32_t from;
        int32_t to;
        bool round;
        int64_t expected;
    } cases[] = {
        {12345, 0, -2, false, 123},
        {12345, 0, -2, true, 123},
        {12355, 0, -1, true, 1236},
        {-15, 0, -1, true, -2},
        {-14, 0, -1, true, -1},
        {15, 2, 1, false, 1},
        {1, 0, 25, false, INT64_MAX},
        {-1, 0, 25, false, INT64_MIN},
        {0, 0, 25, false, 0},
        {7, 3, 3, true, 7},
        {123, 0, 3, false, 123000},
        {922337203685477580, 0, 1, false, 9223372036854775800},
        {922337203685477581, 0, 1, false, INT64_MAX},
        {INT64_MAX, 0, -18, false, 9},
        {INT64_MAX, 0, -25, true, 0},
        {5 * 1000000000000000000LL, 0, -19, true, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Util::scaleByPowerOfTen(c.value, c.from, c.to, c.round), c.expected)
            << c.value << " " << c.from << "->" << c.to;
}

TEST(UtilNumeric, RoundingAndSmallOperations) {
    // Halves round away from zero for both signs; infinity and NaN pass through unchanged.
    EXPECT_EQ(Util::round(2.5), 3.0);
    EXPECT_EQ(Util::round(-2.5), -3.0);
    EXPECT_EQ(Util::round(2.4999), 2.0);
    EXPECT_EQ(Util::round(-0.4), 0.0);
    EXPECT_TRUE(std::isinf(Util::round(INFINITY)));
    EXPECT_TRUE(std::isnan(Util::round(NAN)));
    // x is mapped onto the line through the two points, so 5, halfway from 0 to 10, gives 50. When
    // both x bounds are equal the result is the first y, here 7.
    EXPECT_EQ(Util::interpolate(5, 0, 0, 10, 100), 50.0);
    EXPECT_EQ(Util::interpolate(5, 1, 7, 1, 9), 7.0);
    EXPECT_EQ(Util::interpolate(10, 0, 0, 10, 100), 100.0);

    uint8_t a[40];
    uint8_t b[40];
    for (int i = 0; i < 40; ++i)
        a[i] = b[i] = static_cast<uint8_t>(i);
    // Identical buffers report 0xFFFFFFFF; otherwise the index of the first unequal byte is
    // returned. The checked positions are the first byte, 7 and 8 on each side of a multiple of
    // eight, 17, and the last byte. Each flip is undone, so only one byte differs at a time.
    EXPECT_EQ(Util::firstDifference(a, b, 40), 0xFFFFFFFFu);
    for (uint32_t at : {0u, 7u, 8u, 17u, 39u}) {
        b[at] ^= 1;
        EXPECT_EQ(Util::firstDifference(a, b, 40), at);
        b[at] ^= 1;
    }
    // The result is the needle's position in the haystack, or -1. The flag makes the match
    // case-insensitive. An empty needle, or one longer than the haystack, finds nothing.
    EXPECT_EQ(Util::findSubstring("LO", 2, "hello", 5, true), 3);
    EXPECT_EQ(Util::findSubstring("LO", 2, "hello", 5, false), -1);
    EXPECT_EQ(Util::findSubstring("lo", 2, "hello", 5, false), 3);
    EXPECT_EQ(Util::findSubstring("", 0, "hello", 5, false), -1);
    EXPECT_EQ(Util::findSubstring("hello!", 6, "hello", 5, false), -1);
    const char* values[] = {"a", "b", "c"};
    EXPECT_STREQ(Util::join(values, 3, ", ").getString(), "a, b, c");
    // A null array or a zero count gives an empty string, not a null one.
    EXPECT_STREQ(Util::join(nullptr, 3, ", ").getString(), "");
    EXPECT_STREQ(Util::join(values, 0, ", ").getString(), "");
}

// Seconds are held in int64_t, so times past 2^31 and 2^32 seconds parse exactly. A trailing Z is
// accepted; a date without a time, and other text, fail.
TEST(UtilTime, IsoTimesPastTheYear2038) {
    const struct {
        const char* text;
        bool ok;
        int64_t seconds;
    } cases[] = {
        {"1970-01-01T00:00:00", true, 0},
        {"2038-01-19T03:14:07", true, 2147483647},
        {"2038-01-19T03:14:08", true, 2147483648LL},
        {"2106-02-07T06:28:16", true, 4294967296LL},
        {"2024-02-29T12:00:00Z", true, 1709208000},
        {"2024-02-29", false, 0},
        {"garbage", false, 0},
    };
    for (const auto& c : cases) {
        // seconds starts at -1 and is compared only when parsing succeeds.
        int64_t seconds = -1;
        EXPECT_EQ(Util::parseIsoTime(c.text, &seconds), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(seconds, c.seconds) << c.text;
        }
    }
}

TEST(UtilTime, ClocksAndTimeZone) {
    // setTimeZone returns the zone in force before the call, which may be null. Passing that back
    // restores the earlier state, and the value returned by that call must be the UTC set here.
    const String previous = Util::setTimeZone("UTC");
    TimeOfDay now{};
    // getLocalTime fills now with wall-clock seconds and microseconds and returns the broken-down
    // local time.
    const struct tm* local = Util::getLocalTime(&now);
    ASSERT_NE(local, nullptr);
    EXPECT_GE(local->tm_year, 125);
    EXPECT_NEAR(static_cast<double>(now.seconds), static_cast<double>(time(nullptr)), 2.0);
    EXPECT_LT(now.microseconds, 1000000);
    EXPECT_STREQ(Util::setTimeZone(previous.isNull() ? nullptr : previous.getString()).getString(),
                 "UTC");

    // Equal tick counts convert to 0, and one tick frequency's worth of ticks is one second, or
    // 1000000 microseconds.
    EXPECT_EQ(Util::ticksToMicroseconds(5, 5), 0);
    EXPECT_EQ(Util::ticksToMicroseconds(0, Util::getTickFrequency()), 1000000);
    const int64_t zero = 0;
    // A start of zero yields 0. A start taken from queryPerformanceCounter yields a non-negative
    // count, and highResolutionTicks read afterwards is not below it.
    EXPECT_EQ(Util::elapsedMilliseconds(&zero), 0);
    int64_t start = 0;
    Util::queryPerformanceCounter(&start);
    EXPECT_GE(Util::elapsedMilliseconds(&start), 0);
    EXPECT_GE(Util::highResolutionTicks(), start);
    const int64_t wall = Util::getMicroseconds();
    // getMicroseconds is wall-clock time, so dividing it by a million lands within two seconds of
    // time().
    EXPECT_NEAR(static_cast<double>(wall / 1000000), static_cast<double>(time(nullptr)), 2.0);
}

TEST(UtilSystem, Queries) {
    // The count must lie between one and the number of online processors that sysconf reports.
    const int32_t cores = Util::getProcessorCount();
    EXPECT_GE(cores, 1);
    EXPECT_LE(cores, sysconf(_SC_NPROCESSORS_ONLN));

    // A known code matches strerror, and an unknown code still gives at most 100 characters.
    EXPECT_STREQ(Util::getSystemErrorText(ENOENT).getString(), strerror(ENOENT));
    EXPECT_LE(Util::getSystemErrorText(99999).length(), 100u);
    // getLastError reads errno.
    errno = EACCES;
    EXPECT_EQ(Util::getLastError(), static_cast<uint32_t>(EACCES));

    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    // -1 stands for the effective user of the calling process.
    EXPECT_STREQ(Util::getUserName(-1).getString(), user->pw_name);

    EXPECT_TRUE(Util::isReadable(KELVO_SOURCE_DIR "/CMakeLists.txt"));
    EXPECT_FALSE(Util::isReadable(KELVO_SOURCE_DIR "/no-such-file"));

    const std::pair<const char*, const char*> paths[] = {
        {"abc//", "abc"}, {"C:\\", "C:\\"}, {"/", "/"}, {"a\\/", "a"}, {"//", "/"}, {"abc", "abc"},
    };
    for (const auto& [in, out] : paths) {
        String path(in);
        Util::trimTrailingSeparators(path);
        EXPECT_STREQ(path.getString(), out) << in;
    }
}

TEST(UtilSystemDeathTest, UserIdMustBeTheCurrentUser) {
    // Any id other than -1 fails the precondition and exits the process with code 127.
    EXPECT_EXIT(Util::getUserName(0), testing::ExitedWithCode(127), "FATAL: userId == -1");
}

}  // namespace

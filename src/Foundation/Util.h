#pragma once
// Free-standing operations the whole system shares: clocks, processor count,
// base64, hex, CRC-32, bounded formatting, number texts and conversions,
// decimal rescaling and rounding, and a few system queries. Failures throw
// PlatformException with the kinds and texts each operation names.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "Foundation/SafeInt.h"
#include "Foundation/StringClass.h"

class Stream;

// A wall-clock instant as seconds and microseconds since 1970 (UTC); the
// seconds are 64-bit so times after 2038 keep working.
struct TimeOfDay {
    // Whole seconds since 1970-01-01 00:00:00 UTC.
    int64_t seconds;
    // Microseconds within the second.
    int32_t microseconds;
};

class Util {
public:
    // Clocks.
    static int64_t getMicroseconds() noexcept;
    // Fills now from the wall clock and breaks its seconds down as local time
    // into a per-thread record; null when the time cannot be broken down.
    static const struct tm* getLocalTime(TimeOfDay* now) noexcept;
    static int64_t highResolutionTicks() noexcept;
    static int64_t getTickFrequency() noexcept;
    static int64_t ticksToMicroseconds(int64_t start, int64_t end) noexcept;
    static void queryPerformanceCounter(int64_t* out) noexcept;
    static int64_t performanceFrequency() noexcept;
    static int64_t elapsedMilliseconds(const int64_t* start) noexcept;

    // Physical processor cores available to the process, at least 1.
    static int32_t getProcessorCount() noexcept;

    // Time texts. parseIsoTime reads "%Y-%m-%dT%H:%M:%S" as UTC; trailing
    // characters are ignored.
    static bool parseIsoTime(const char* text, int64_t* seconds) noexcept;
    // Sets "TZ" (empty for null) and returns its previous value (null if unset).
    static String setTimeZone(const char* zone);

    // Base64 (RFC 4648, standard alphabet, padded).
    static String fromBase64(const uint8_t* text, uint64_t length);
    static String toBase64(const uint8_t* data, uint64_t length);

    // Hex.
    static int32_t fromHex(char c);
    static void hexToBytes(uint64_t length, const char* text, uint8_t* buffer);
    static String hexToBytes(const String& text);
    static String toHex(uint64_t length, const uint8_t* data, bool upper);
    // The characters of toHex written into a stream (defined with Stream).
    static void appendHex(Stream* stream, uint64_t length, const uint8_t* data, bool upper);
    static int32_t compareHex(const char* a, const char* b);

    // CRC-32 (reflected polynomial 0xEDB88320, as zlib).
    static void initCrcTable() noexcept;
    static uint32_t crc32(const uint8_t* data, uint64_t length) noexcept;
    // One step over a piece of a longer input: start from 0xFFFFFFFF, feed
    // each piece in order, invert the last result.
    static uint32_t crc32Update(uint32_t crc, const uint8_t* data, uint64_t length) noexcept;
    // Over all segments of a stream in order (defined with Stream).
    static uint32_t crc32(const Stream& stream);

    // Bounded formatting that refuses to truncate silently. Formats follow
    // String's conventions ("%I64d", "%Iu", "%p").
    static int32_t vsnprintf(char* buffer, uint64_t size, const char* format, va_list args);
    static int32_t snprintf(char* buffer, uint64_t size, const char* format, ...);
    static int32_t vsnprintfTruncate(char* buffer, uint64_t size, const char* format, va_list args);
    static int32_t snprintfTruncate(char* buffer, uint64_t size, const char* format, ...);
    static void copyString(char* destination, const char* source, uint64_t size);

    // Texts of numbers.
    static String formatBytes(uint64_t bytes);
    static String formatDouble(double x, uint32_t precision);
    static String versionString();

    // Text to number.
    static int32_t toInt32(const char* text, int32_t base);
    static int64_t toInt64(const char* text);
    static uint64_t toUInt64(const char* text);
    static double toDouble(const char* text);

    // Numeric operations.
    static int64_t scaleByPowerOfTen(int64_t value, int32_t fromScale, int32_t toScale,
                                     bool round) noexcept;
    static double round(double x) noexcept;
    static double interpolate(double x, double x0, double y0, double x1, double y1) noexcept;
    static uint32_t firstDifference(const uint8_t* a, const uint8_t* b, uint64_t length) noexcept;
    static int32_t findSubstring(const char* needle, uint64_t needleLength, const char* haystack,
                                 uint64_t haystackLength, bool ignoreCase) noexcept;
    static String join(const char** values, int32_t count, const char* separator);

    // System.
    static String getSystemErrorText(uint32_t code);
    static uint32_t getLastError() noexcept;
    static String getUserName(int64_t userId);
    static bool isReadable(const char* path) noexcept;
    static void trimTrailingSeparators(String& path);

    // 10^0 to 10^18.
    static constexpr const int64_t (&PowersOfTen)[19] = SafeInt::detail::PowersOfTen;
};

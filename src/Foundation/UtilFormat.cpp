// Bounded formatting and the texts of numbers.

#include <cmath>
#include <cstring>

#include "Foundation/Error.h"
#include "Foundation/Exception.h"
#include "Foundation/PrintfFormat.h"
#include "Foundation/ScopeGuard.h"
#include "Foundation/Util.h"

namespace {

[[noreturn]] void throwTruncated() {
    throw PlatformException(PlatformKind::Text,
                            "destination buffer too small, string was truncated");
}

}  // namespace

// A size of 0 or a null format is a fatal error rather than an exception.
int32_t Util::vsnprintf(char* buffer, uint64_t size, const char* format, va_list args) {
    if (!(size > 0 && format))
        FATAL("size > 0 && format");
    const int n = printfFormat(buffer, size, format, args);
    // printfFormat returns the length the whole text needs, so n == size means the terminator did
    // not fit. For example, "abcd" in a size-4 buffer throws.
    if (n < 0 || static_cast<uint64_t>(n) >= size)
        throwTruncated();
    return n;
}

int32_t Util::snprintf(char* buffer, uint64_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The guard ends the argument list even when vsnprintf throws on truncation.
    ScopeExit endArgs([&] { va_end(args); });
    return vsnprintf(buffer, size, format, args);
}

int32_t Util::vsnprintfTruncate(char* buffer, uint64_t size, const char* format, va_list args) {
    if (!(size > 0 && format))
        FATAL("size > 0 && format");
    const int n = printfFormat(buffer, size, format, args);
    // On overflow the text is cut to size - 1 characters and terminated, and -1 tells the caller
    // it was shortened.
    if (n < 0 || static_cast<uint64_t>(n) >= size) {
        buffer[size - 1] = 0;
        return -1;
    }
    return n;
}

int32_t Util::snprintfTruncate(char* buffer, uint64_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintfTruncate does not throw on overflow, so a plain va_end after it is enough.
    const int32_t n = vsnprintfTruncate(buffer, size, format, args);
    va_end(args);
    return n;
}

void Util::copyString(char* destination, const char* source, uint64_t size) {
    if (size == 0)
        return;
    // strncpy copies at most size bytes and zero-fills the rest. A non-zero last byte therefore
    // means the source had size or more characters: "abcd" into 4 bytes leaves "abc" and throws.
    strncpy(destination, source, size);
    if (destination[size - 1] != 0) {
        destination[size - 1] = 0;
        throwTruncated();
    }
}

// Sizes below 1 MB are shown as rounded kilobytes (1536 gives "2KB"), below 10 MB and 10 GB with
// one decimal, otherwise as rounded whole MB or GB. %I64u is String's 64-bit unsigned conversion.
String Util::formatBytes(uint64_t bytes) {
    constexpr uint64_t MB = 1048576;
    constexpr uint64_t GB = 1073741824;
    if (bytes < MB)
        return String::fromFormat("%I64uKB", static_cast<unsigned long long>((bytes + 512) / 1024));
    if (bytes < 10 * MB)
        return String::fromFormat("%.1fMB", static_cast<double>(static_cast<float>(bytes) / MB));
    if (bytes < GB)
        return String::fromFormat("%I64uMB",
                                  static_cast<unsigned long long>((bytes + MB / 2) / MB));
    if (bytes < 10 * GB)
        return String::fromFormat("%.1fGB", static_cast<double>(static_cast<float>(bytes) / GB));
    return String::fromFormat("%I64uGB", static_cast<unsigned long long>((bytes + GB / 2) / GB));
}

String Util::formatDouble(double x, uint32_t precision) {
    // Precision is capped at 18 to stay inside PowersOfTen. The value is floored, not rounded, at
    // that precision: 2.789 with 2 gives "2.78" and -2.781 gives "-2.79".
    const int p = static_cast<int>(precision > 18 ? 18 : precision);
    const double scale = static_cast<double>(PowersOfTen[p]);
    return String::fromFormat("%.*f", p, std::floor(x * scale) / scale);
}

String Util::versionString() {
    return String::fromFormat("%u.%u.b947d0fa06", 1u, 1310720u);
}

int64_t Util::scaleByPowerOfTen(int64_t value, int32_t fromScale, int32_t toScale,
                                bool round) noexcept {
    int64_t d = int64_t{toScale} - fromScale;
    if (d == 0)
        return value;
    constexpr int64_t Max = INT64_MAX;
    constexpr int64_t Min = INT64_MIN;
    // Multiplies in steps of at most 10^10, checking each step before it multiplies, and saturates
    // to the signed limits on overflow. For example, 5 scaled up by 12 gives 5 * 10^10 and then 5
    // * 10^12.
    if (d > 0) {
        while (d > 0) {
            const int64_t step = d > 10 ? 10 : d;
            const int64_t factor = PowersOfTen[step];
            if (value > Max / factor || value < Min / factor)
                return value >= 0 ? Max : Min;
            value *= factor;
            d -= step;
        }
        return value;
    }
    // Scaling down leaves the last dropped digit as the final digit before the last division, so
    // it can decide the rounding. For example, 12355 from scale 3 to 1 becomes 1235; the remainder
    // is 5, giving 124, or 123 without rounding. Integer division truncates toward zero, so
    // negative values round symmetrically.
    int64_t n = -d;
    while (n > 10) {
        value /= PowersOfTen[10];
        n -= 10;
    }
    value /= PowersOfTen[n - 1];
    if (!round)
        return value / 10;
    const int64_t remainder = value % 10;
    value /= 10;
    if (remainder >= 5)
        ++value;
    else if (remainder <= -5)
        --value;
    return value;
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. NaN and infinities are returned as
// they are.
double Util::round(double x) noexcept {
    if (!std::isfinite(x))
        return x;
    if (x < 0)
        return -round(-x);
    const double whole = std::floor(x);
    return x - whole >= 0.5 ? whole + 1 : whole;
}

double Util::interpolate(double x, double x0, double y0, double x1, double y1) noexcept {
    // Equal x0 and x1 return y0 instead of dividing by zero, and exact endpoints return their y
    // exactly. Points outside the range are extrapolated along the line: x = 5 between (0, 10) and
    // (10, 20) gives 15.
    if (x0 == x1 || x == x0)
        return y0;
    if (x == x1)
        return y1;
    return (x - x0) / (x1 - x0) * (y1 - y0) + y0;
}

uint32_t Util::firstDifference(const uint8_t* a, const uint8_t* b, uint64_t length) noexcept {
    uint64_t i = 0;
    // Whole words first; only the first differing byte matters.
    for (; i + 8 <= length; i += 8) {
        // memcpy reads the words without any alignment requirement. A mismatching word only stops
        // the loop, and the byte loop then finds the exact index inside it.
        uint64_t wa;
        uint64_t wb;
        memcpy(&wa, a + i, 8);
        memcpy(&wb, b + i, 8);
        if (wa != wb)
            break;
    }
    for (; i < length; ++i)
        if (a[i] != b[i])
            return static_cast<uint32_t>(i);
    // All bytes equal is reported as 0xFFFFFFFF.
    return 0xFFFFFFFFu;
}

int32_t Util::findSubstring(const char* needle, uint64_t needleLength, const char* haystack,
                            uint64_t haystackLength, bool ignoreCase) noexcept {
    if (needleLength == 0 || haystackLength < needleLength)
        return -1;
    // Only ASCII letters are folded for the case-insensitive match.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    // Tries each start position in turn and returns the first full match: "lo" in "Hello" gives 3.
    // An empty needle gives -1.
    for (uint64_t start = 0; start + needleLength <= haystackLength; ++start) {
        uint64_t i = 0;
        if (ignoreCase) {
            while (i < needleLength && lower(haystack[start + i]) == lower(needle[i]))
                ++i;
        } else {
            while (i < needleLength && haystack[start + i] == needle[i])
                ++i;
        }
        if (i == needleLength)
            return static_cast<int32_t>(start);
    }
    return -1;
}

String Util::join(const char** values, int32_t count, const char* separator) {
    String result("");
    if (!values || count <= 0)
        return result;
    // The separator goes before every value but the first: {"a", "b", "c"} with ", " gives "a, b,
    // c".
    for (int32_t i = 0; i < count; ++i) {
        if (i)
            result.append(separator);
        result.append(values[i]);
    }
    return result;
}

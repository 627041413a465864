// The printed fraction of a time or timestamp, and their whole texts.
#include "Types/FractionText.h"

#include <cstring>

#include "Foundation/Util.h"

// Writes "." and exactly `scale` digits, filling buffer[scale] down to buffer[1] from the lowest
// digit, then trims trailing zeros. For example, fraction 1500 at scale 6 gives ".001500", which
// is cut to ".0015".
void formatFractionText(int64_t fraction, int32_t scale, char* buffer) {
    buffer[0] = 0;
    // A zero or negative fraction, or a scale outside 1-18, leaves an empty string.
    if (scale < 1 || fraction < 1 || scale > 18)
        return;
    buffer[0] = '.';
    for (int32_t i = scale; i >= 1; --i) {
        buffer[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    int32_t end = scale;
    // Stops at buffer[1], so one digit always stays: fraction 10 at scale 1 gives ".0".
    while (end > 1 && buffer[end] == '0')
        --end;
    buffer[end + 1] = 0;
}

namespace {

// Callers pass 0-99 only, which `plain` checks first.
char* twoDigits(char* out, int value) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

bool plain(int value, int limit) {
    return value >= 0 && value < limit;
}

}  // namespace

int32_t formatTemporalText(TemporalText kind, const tm& fields, const char* fraction, size_t size,
                           char* buffer) {
    int year = fields.tm_year + 1900;
    int month = fields.tm_mon + 1;
    bool hasDate = kind != TemporalText::Time;
    bool hasClock = kind != TemporalText::Date;
    // Writes the digits directly only when each field fits its printed width, so the output
    // matches what the formats give. A negative or wider value, such as year 10000, goes to
    // Util::snprintf.
    bool direct =
        (!hasDate || (plain(year, 10000) && plain(month, 100) && plain(fields.tm_mday, 100))) &&
        (!hasClock ||
         (plain(fields.tm_hour, 100) && plain(fields.tm_min, 100) && plain(fields.tm_sec, 100)));
    char text[64];
    size_t fractionLength = hasClock ? std::strlen(fraction) : 0;
    // The 23-character limit keeps the longest text within `text`: 19 timestamp characters, 23
    // fraction characters and the terminator.
    if (direct && fractionLength < 24) {
        char* at = text;
        if (hasDate) {
            // The year goes in as two pairs: 2024 becomes "20" then "24".
            at = twoDigits(twoDigits(at, year / 100), year % 100);
            *at++ = '-';
            at = twoDigits(at, month);
            *at++ = '-';
            at = twoDigits(at, fields.tm_mday);
        }
        if (hasDate && hasClock)
            *at++ = ' ';
        if (hasClock) {
            at = twoDigits(at, fields.tm_hour);
            *at++ = ':';
            at = twoDigits(at, fields.tm_min);
            *at++ = ':';
            at = twoDigits(at, fields.tm_sec);
            std::memcpy(at, fraction, fractionLength);
            at += fractionLength;
        }
        *at = 0;
        size_t length = static_cast<size_t>(at - text);
        // Text that does not fit in `size` falls through to Util::snprintf, so a failure is
        // reported as it reports one.
        if (length < size) {
            std::memcpy(buffer, text, length + 1);
            return static_cast<int32_t>(length);
        }
    }
    switch (kind) {
    case TemporalText::Date:
        return Util::snprintf(buffer, size, "%04d-%02d-%02d", year, month, fields.tm_mday);
    case TemporalText::Time:
        return Util::snprintf(buffer, size, "%.2d:%.2d:%.2d%s", fields.tm_hour, fields.tm_min,
                              fields.tm_sec, fraction);
    case TemporalText::Timestamp:
    default:
        return Util::snprintf(buffer, size, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d%s", year, month,
                              fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec,
                              fraction);
    }
}

#pragma once
// Case-blind comparison of names (options, connection properties, log
// categories, host names) over the ASCII letters alone. toupper and
// strcasecmp follow the C locale, and a Turkish one pairs 'i' with a dotted
// capital, so "ciphers" and "CIPHERS" would be two names there.

#include <cstddef>

namespace AsciiCase {

constexpr unsigned char upper(unsigned char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// strncmp's order after upper-casing ASCII letters: below, at or above zero.
constexpr int compare(const char* a, const char* b, size_t limit = static_cast<size_t>(-1)) noexcept {
    for (size_t i = 0; i < limit; ++i) {
        const int x = upper(static_cast<unsigned char>(a[i]));
        const int y = upper(static_cast<unsigned char>(b[i]));
        if (x != y || x == 0)
            return x - y;
    }
    return 0;
}

constexpr bool equal(const char* a, const char* b) noexcept {
    return compare(a, b) == 0;
}

}  // namespace AsciiCase

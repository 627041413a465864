// A code page's lead and trail bytes as glibc's iconv reads them, for tests
// of the scanner in code pages not installed as locales.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <cstddef>

#include "Foundation/CodePageBytes.h"

// A lead byte alone is an incomplete character; a trail completes one after
// some lead. An unknown charset gives the tables of UTF-8.
inline CodePageBytes iconvCodePage(const char* charset) {
    CodePageBytes bytes;
    iconv_t converter = iconv_open("UTF-8", charset);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return bytes;
    auto converts = [&](const char* text, size_t size) {
        char out[16];
        char* in = const_cast<char*>(text);
        char* at = out;
        size_t left = size;
        size_t room = sizeof out;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        return iconv(converter, &in, &left, &at, &room) == static_cast<size_t>(-1) ? -errno : 0;
    };
    for (int first = 0x80; first < 0x100; ++first) {
        char text[2] = {static_cast<char>(first), 0};
        if (converts(text, 1) != -EINVAL)
            continue;
        bytes.lead[first] = true;
        for (int second = 1; second < 0x100; ++second) {
            text[1] = static_cast<char>(second);
            if (converts(text, 2) == 0) {
                bytes.trail[second] = true;
                bytes.asciiTrails |= second < 0x80;
            }
        }
    }
    iconv_close(converter);
    return bytes;
}

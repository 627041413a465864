#pragma once
// CodePageBytes: which bytes of a code page begin a character of two or more
// bytes whose next byte may be in the ASCII range (Shift_JIS, GBK, GB18030,
// Big5). In such a code page a byte like '|', '\' or '@' can be the second
// half of a character, so a reader that splits text on ASCII bytes must step
// over whole characters. In UTF-8, the EUC code pages and single-byte code
// pages every byte of a multibyte character is above 127: nothing to step over.
//
// The tables come from the converter the text itself goes through
// (LocalCharacters, ICU's converter of the code page), so a reader splits
// text exactly where the connection's conversion reads characters.

#include <cstdint>
#include <string>

struct CodePageBytes {
    // Some character's byte after its first is in the ASCII range; when
    // false, the tables below are all false.
    bool asciiTrails = false;
    // The byte begins a character of two or more bytes.
    bool lead[256] = {};
    // The byte can follow a lead byte inside one character.
    bool trail[256] = {};

    // The code page of that name (a codeset as localCodeset() gives it),
    // read through LocalCharacters. A name the converter cannot open gives
    // the tables of UTF-8 (nothing to step over).
    static CodePageBytes ofCodeset(const std::string& codeset);
    // The code page of the locale named (LC_CTYPE); "" is the locale the
    // environment names.
    static CodePageBytes ofLocale(const char* name);
    // The same for the environment's locale, worked out once.
    static const CodePageBytes& local();
};

#pragma once
// The local code page: the character set in which the programs and the
// client library read and write text, decided in one place so that the
// converters and the terminal filters read the locale alike.

#include <cstddef>
#include <cstdint>
#include <string>

struct UConverter;

// The codeset of the locale that the environment names (LC_ALL, LC_CTYPE,
// LANG), whether or not the program called setlocale. "UTF-8" for the
// C/POSIX locale and for a named locale that is not installed.
std::string localCodeset();

// The same for the locale named ("" is the environment's).
std::string codesetOfLocale(const char* name);

// localCodeset() is "UTF-8".
bool localCodesetIsUtf8();

// Reads text of a code page character by character, the way the connection
// converts it: UTF-8 directly, any other code page through ICU's converter
// of that name (a name ICU cannot open reads as UTF-8). Every byte below
// 0x80 that starts a character is that ASCII character. Not thread-safe.
class LocalCharacters {
public:
    explicit LocalCharacters(const std::string& codeset = localCodeset());
    ~LocalCharacters();
    LocalCharacters(const LocalCharacters&) = delete;
    LocalCharacters& operator=(const LocalCharacters&) = delete;

    struct Character {
        int32_t codePoint;  // -1: the byte starts no character of the code page
        size_t length;      // bytes; 0 only when more text may complete it
    };

    // The character that starts `bytes` (size above 0). A byte that starts
    // no character is one byte long. A character cut off by the end of the
    // bytes is length 0 when `more` says the text goes on, else its first
    // byte counts alone.
    Character next(const char* bytes, size_t size, bool more = false) {
        const auto first = static_cast<unsigned char>(bytes[0]);
        if (first < 0x80)  // inline: most text is mostly ASCII
            return {first, 1};
        return nextBeyondAscii(bytes, size, more);
    }

private:
    Character nextBeyondAscii(const char* bytes, size_t size, bool more);

    UConverter* converter = nullptr;  // null: UTF-8
};

#pragma once
// The local code page: the character set in which the programs and the
// client library read and write text, decided in one place so that the
// converters and the terminal filters read the locale alike.

#include <string>

// The codeset of the locale that the environment names (LC_ALL, LC_CTYPE,
// LANG), whether or not the program called setlocale. "UTF-8" for the
// C/POSIX locale and for a named locale that is not installed.
std::string localCodeset();

// localCodeset() is "UTF-8".
bool localCodesetIsUtf8();

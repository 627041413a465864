// The local code page, from the locale the environment names.
#include "Foundation/LocalCodeset.h"

#include <langinfo.h>
#include <locale.h>

std::string localCodeset() {
    // The program's own C locale stays "C" until it calls setlocale, which a
    // library cannot require: ask for the locale the environment names.
    locale_t named = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (!named)
        return "UTF-8";
    const char* answer = nl_langinfo_l(CODESET, named);
    std::string codeset = answer ? answer : "";
    freelocale(named);
    // Plain ASCII (the C/POSIX locale) is a subset of UTF-8: text that fits
    // it is unchanged, and text that does not stays readable.
    if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ||
        codeset == "US-ASCII")
        return "UTF-8";
    return codeset;
}

bool localCodesetIsUtf8() {
    return localCodeset() == "UTF-8";
}

// The local code page, from the locale the environment names.
#include "Foundation/LocalCodeset.h"

#include <langinfo.h>
#include <locale.h>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf8.h>

std::string localCodeset() {
    // The program's own C locale stays "C" until it calls setlocale, which a
    // library cannot require: ask for the locale the environment names.
    return codesetOfLocale("");
}

std::string codesetOfLocale(const char* name) {
    locale_t named = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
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

LocalCharacters::LocalCharacters(const std::string& codeset) {
    if (codeset == "UTF-8")
        return;
    UErrorCode status = U_ZERO_ERROR;
    converter = ucnv_open(codeset.c_str(), &status);
    if (U_FAILURE(status)) {
        converter = nullptr;
        return;
    }
    // A byte sequence that is no character is reported, not replaced.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) {
        ucnv_close(converter);
        converter = nullptr;
    }
}

LocalCharacters::~LocalCharacters() {
    if (converter)
        ucnv_close(converter);
}

LocalCharacters::Character LocalCharacters::nextBeyondAscii(const char* bytes, size_t size,
                                                            bool more) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (!converter) {
        const auto* text = reinterpret_cast<const uint8_t*>(bytes);
        const int32_t n = static_cast<int32_t>(size < 4 ? size : 4);
        int32_t i = 0;
        UChar32 c;
        U8_NEXT(text, i, n, c);
        if (c >= 0)
            return {c, static_cast<size_t>(i)};
        // A valid start that the end of the bytes cut off.
        const int32_t needed = U8_IS_LEAD(first) ? U8_COUNT_TRAIL_BYTES(first) + 1 : 0;
        if (more && n < needed && i == n)
            return {-1, 0};
        return {-1, 1};
    }
    ucnv_resetToUnicode(converter);
    const char* source = bytes;
    UErrorCode status = U_ZERO_ERROR;
    const UChar32 c = ucnv_getNextUChar(converter, &source, bytes + size, &status);
    if (status == U_TRUNCATED_CHAR_FOUND)
        return {-1, more ? size_t{0} : size_t{1}};
    if (U_FAILURE(status) || source == bytes)
        return {-1, 1};
    return {c, static_cast<size_t>(source - bytes)};
}

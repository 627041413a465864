// CodePageBytes: the lead and trail bytes of a code page, from the C library.
#include "Foundation/CodePageBytes.h"

#include <locale.h>

#include <cwchar>

CodePageBytes CodePageBytes::ofLocale(const char* name) {
    CodePageBytes bytes;
    locale_t named = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
    if (!named)
        return bytes;
    // mbrtowc reads the thread's locale: switch to the named one meanwhile.
    const locale_t previous = uselocale(named);
    for (int first = 0x80; first < 0x100; ++first) {
        char text[2] = {static_cast<char>(first), 0};
        std::mbstate_t state{};
        wchar_t character = 0;
        // (size_t) -2: the byte begins a character and needs more.
        if (std::mbrtowc(&character, text, 1, &state) != static_cast<size_t>(-2))
            continue;
        bytes.lead[first] = true;
        for (int second = 1; second < 0x100; ++second) {
            text[1] = static_cast<char>(second);
            state = std::mbstate_t{};
            // Complete (2) or still short (GB18030's four bytes): a trail.
            const size_t read = std::mbrtowc(&character, text, 2, &state);
            if (read == 2 || read == static_cast<size_t>(-2)) {
                bytes.trail[second] = true;
                if (second < 0x80)
                    bytes.asciiTrails = true;
            }
        }
    }
    uselocale(previous);
    freelocale(named);
    if (!bytes.asciiTrails)
        return CodePageBytes();
    return bytes;
}

const CodePageBytes& CodePageBytes::local() {
    static const CodePageBytes bytes = ofLocale("");
    return bytes;
}

// CodePageBytes: the lead and trail bytes of a code page, probed through the
// converter that reads its text.
#include "Foundation/CodePageBytes.h"

#include "Foundation/LocalCodeset.h"

CodePageBytes CodePageBytes::ofCodeset(const std::string& codeset) {
    CodePageBytes bytes;
    LocalCharacters characters(codeset);
    for (int first = 0x80; first < 0x100; ++first) {
        char text[2] = {static_cast<char>(first), 0};
        // Length 0: the byte begins a character that needs more bytes.
        if (characters.next(text, 1, true).length != 0)
            continue;
        bytes.lead[first] = true;
        for (int second = 1; second < 0x100; ++second) {
            text[1] = static_cast<char>(second);
            // Complete (2) or still short (GB18030's four bytes): a trail.
            const size_t length = characters.next(text, 2, true).length;
            if (length == 2 || length == 0) {
                bytes.trail[second] = true;
                if (second < 0x80)
                    bytes.asciiTrails = true;
            }
        }
    }
    if (!bytes.asciiTrails)
        return CodePageBytes();
    return bytes;
}

CodePageBytes CodePageBytes::ofLocale(const char* name) {
    return ofCodeset(codesetOfLocale(name));
}

const CodePageBytes& CodePageBytes::local() {
    static const CodePageBytes bytes = ofCodeset(localCodeset());
    return bytes;
}

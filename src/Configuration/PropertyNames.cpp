// The ordering of connection-property names, letters compared upper-cased.
#include "Configuration/PropertyNames.h"

#include <cctype>

bool PropertyNameLess::operator()(const String& a, const String& b) const {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a.getString());
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b.getString());
    for (;; ++x, ++y) {
        const int cx = toupper(*x), cy = toupper(*y);
        if (cx != cy)
            return cx < cy;
        if (!cx)
            return false;
    }
}

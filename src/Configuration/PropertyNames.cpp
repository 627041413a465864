// The ordering of connection-property names, letters compared upper-cased.
#include "Configuration/PropertyNames.h"

#include "Foundation/AsciiCase.h"

bool PropertyNameLess::operator()(const String& a, const String& b) const {
    return AsciiCase::compare(a.getString(), b.getString()) < 0;
}

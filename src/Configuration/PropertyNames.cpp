// The --connection-property values: name order and how an option text enters.
#include "Configuration/PropertyNames.h"

#include <cstring>

#include "Foundation/AsciiCase.h"

bool PropertyNameLess::operator()(const String& a, const String& b) const {
    return AsciiCase::compare(a.getString(), b.getString()) < 0;
}

void applyConnectionProperty(PropertyMap& properties, const char* text, PropertySpelling spelling) {
    if (!text) {
        properties.clear();
        return;
    }
    const char* equals = strchr(text, '=');
    const String name = equals ? String(static_cast<size_t>(equals - text), text) : String(text);
    const String value = equals ? String(equals + 1) : name;
    // A map key cannot change: the last spelling takes the entry's place.
    if (spelling == PropertySpelling::Last)
        properties.erase(name);
    properties[name] = value;
}

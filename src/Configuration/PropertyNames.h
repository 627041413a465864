#pragma once
// The --connection-property values both programs keep: the order of their
// names, byte by byte with ASCII letters upper-cased, so a name given twice
// in any case is one entry, and how one option text enters the map.

#include <map>

#include "Foundation/StringClass.h"

struct PropertyNameLess {
    bool operator()(const String& a, const String& b) const;
};

// Property values by name.
using PropertyMap = std::map<String, String, PropertyNameLess>;

// The spelling a name keeps when it is given again in another letter case.
enum class PropertySpelling {
    // kelsql: the name as first given.
    First,
    // kelloader: the whole entry is replaced, the name as last given.
    Last,
};

// Applies one --connection-property text. A null text (setDefaults) empties
// the map. Otherwise the name is the text before the first '=' and the value
// the text after it; a text without '=' is both. A name already present, in
// any letter case, takes the new value.
void applyConnectionProperty(PropertyMap& properties, const char* text, PropertySpelling spelling);

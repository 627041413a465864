#pragma once
// The order of connection-property names that both programs keep in their
// option values: byte by byte with ASCII letters upper-cased, so a name
// given twice in any case is one entry.

#include "Foundation/StringClass.h"

struct PropertyNameLess {
    bool operator()(const String& a, const String& b) const;
};

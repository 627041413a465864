#pragma once
// Null-safe reading of statement trees: the session looks at optional child
// slots that may be missing or empty.

#include "SQL/Syntax.h"

// Child i of node, or null when node is null or has no such slot.
inline Syntax* childAt(Syntax* node, int index) {
    if (!node || index < 0 || index >= node->getCount())
        return nullptr;
    return node->getChild(index);
}

// The node's text (a name's symbol text), or "" when it has none.
inline const char* textOf(Syntax* node) {
    if (!node)
        return "";
    const char* text = node->getString();
    return text ? text : "";
}

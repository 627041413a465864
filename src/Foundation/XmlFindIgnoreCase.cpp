// Kept apart: the case-insensitive comparison brings in the ICU case maps.

#include "Foundation/XmlElement.h"

XmlElement* XmlElement::findChildIgnoreCase(const char* childName) const {
    for (XmlElement* child = firstChild; child; child = child->sibling)
        if (child->name.equalsIgnoreCase(childName))
            return child;
    return nullptr;
}

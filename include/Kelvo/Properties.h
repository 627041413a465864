#pragma once
// A set of text pairs whose names compare without regard to letter case.

#include "Kelvo/Export.h"

namespace Kelvo {

class KELVO_EXPORT Properties {
public:
    virtual ~Properties();
    virtual int addRef() = 0;
    // Drops one reference; the object is deleted at zero. Returns the new count.
    virtual int release() = 0;
    // The value of the name (any letter case), or defaultValue.
    virtual const char* find(const char* name, const char* defaultValue = nullptr) const = 0;
    // Inserts the pair of the given lengths unless the name is present.
    virtual void putValue(const char* name, int nameLength, const char* value, int valueLength) = 0;
    // Sets the value of a present name, or inserts the pair.
    virtual void putValue(const char* name, const char* value) = 0;
    virtual int getCount() const = 0;
    // Name or value at a 0-based position; null out of range.
    virtual const char* getName(int index) const = 0;
    virtual const char* getValue(int index) const = 0;
};

}  // namespace Kelvo

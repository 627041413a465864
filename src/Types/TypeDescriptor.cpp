// TypeDescriptor: the type of a column or parameter.
#include "Types/TypeDescriptor.h"

#include "Types/Enum.h"

// Takes its own reference on the enumeration, so the caller keeps theirs.
TypeDescriptor::TypeDescriptor(Type t, int32_t p, int32_t s, Enum* e)
    : enumeration(e), type(t), precision(p), scale(s) {
    if (enumeration)
        enumeration->addRef();
}

// Delegates to the main constructor, so each copy adds one reference, which its destructor
// releases.
TypeDescriptor::TypeDescriptor(const TypeDescriptor& other)
    : TypeDescriptor(other.type, other.precision, other.scale, other.enumeration) {}

TypeDescriptor::~TypeDescriptor() {
    if (enumeration)
        enumeration->release();
}

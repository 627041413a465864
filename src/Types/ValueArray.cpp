// ValueArray: the counted array of Values an Array value holds.
#include "Types/ValueArray.h"

#include <utility>

#include "Foundation/Error.h"
#include "Types/Value.h"

// A zero count allocates nothing, so an empty array keeps a null pointer, as the default
// constructor leaves it.
ValueArray::ValueArray(uint32_t n) : length(n), elements(n ? new Value[n] : nullptr) {}

ValueArray::ValueArray(const ValueArray& other) {
    copyFrom(other);
}

// When the source is empty the members keep their defaults of zero and null; otherwise the storage
// is allocated first and each element is then assigned in turn.
void ValueArray::copyFrom(const ValueArray& other) {
    if (!other.length)
        return;
    elements = new Value[other.length];
    length = other.length;
    for (uint32_t i = 0; i < length; ++i)
        elements[i].assign(other.elements[i]);
}

// The full copy is built before this array is touched, so a throwing element copy leaves the old
// contents intact; the move then frees the old storage.
ValueArray& ValueArray::operator=(const ValueArray& other) {
    if (this != &other) {
        ValueArray copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// This array's storage is freed before the source's is taken, and the source is left empty so its
// destructor frees nothing.
ValueArray& ValueArray::operator=(ValueArray&& other) noexcept {
    if (this != &other) {
        deleteArray();
        length = std::exchange(other.length, 0);
        elements = std::exchange(other.elements, nullptr);
    }
    return *this;
}

Value* ValueArray::get(uint32_t n) {
    PRECONDITION(n < length);
    return elements + n;
}

const Value* ValueArray::get(uint32_t n) const {
    PRECONDITION(n < length);
    return elements + n;
}

void ValueArray::deleteArray() noexcept {
    delete[] elements;
    elements = nullptr;
    length = 0;
}

void ValueArray::clearElements() noexcept {
    for (uint32_t i = 0; i < length; ++i)
        elements[i].clear();
}

bool ValueArray::equals(const ValueArray& other) const {
    if (length != other.length)
        return false;
    for (uint32_t i = 0; i < length; ++i)
        if (!elements[i].equals(other.elements[i]))
            return false;
    return true;
}

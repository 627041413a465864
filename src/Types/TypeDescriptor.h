#pragma once
// The type of a column or parameter, passed by value: an optional
// enumeration (one reference held per copy), the type, a precision (the
// length of character and binary types) and a scale.
#include <cstdint>

#include "Types/Type.h"

class Enum;

class TypeDescriptor {
public:
    TypeDescriptor(Type type, int32_t precision, int32_t scale, Enum* enumeration = nullptr);
    TypeDescriptor(const TypeDescriptor& other);
    TypeDescriptor& operator=(const TypeDescriptor&) = delete;
    ~TypeDescriptor();

    Enum* getEnum() const noexcept { return enumeration; }
    Type getType() const noexcept { return type; }
    int32_t getPrecision() const noexcept { return precision; }
    int32_t getScale() const noexcept { return scale; }

private:
    Enum* enumeration;  // may be null; one reference held
    Type type;
    int32_t precision;  // for character and binary types their length
    int32_t scale;
};

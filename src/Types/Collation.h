#pragma once
// A text ordering that enumerations match and compare names through. The
// collations themselves come with the value comparisons.
#include <cstddef>

class Collation {
public:
    virtual ~Collation() = default;
    // Negative, zero or positive as the first text sorts before, equal to or
    // after the second.
    virtual int compare(size_t length1, const char* text1, size_t length2,
                        const char* text2) const = 0;
};

#pragma once

#include "TransformLib/Transform.h"

// Yields the characters of up to 15 borrowed C strings one after another,
// without their terminators.
class StringsTransform : public Transform {
public:
    static constexpr int maxStrings = 15;

    StringsTransform(const char* first, const char* second);
    StringsTransform(const char* first, const char* second, const char* third);

    // False, changing nothing, once 15 strings are held.
    bool add(const char* text);

    uint64_t getLength() override;
    uint64_t read(uint64_t n, uint8_t* buffer) override;
    void reset() override;

private:
    const char* strings[maxStrings] = {};  // borrowed texts
    int count = 0;                         // strings held
    int index = 0;                         // string being read
    const char* position = nullptr;        // next character of that string
};

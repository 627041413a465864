#pragma once

#include <vector>

#include "TransformLib/Transform.h"

// Yields the bytes of its sources one after another.
class ConcatTransform : public Transform {
public:
    ConcatTransform(Transform* first, Transform* second);
    ConcatTransform(Transform* first, Transform* second, Transform* third);

    void add(Transform* source);

    uint64_t getLength() override;
    uint64_t read(uint64_t n, uint8_t* buffer) override;
    void reset() override;

private:
    std::vector<Transform*> sources;  // borrowed, in order
    size_t index = 0;                 // source being read
};

// ConcatTransform: the bytes of its sources one after another.
#include "TransformLib/ConcatTransform.h"

ConcatTransform::ConcatTransform(Transform* first, Transform* second) {
    sources.reserve(8);
    add(first);
    add(second);
}

ConcatTransform::ConcatTransform(Transform* first, Transform* second, Transform* third) {
    sources.reserve(8);
    add(first);
    add(second);
    add(third);
}

void ConcatTransform::add(Transform* source) {
    sources.push_back(source);
}

uint64_t ConcatTransform::getLength() {
    uint64_t length = 0;
    for (Transform* source : sources)
        length += source->getLength();
    return length;
}

// A short read moves to the next source. A source that fills the request keeps `index`, so the
// next call goes on there. With sources of 3 and 5 bytes, read(4) takes 3 then 1 and leaves
// `index` at 1.
uint64_t ConcatTransform::read(uint64_t n, uint8_t* buffer) {
    uint64_t produced = 0;
    while (produced < n && index < sources.size()) {
        const uint64_t got = sources[index]->read(n - produced, buffer + produced);
        produced += got;
        if (produced < n)
            ++index;
    }
    return produced;
}

void ConcatTransform::reset() {
    // Rewinds both the position among the sources and each source itself, so the whole sequence
    // reads again from its first byte.
    index = 0;
    for (Transform* source : sources)
        source->reset();
}

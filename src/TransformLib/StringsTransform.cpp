// StringsTransform: the characters of several C strings one after another.
#include "TransformLib/StringsTransform.h"

#include <cstring>

StringsTransform::StringsTransform(const char* first, const char* second) {
    add(first);
    add(second);
    reset();
}

StringsTransform::StringsTransform(const char* first, const char* second, const char* third) {
    add(first);
    add(second);
    add(third);
    reset();
}

bool StringsTransform::add(const char* text) {
    if (count >= maxStrings)
        return false;
    // A null text is held as an empty string, so strlen and read never see null.
    strings[count++] = text ? text : "";
    // Only the first add moves the read position; later adds extend what follows it.
    if (count == 1)
        reset();
    return true;
}

uint64_t StringsTransform::getLength() {
    // The total of all strings, recounted on each call whatever has already been read.
    uint64_t length = 0;
    for (int i = 0; i < count; ++i)
        length += strlen(strings[i]);
    return length;
}

uint64_t StringsTransform::read(uint64_t n, uint8_t* buffer) {
    uint64_t written = 0;
    while (written < n && index < count) {
        // At a terminator the loop moves to the next string without writing: for "ab", ":", "c"
        // and n 10 it writes ab:c and returns 4.
        if (*position == 0) {
            if (++index < count)
                position = strings[index];
            continue;
        }
        buffer[written++] = static_cast<uint8_t>(*position++);
    }
    return written;
}

void StringsTransform::reset() {
    index = 0;
    position = count ? strings[0] : nullptr;
}

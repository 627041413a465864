// MPTransform: an integer's minimal big-endian bytes.
#include "TransformLib/MPTransform.h"

#include <algorithm>
#include <cstring>

#include "Foundation/Exception.h"

MPTransform::MPTransform(mp_int* integer) : integer(integer) {}

uint64_t MPTransform::getLength() {
    return mp_ubin_size(integer);
}

uint64_t MPTransform::read(uint64_t n, uint8_t* buffer) {
    // The export happens once per reset; later reads only copy from it, so a change to the integer
    // in between is not seen until reset.
    if (!bytes) {
        end = getLength();
        position = 0;
        bytes = std::make_unique<uint8_t[]>(end ? end : 1);
        size_t written = 0;
        if (end && mp_to_ubin(integer, bytes.get(), end, &written) != MP_OKAY)
            throw PlatformException(PlatformKind::Text, "big number export failed");
        end = written;
    }
    // Clamps to what is left: with end 3 and position 2, a read of 5 gives 1 byte and the next
    // read gives 0.
    const uint64_t count = std::min(n, end - position);
    if (count)
        memcpy(buffer, bytes.get() + position, count);
    position += count;
    return count;
}

void MPTransform::reset() {
    bytes.reset();
    position = 0;
    end = 0;
}
